// The import/export engine of one IVI session: its header identity, the
// attribute facades over the session, the importer/exporter and the
// saver/restorer, built when the auxiliary library is initialised for it.
#pragma once

#include <memory>
#include <vector>

#include "impexp/importexport/AttributeFacadeFactory.h"
#include "impexp/importexport/ConfigurationHeaderInfo.h"
#include "impexp/importexport/GetDesiredAttributeHelper.h"
#include "impexp/importexport/ImporterExporter.h"
#include "impexp/importexport/SaverRestorer.h"
#include "miivi/session/Session.h"
#include "miivi/session/SessionRegistry.h"

namespace impexp_auxTemplate {

class ImportExportSessionBase : public miivi::Session {
  public:
    ImportExportSessionBase(std::unique_ptr<miivi::IviWrapperInterface> wrapper, int32_t language)
        : miivi::Session(std::move(wrapper), language, 0) {}
    ImportExportSessionBase(const ImportExportSessionBase&) = delete;
    ImportExportSessionBase& operator=(const ImportExportSessionBase&) = delete;

    virtual impexp::ImporterExporterInterface* getImporterExporter() = 0;
    virtual impexp::SaverRestorerInterface* getSaverRestorer() = 0;
};

class ImportExportSession : public ImportExportSessionBase {
  public:
    // Owns wrapper and attributeHelper from the call on, also when it throws.
    // The session's exportable attribute instances are walked here, once.
    ImportExportSession(std::unique_ptr<miivi::IviWrapperInterface> wrapper,
                        std::unique_ptr<impexp::GetDesiredAttributeHelper> attributeHelper,
                        int32_t language, const char* resourceName, const char* channels,
                        const char* optionString, const std::vector<impexp::DeviceInfo>& devices);

    impexp::ImporterExporterInterface* getImporterExporter() override { return &importerExporter; }
    impexp::SaverRestorerInterface* getSaverRestorer() override { return &saverRestorer; }

  private:
    impexp::ImporterExporter makeImporterExporter();

    impexp::ConfigurationHeaderInfo header;
    std::unique_ptr<impexp::GetAttributeHelperInterface> attributeHelper;
    impexp::AttributeFacadeFactory facadeFactory;
    impexp::ImporterExporter importerExporter;
    impexp::SaverRestorer saverRestorer;
};

// The process-wide registry of the initialised sessions, built on first use.
miivi::SessionRegistryInterface<ImportExportSessionBase>& importExportSessionRegistry();
// The session of vi; an unknown vi raises 0xBFFA1190.
std::shared_ptr<ImportExportSessionBase> getImportExportSession(ViSession vi);
// Takes the session of vi out of the registry and returns it (0xBFFA1190 when
// unknown), so the caller normally drops the last reference outside the lock.
std::shared_ptr<ImportExportSessionBase> removeImportExportSession(ViSession vi);
// Registers session under the handle of its wrapper (a present handle keeps
// its session).
void addImportExportSession(std::shared_ptr<ImportExportSessionBase> session);

}  // namespace impexp_auxTemplate
