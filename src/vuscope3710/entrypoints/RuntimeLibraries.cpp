// The driver objects' binding of the run-time libraries and their auto-setup
// entry.
#include "entrypoints/RuntimeLibraries.h"

#include <dlfcn.h>

#include <atomic>
#include <new>

#include "autosetup/AutoSetup.h"
#include "entrypoints/IVILibrary.h"
#include "entrypoints/VUDavuvLibrary.h"
#include "support/status/LibraryIdentity.h"
#include "support/vudynlib/KeptBinding.h"
#include "support/vudynlib/LoadLock.h"
#include "vuDavuvCommon/SessionLanguage.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"
#include "vuDavuvSDI/ErrorConverter.h"

namespace vuscopecommon {

namespace {

// Loaded for good, every symbol resolved at once and offered to later loads.
constexpr int kLoadFlags = RTLD_NOW | RTLD_GLOBAL;

vuscopeautosetup::AutoSetupInterface* createAutoSetup(int vi, int channelCount, vuscope_wrapper::VUDavuvLibrary* scope,
                                                      ivi_wrapper::IVILibrary* ivi) {
    // A failed allocation gives null instead of throwing, which loadRuntimeLibraries turns into
    // kOutOfMemory.
    return new (std::nothrow) vuscopeautosetup::AutoSetup(vi, channelCount, scope, ivi);
}

// Null in any of these three stands for the default, which the getters fill in. Only the pointer
// is stored, so a replacement path string must outlive its use here.
std::atomic<const char*> gGenericScopePath{nullptr};
std::atomic<const char*> gIviEnginePath{nullptr};
std::atomic<vuscopeautosetup::AutoSetupCreator> gCreator{nullptr};

const char* orDefault(const char* path, const char* name) noexcept {
    return path != nullptr ? path : name;
}

// The two tables as the process binds them: every entry looked up in the
// loaded library, a missing one reported with the first's context.
struct GenericScopeTable : vuscope_wrapper::VUDavuvLibrary {
    void resolve(void* library, vuerr::Status& status) noexcept {
        loadSymbols(library, functions(), status, "", "");
    }
};
struct IviEngineTable : ivi_wrapper::IVILibrary {
    void resolve(void* library, vuerr::Status& status) noexcept {
        loadSymbols(library, functions(), status, "", "");
    }
};

// The process's bindings (the load lock held): every driver object shares
// them; none unloads a library.
constinit vudynlib::KeptBinding<GenericScopeTable> genericScopeBinding;
constinit vudynlib::KeptBinding<IviEngineTable> iviEngineBinding;

}  // namespace

RuntimeLibraryPaths runtimeLibraryPaths() noexcept {
    // Two separate loads: they are sure to form a matching pair only under the load lock, which
    // both the setter and loadRuntimeLibraries hold.
    return {orDefault(gGenericScopePath.load(), kGenericScopeLibraryName),
            orDefault(gIviEnginePath.load(), kIviEngineLibraryName)};
}

RuntimeLibraryPaths setRuntimeLibraryPaths(RuntimeLibraryPaths paths) noexcept {
    const vudynlib::LoadLock inside;
    const RuntimeLibraryPaths previous = runtimeLibraryPaths();
    // Pointers are compared, not text: an equal name at another address, or the default name given
    // in place of null, also counts as a change and drops the binding.
    if (gGenericScopePath.exchange(paths.genericScope) != paths.genericScope)
        genericScopeBinding.forget();
    if (gIviEnginePath.exchange(paths.iviEngine) != paths.iviEngine) iviEngineBinding.forget();
    return previous;
}

vuscopeautosetup::AutoSetupCreator autoSetupCreator() noexcept {
    const vuscopeautosetup::AutoSetupCreator creator = gCreator.load();
    return creator != nullptr ? creator : &createAutoSetup;
}

vuscopeautosetup::AutoSetupCreator setAutoSetupCreator(
    vuscopeautosetup::AutoSetupCreator creator) noexcept {
    // Read through the getter, so the result is the default creator rather than null and can be
    // handed back later to restore it.
    const vuscopeautosetup::AutoSetupCreator previous = autoSetupCreator();
    gCreator = creator;
    return previous;
}

ViStatus cvuDavuvBasicImpl::loadRuntimeLibraries(ViSession vi) {
    vuerr::Status status;
    // The library whose binding failed, named in the error information.
    const char* failed = nullptr;
    {
        // Bound by the process's first auto-setup; later calls find them bound.
        const vudynlib::LoadLock inside;
        // Read under the lock, so no replacement can slip in between choosing a path and binding
        // it.
        const RuntimeLibraryPaths paths = runtimeLibraryPaths();
        if (auto* scope = genericScopeBinding.bind(paths.genericScope, kLoadFlags, status))
            genericScopeTable_ = scope;
        else
            failed = paths.genericScope;
        // The engine is tried only after the scope library was bound, so failed names the one
        // library that status describes.
        if (failed == nullptr) {
            if (auto* engine = iviEngineBinding.bind(paths.iviEngine, kLoadFlags, status))
                iviEngineTable_ = engine;
            else
                failed = paths.iviEngine;
        }
    }
    // Runs after the lock is released. An auto-setup object already present is kept, along with
    // the session number, channel count and tables it was created with; a creator replaced later
    // does not affect it.
    if (!status.isError() && autoSetup_ == nullptr) {
        autoSetup_ = autoSetupCreator()(static_cast<int>(vi), channelCount_, genericScopeTable_,
                                        iviEngineTable_);
        // Only the code is set, with no elaboration, so this failure is recorded by the plain
        // Ivi_SetErrorInfo branch below.
        if (autoSetup_ == nullptr) status.code = kOutOfMemory;
    }
    // Copied out before status is released; anything short of an error becomes VI_SUCCESS.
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
    // Must come before run(), since autoSetup_ can still be null after a failed load.
    if (remembered < 0) return remembered;
    const ViStatus status = autoSetup_->run();
    // An error from the run wins, and a warning counts only if nothing was remembered: with
    // remembered at 0, a run status of 5 returns 5, and one of 0 falls through to return 0.
    if (status < 0 || (status > 0 && remembered == VI_SUCCESS)) {
        Ivi_SetErrorInfo(vi, VI_FALSE, status, 0, nullptr);
        return status;
    }
    return remembered;
}

}  // namespace vuscopecommon
