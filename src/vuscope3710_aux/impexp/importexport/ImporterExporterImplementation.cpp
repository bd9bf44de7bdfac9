/*
 * Carries text between callers and the parsing and rendering interfaces. Both imports, from a
 * reader and from a buffer, end in importText, which parses the text into a document and passes
 * that to the document parser. Both exports start from render and differ only in where the text
 * goes. The three interface pointers must be set before any transfer, as they are used without a
 * null check.
 */
#include "impexp/importexport/ImporterExporterImplementation.h"

#include <cstring>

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
    // Checked before the casts below, where a negative size would turn into a huge size_t.
    if (size < 0) raiseInvalidParameter(kSource, 60, "size");
    // Null is refused even for size 0, so memchr is not given a null pointer.
    if (configuration == nullptr) raiseInvalidParameter(kSource, 66, "configuration");
    // The text ends at its first NUL: nothing after it is read, so a size
    // larger than the caller's buffer reads no further than its terminator.
    const void* end = std::memchr(configuration, '\0', static_cast<size_t>(size));
    // A size of 10 over the text {} and its NUL gives length 2; with size 2 no NUL is found and
    // the length is again 2.
    const size_t length = end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) -
                                                               configuration)
                                         : static_cast<size_t>(size);
    // The copy supplies the terminator that c_str() parsing relies on, which the caller's bytes
    // may lack. Size 0 still passes an empty text to the parser.
    importText(parsers, std::string(configuration, length));
}

void ImporterExporterImplementation::exportWriter(const EntityRenderers& renderers,
                                                  TextFileWriterInterface& writer) const {
    // The whole text is rendered before the first write, so a failure while rendering writes
    // nothing.
    const std::string text = render(renderers);
    writer.write(text.data(), text.size());
}

int32_t ImporterExporterImplementation::exportBuffer(const EntityRenderers& renderers, int32_t size,
                                                     char* configuration) const {
    // No text is kept between calls, so a call that asks for the size and the one that then
    // fetches the text do not share a rendering.
    return copyToCallerBuffer([&] { return render(renderers); }, size, configuration);
}

}  // namespace impexp
