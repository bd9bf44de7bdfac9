// The steps of the four transfers, seeing the parser, the document parser and
// the renderer only through their interfaces.
#pragma once

#include <cstdint>
#include <string>

#include "impexp/file/TextFileInterfaces.h"
#include "impexp/importexport/ConfigurationRendererInterfaces.h"
#include "impexp/parser/JSONDocumentParserInterface.h"
#include "impexp/parser/JSONStringParserInterface.h"

namespace impexp {

struct ImporterExporterImplementation {
    using EntityRenderers = ConfigurationBufferRendererInterface::EntityRenderers;
    using EntityParsers = JSONDocumentParserInterface::EntityParsers;

    std::string render(const EntityRenderers& renderers) const;
    void importText(const EntityParsers& parsers, const std::string& text) const;
    void importReader(const EntityParsers& parsers, TextFileReaderInterface& reader) const;
    // A negative size raises 0xBFFA0010 ("size"), a null buffer 0xBFFA0010
    // ("configuration"); the text is the first size bytes.
    void importBuffer(const EntityParsers& parsers, int32_t size, const char* configuration) const;
    void exportWriter(const EntityRenderers& renderers, TextFileWriterInterface& writer) const;
    int32_t exportBuffer(const EntityRenderers& renderers, int32_t size, char* configuration) const;

    JSONStringParserInterface* stringParser = nullptr;
    JSONDocumentParserInterface* documentParser = nullptr;
    ConfigurationBufferRendererInterface* bufferRenderer = nullptr;
};

}  // namespace impexp
