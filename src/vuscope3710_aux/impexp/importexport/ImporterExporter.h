// Export and import of one session's attribute configuration, to and from a
// caller's buffer or a file.
#pragma once

#include <boost/noncopyable.hpp>

#include "impexp/importexport/ConfigurationBufferRenderer.h"
#include "impexp/importexport/ExportableAttributeInformation.h"
#include "impexp/importexport/ImporterExporterImplementation.h"
#include "impexp/importexport/ImporterExporterInterface.h"
#include "impexp/importexport/UTCTimeGetter.h"
#include "impexp/parser/JSONDocumentParser.h"
#include "impexp/parser/JSONStringParser.h"

namespace impexp {

class ImporterExporter : public ImporterExporterInterface, private boost::noncopyable {
  public:
    // header is borrowed and outlives the object; [begin, end) is the
    // session's attribute walk, taken whole here.
    ImporterExporter(const ConfigurationHeaderInfo* header, AttributeFacadeIterator begin,
                     AttributeFacadeIterator end);

    void importBuffer(int32_t size, const char* configuration) override;
    int32_t exportBuffer(int32_t size, char* configuration) override;
    void importFile(const char* filePath) override;
    void exportFile(const char* filePath) override;
    void resetAndImportBuffer(int32_t size, const char* configuration,
                              const std::function<void()>& reset,
                              const SettingsSnapshot::Taking& taking) override;
    void resetAndImportFile(const char* filePath, const std::function<void()>& reset,
                            const SettingsSnapshot::Taking& taking) override;
    void setValueRetargeter(
        int32_t attributeId,
        std::shared_ptr<AttributeValueRetargeterInterface<std::string>> retargeter) override;

    // The composed schema of a whole document.
    const std::string& schemaText() const noexcept { return schema; }

  private:
    std::string composeSchema();

    UTCTimeGetter timeGetter;
    ExportableAttributeInformation information;
    std::string schema;
    JSONStringParser stringParser;
    JSONDocumentParser documentParser;
    ConfigurationBufferRenderer bufferRenderer;
    ImporterExporterImplementation implementation;
};

}  // namespace impexp
