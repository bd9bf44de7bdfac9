#include "impexp/importexport/ImporterExporterImplementation.h"

#include "impexp/importexport/StringUtility.h"

namespace impexp {

namespace {
constexpr const char* kSource = "impexp/importexport/ImporterExporterImplementation";
}  // namespace

std::string ImporterExporterImplementation::render(const EntityRenderers& renderers) const {
    return bufferRenderer->render(renderers);
}

void ImporterExporterImplementation::importText(const EntityParsers& parsers,
                                                const std::string& text) const {
    // Parsing ends at the first NUL, as for a C string.
    const auto document = stringParser->parse(text.c_str());
    documentParser->parseHeader(document, parsers);
}

void ImporterExporterImplementation::importReader(const EntityParsers& parsers,
                                                  TextFileReaderInterface& reader) const {
    importText(parsers, reader.read());
}

void ImporterExporterImplementation::importBuffer(const EntityParsers& parsers, int32_t size,
                                                  const char* configuration) const {
    if (size < 0) raiseInvalidParameter(kSource, 60, "size");
    if (configuration == nullptr) raiseInvalidParameter(kSource, 66, "configuration");
    importText(parsers, std::string(configuration, static_cast<size_t>(size)));
}

void ImporterExporterImplementation::exportWriter(const EntityRenderers& renderers,
                                                  TextFileWriterInterface& writer) const {
    const std::string text = render(renderers);
    writer.write(text.data(), text.size());
}

int32_t ImporterExporterImplementation::exportBuffer(const EntityRenderers& renderers, int32_t size,
                                                     char* configuration) const {
    return copyToCallerBuffer([&] { return render(renderers); }, size, configuration);
}

}  // namespace impexp
