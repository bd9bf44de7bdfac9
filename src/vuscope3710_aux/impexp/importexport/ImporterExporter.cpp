/*
 * Connects one session's exportable attributes with the parsers and the renderer that move them to
 * and from buffers and files. The attribute information and the schema are made once, at
 * construction; each transfer then builds its own entity factory over that information and passes
 * the resulting parser or renderer to the implementation. Plain imports are reset imports with an
 * empty reset.
 */
#include "impexp/importexport/ImporterExporter.h"

#include "impexp/file/TextFileReader.h"
#include "impexp/file/TextFileWriter.h"
#include "impexp/importexport/AttributeConfigurationEntityFactory.h"
#include "impexp/importexport/JSONSchemaGenerator.h"

namespace impexp {

// The declaration order of the members carries the dependencies: information precedes the schema
// composed from it, the schema precedes stringParser, and the parts precede implementation, which
// stores their addresses.
ImporterExporter::ImporterExporter(const ConfigurationHeaderInfo* header,
                                   AttributeFacadeIterator begin, AttributeFacadeIterator end)
    : information(std::move(begin), std::move(end)),
      schema(composeSchema()),
      stringParser(schema),
      documentParser(header),
      bufferRenderer(header, &timeGetter),
      implementation{&stringParser, &documentParser, &bufferRenderer} {}

// Runs while the object is still being constructed, so it may use only information, the one member
// it needs that is already complete.
std::string ImporterExporter::composeSchema() {
    AttributeConfigurationEntityFactory factory(&information, false);
    JSONSchemaGenerator generator;
    generator.addEntitySchema(factory.entityName(), factory.entitySchema(), true);
    return generator.generate();
}

void ImporterExporter::importBuffer(int32_t size, const char* configuration) {
    // The empty reset and the default Taking are temporaries that live until this call returns,
    // which covers the whole import.
    resetAndImportBuffer(size, configuration, {}, SettingsSnapshot::Taking{});
}

void ImporterExporter::resetAndImportBuffer(int32_t size, const char* configuration,
                                            const std::function<void()>& reset,
                                            const SettingsSnapshot::Taking& taking) {
    // The factory receives the addresses of reset and taking, so it must not outlive this call.
    AttributeConfigurationEntityFactory factory(&information, false, &reset, &taking);
    implementation.importBuffer({factory.createParser()}, size, configuration);
}

int32_t ImporterExporter::exportBuffer(int32_t size, char* configuration) {
    AttributeConfigurationEntityFactory factory(&information, false);
    return implementation.exportBuffer({factory.createRenderer()}, size, configuration);
}

void ImporterExporter::importFile(const char* filePath) {
    resetAndImportFile(filePath, {}, SettingsSnapshot::Taking{});
}

void ImporterExporter::resetAndImportFile(const char* filePath,
                                          const std::function<void()>& reset,
                                          const SettingsSnapshot::Taking& taking) {
    AttributeConfigurationEntityFactory factory(&information, false, &reset, &taking);
    // The parser is created before the file is opened, so a failure here does not touch the file.
    const ImporterExporterImplementation::EntityParsers parsers{factory.createParser()};
    TextFileReader reader(filePath);
    implementation.importReader(parsers, reader);
}

void ImporterExporter::exportFile(const char* filePath) {
    AttributeConfigurationEntityFactory factory(&information, false);
    // Creating the renderer first means that a failure to do so comes before the writer for the
    // path exists.
    const ImporterExporterImplementation::EntityRenderers renderers{factory.createRenderer()};
    TextFileWriter writer(filePath);
    implementation.exportWriter(renderers, writer);
}

void ImporterExporter::setValueRetargeter(
    int32_t attributeId,
    std::shared_ptr<AttributeValueRetargeterInterface<std::string>> retargeter) {
    // The document parser lives as long as this object, unlike the entity factories, which are
    // rebuilt for each transfer.
    documentParser.setValueRetargeter(attributeId, std::move(retargeter));
}

}  // namespace impexp
