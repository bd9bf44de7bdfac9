// The driver object's loading of the run-time libraries and its auto-setup
// entry.
#include "entrypoints/RuntimeLibraries.h"

#include <dlfcn.h>

#include <atomic>
#include <new>

#include "autosetup/AutoSetup.h"
#include "entrypoints/IVILibrary.h"
#include "entrypoints/VUDavuvLibrary.h"
#include "support/status/LibraryIdentity.h"
#include "support/vudynlib/vudynlib.h"
#include "vuDavuvCommon/SessionLanguage.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"
#include "vuDavuvSDI/ErrorConverter.h"

namespace vuscopecommon {

namespace {

// Loaded for good, every symbol resolved at once and offered to later loads.
constexpr int kLoadFlags = RTLD_NOW | RTLD_GLOBAL;

vuscopeautosetup::AutoSetupInterface* createAutoSetup(int vi, int channelCount, vuscope_wrapper::VUDavuvLibrary* scope,
                                                      ivi_wrapper::IVILibrary* ivi) {
    return new (std::nothrow) vuscopeautosetup::AutoSetup(vi, channelCount, scope, ivi);
}

std::atomic<const char*> gGenericScopePath{nullptr};
std::atomic<const char*> gIviEnginePath{nullptr};
std::atomic<vuscopeautosetup::AutoSetupCreator> gCreator{nullptr};

const char* orDefault(const char* path, const char* name) noexcept {
    return path != nullptr ? path : name;
}

// Loads the library at path (a failed load names the library itself) and
// binds a new table of it; the table is stored in member whatever the binding
// reported. The status tells the outcome; true when the binding failed.
template <typename Table>
bool loadTable(const char* path, Table*& member, vuerr::Status& status) noexcept {
    void* handle = vudynlib_load(path, kLoadFlags, status);
    if (status.isError()) return false;
    Table* table = new (std::nothrow) Table();
    if (table == nullptr) {
        status.code = kOutOfMemory;
        return false;
    }
    loadSymbols(handle, table->functions(), status, "", "");
    member = table;
    return status.isError();
}

}  // namespace

RuntimeLibraryPaths runtimeLibraryPaths() noexcept {
    return {orDefault(gGenericScopePath.load(), kGenericScopeLibraryName),
            orDefault(gIviEnginePath.load(), kIviEngineLibraryName)};
}

RuntimeLibraryPaths setRuntimeLibraryPaths(RuntimeLibraryPaths paths) noexcept {
    const RuntimeLibraryPaths previous = runtimeLibraryPaths();
    gGenericScopePath = paths.genericScope;
    gIviEnginePath = paths.iviEngine;
    return previous;
}

vuscopeautosetup::AutoSetupCreator autoSetupCreator() noexcept {
    const vuscopeautosetup::AutoSetupCreator creator = gCreator.load();
    return creator != nullptr ? creator : &createAutoSetup;
}

vuscopeautosetup::AutoSetupCreator setAutoSetupCreator(
    vuscopeautosetup::AutoSetupCreator creator) noexcept {
    const vuscopeautosetup::AutoSetupCreator previous = autoSetupCreator();
    gCreator = creator;
    return previous;
}

ViStatus cvuDavuvBasicImpl::loadRuntimeLibraries(ViSession vi) {
    vuerr::Status status;
    const RuntimeLibraryPaths paths = runtimeLibraryPaths();
    // The library whose binding failed, named in the error information.
    const char* failed = nullptr;
    if (genericScopeTable_ == nullptr && loadTable(paths.genericScope, genericScopeTable_, status))
        failed = paths.genericScope;
    if (!status.isError() && iviEngineTable_ == nullptr &&
        loadTable(paths.iviEngine, iviEngineTable_, status))
        failed = paths.iviEngine;
    if (!status.isError() && autoSetup_ == nullptr) {
        autoSetup_ = autoSetupCreator()(static_cast<int>(vi), channelCount_, genericScopeTable_,
                                        iviEngineTable_);
        if (autoSetup_ == nullptr) status.code = kOutOfMemory;
    }
    const ViStatus code = status.isError() ? status.code : VI_SUCCESS;
    if (code == vuerr::kInvalidParameter) {
        if (failed != nullptr) {
            vuerr::StatusContextWriter::openWithTranslator(vuerr::libraryTranslatorName(), status)
                .addStringUsage("kUsageTypeLibraryName", failed);
        }
        vuscopesdi::setErrorInfoFromStatus(
            vi, status, static_cast<int32_t>(getSessionLanguage(vi)), nullptr);
    } else if (code < 0) {
        Ivi_SetErrorInfo(vi, VI_FALSE, code, 0, nullptr);
    }
    status.release();
    return code;
}

ViStatus cvuDavuvBasicImpl::autoSetup(ViSession vi) {
    ViStatus remembered = loadRuntimeLibraries(vi);
    if (remembered != VI_SUCCESS) Ivi_SetErrorInfo(vi, VI_FALSE, remembered, 0, nullptr);
    if (remembered < 0) return remembered;
    const ViStatus status = autoSetup_->run();
    if (status < 0 || (status > 0 && remembered == VI_SUCCESS)) {
        Ivi_SetErrorInfo(vi, VI_FALSE, status, 0, nullptr);
        return status;
    }
    return remembered;
}

}  // namespace vuscopecommon
