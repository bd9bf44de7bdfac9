/*
 * Builds the import/export engine of a session and keeps the engines in a process-wide registry
 * keyed by session handle. Construction wires header, attribute helper, facade factory,
 * importer/exporter and saver/restorer together by address, so their order matters. The free
 * functions add, find and remove sessions through that one registry.
 */
#include "impexp/importexport/ImportExportSession.h"

#include "miivi/session/LoadTimeGuards.h"
#include "support/vuapal/NeverDestroyed.h"

namespace impexp_auxTemplate {

namespace {
constexpr int32_t kFormatVersion = 1;
constexpr int32_t kOldestCompatibleFormatVersion = 1;
}  // namespace

// Members are initialised in declaration order, which importerExporter relies on:
// makeImporterExporter already uses header and facadeFactory. Both pointer parameters have been
// moved from by the time they are needed again, hence getIviWrapper() and this->attributeHelper.
ImportExportSession::ImportExportSession(
    std::unique_ptr<miivi::IviWrapperInterface> wrapper,
    std::unique_ptr<impexp::GetDesiredAttributeHelper> attributeHelper, int32_t language,
    const char* resourceName, const char* channels, const char* optionString,
    const std::vector<impexp::DeviceInfo>& devices)
    : ImportExportSessionBase(std::move(wrapper), language),
      header(resourceName, channels, optionString, devices, kFormatVersion,
             kOldestCompatibleFormatVersion),
      attributeHelper(std::move(attributeHelper)),
      facadeFactory(*getIviWrapper(), *this->attributeHelper),
      importerExporter(makeImporterExporter()),
      saverRestorer(&importerExporter) {}

// The result is built directly in the member, without a copy or move. That is required, because
// ImporterExporter is noncopyable and holds pointers to its own members.
impexp::ImporterExporter ImportExportSession::makeImporterExporter() {
    auto end = impexp::AttributeFacadeIterator::end(*getIviWrapper(), facadeFactory);
    auto begin = impexp::AttributeFacadeIterator::begin(*getIviWrapper(), facadeFactory);
    return impexp::ImporterExporter(&header, std::move(begin), std::move(end));
}

miivi::SessionRegistryInterface<ImportExportSessionBase>& importExportSessionRegistry() {
    const miivi::GuardedConstruction guard(miivi::importExportRegistryGuard());
    // Never destroyed: a session closed by an exit handler (or by a thread
    // still running while the process ends) leaves it; sessions still
    // registered when the process ends stay reachable from it.
    static nVUAPAL000::NeverDestroyed<miivi::SessionRegistry<ImportExportSessionBase>> registry;
    return *registry;
}

std::shared_ptr<ImportExportSessionBase> getImportExportSession(ViSession vi) {
    return importExportSessionRegistry().get(vi);
}

std::shared_ptr<ImportExportSessionBase> removeImportExportSession(ViSession vi) {
    auto& registry = importExportSessionRegistry();
    // Holding the shared pointer before the erase keeps the session alive past its removal. An
    // unknown handle raises here, so erase is not reached.
    auto session = registry.get(vi);
    registry.erase(vi);
    return session;
}

void addImportExportSession(std::shared_ptr<ImportExportSessionBase> session) {
    // The key is read in its own statement because the order in which arguments are evaluated is
    // unspecified, and session is moved from in the call below.
    const ViSession key = session->getIviWrapper()->getSession();
    importExportSessionRegistry().add(key, std::move(session));
}

}  // namespace impexp_auxTemplate
