// Saving, restoring, exporting and importing a session's attribute
// configuration: the session lock and the remote-session check around the
// auxiliary library's function of the same name; an import resets every
// attribute the user set once the document has been read and checked, and
// puts back, when it fails after that reset, the engine's session options the
// reset touched (the auxiliary library puts back the others).
#include <string>

#include "entrypoints/ExportBodies.h"
#include "entrypoints/Gate.h"
#include "vuDavuv3710.h"
#include "vuDavuvCommon/AuxiliaryLibrary.h"
#include "vuDavuvCommon/UserSettings.h"

using namespace vuscopecommon;

namespace {

// Lock and check, then call (merged by the gate's rule), then unlock.
template <typename Call>
ViStatus withAuxiliaryLibrary(ViSession vi, Call&& call) noexcept {
    ViStatus status = VI_SUCCESS;
    if (enterSession(vi, status)) mergeStatus(status, call(auxiliaryLibrary()));
    leaveSession(vi);
    return status;
}

// The engine's session options (range checking, query of the instrument
// status, caching, simulation, coercion recording, interchange check, driver
// setup): those of the attributes the reset walks (the user's settings) that
// the auxiliary library's snapshot leaves out.
constexpr ViAttr kEngineSessionOptions[] = {1050002, 1050003, 1050004, 1050005,
                                            1050006, 1050007, 1050021};

// What the import on this thread's session took before its reset: the user's
// values of the engine's session options the reset walks, and whether the
// reset ran (the import holds the session lock throughout).
struct ImportResetSnapshot {
    tUserSettings engineOptions;
    bool reset = false;
};
thread_local ImportResetSnapshot* importResetSnapshot = nullptr;

// The reset an import passes the auxiliary library: the values of the engine
// options the user set (which the reset gives back to their defaults), then
// the reset.
ViStatus resetTakingEngineOptions(ViSession vi) {
    if (importResetSnapshot != nullptr) {
        const ViStatus taken =
            importResetSnapshot->engineOptions.takeSessionAttributes(vi, kEngineSessionOptions);
        if (taken < 0) return taken;
        importResetSnapshot->reset = true;
    }
    return vuDavuv3710_ResetAllAttributes(vi);
}

// As withAuxiliaryLibrary, for an import: the auxiliary library reads and
// checks the whole document, then resets every attribute the user set
// (resetTakingEngineOptions) and sets the document's. A document that cannot
// be read or is refused leaves every setting as it was; when the reset or a
// set fails, the auxiliary library puts every attribute of its snapshot back
// as it was before the reset, and the engine's session options the reset
// touched are put back here.
template <typename Call>
ViStatus importAfterReset(ViSession vi, Call&& call) noexcept {
    return withAuxiliaryLibrary(vi, [&](iAuxiliaryLibrary& library) {
        ImportResetSnapshot snapshot;
        importResetSnapshot = &snapshot;
        const ViStatus imported = call(library, resetTakingEngineOptions);
        importResetSnapshot = nullptr;
        if (imported >= 0 || !snapshot.reset) return imported;
        size_t notPutBack = 0;
        if (snapshot.engineOptions.putBack(vi, notPutBack) < 0) {
            const std::string text = std::to_string(notPutBack) +
                                     " engine options could not be put back after the failed "
                                     "import.";
            Ivi_SetErrorInfo(vi, VI_FALSE, imported, 0, text.c_str());
        }
        return imported;
    });
}

}  // namespace

ViStatus vuexportbodies::SaveAttributes(ViSession vi) {
    return withAuxiliaryLibrary(vi, [&](iAuxiliaryLibrary& l) { return l.saveAttributes(vi); });
}

ViStatus vuexportbodies::RestoreAttributes(ViSession vi) {
    return withAuxiliaryLibrary(vi, [&](iAuxiliaryLibrary& l) { return l.restoreAttributes(vi); });
}

ViStatus vuexportbodies::ExportAttributeConfigurationFile(ViSession vi, ViConstString filePath) {
    return withAuxiliaryLibrary(
        vi, [&](iAuxiliaryLibrary& l) { return l.exportAttributeConfigurationFile(vi, filePath); });
}

ViStatus vuexportbodies::ExportAttributeConfigurationBuffer(ViSession vi, ViInt32 size,
                                                            ViInt8 configuration[]) {
    return withAuxiliaryLibrary(vi, [&](iAuxiliaryLibrary& l) {
        return l.exportAttributeConfigurationBuffer(vi, size, configuration);
    });
}

ViStatus vuexportbodies::ImportAttributeConfigurationFile(ViSession vi, ViConstString filePath) {
    return importAfterReset(vi, [&](iAuxiliaryLibrary& l, iAuxiliaryLibrary::ResetFunction reset) {
        return l.importAttributeConfigurationFile(vi, filePath, reset);
    });
}

ViStatus vuexportbodies::ImportAttributeConfigurationBuffer(ViSession vi, ViInt32 size,
                                                            ViInt8 configuration[]) {
    return importAfterReset(vi, [&](iAuxiliaryLibrary& l, iAuxiliaryLibrary::ResetFunction reset) {
        return l.importAttributeConfigurationBuffer(vi, size, configuration, reset);
    });
}
