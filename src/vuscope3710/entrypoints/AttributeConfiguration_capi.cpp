// Saving, restoring, exporting and importing a session's attribute
// configuration: the session lock and the remote-session check around the
// auxiliary library's function of the same name; an import resets every
// attribute the user set once the document has been read and checked,
// handing the auxiliary library the walk of that reset beside it, so that a
// failure after the reset puts back every instance the reset changed.
#include "entrypoints/ExportBodies.h"
#include "entrypoints/Gate.h"
#include "vuDavuv3710.h"
#include "vuDavuvCommon/AuxiliaryLibrary.h"
#include "vuDavuvCommon/UserSettingsWalk.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"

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

// The walk of the reset an import on this thread's session passes the
// auxiliary library (the import holds the session lock throughout).
thread_local tUserSettingsWalk* importResetWalk = nullptr;

// The walk an import passes the auxiliary library beside its reset: names
// every instance the user set of an attribute the user may write (engine
// options such as the cache included), which is all the reset that follows
// changes, and notes what that reset will reset. A driver object without
// the driver's attribute map names nothing: its reset is then the driver's
// resetAllAttributes.
ViStatus walkUserSettings(ViSession vi, iAuxiliaryLibrary::InstanceVisit visit, void* context) {
    class Naming final : public iUserSettingVisitor {
      public:
        Naming(iAuxiliaryLibrary::InstanceVisit visit, void* context)
            : visit_(visit), context_(context) {}
        ViStatus visit(ViAttr id, const char* channel) override {
            return visit_(context_, id, channel != nullptr ? channel : "");
        }

      private:
        iAuxiliaryLibrary::InstanceVisit visit_;
        void* context_;
    } naming(visit, context);
    ViStatus status = VI_SUCCESS;
    if (enterSession(vi, status)) {
        runOperation(vi, status, [&](cvuDavuvBase& object) -> ViStatus {
            auto* implementation = dynamic_cast<cvuDavuvBasicImpl*>(&object);
            if (implementation == nullptr || importResetWalk == nullptr || visit == nullptr)
                return VI_SUCCESS;
            return importResetWalk->walk(vi, implementation->attributeMap(), false, &naming);
        });
    }
    leaveSession(vi);
    return status;
}

// The reset an import passes the auxiliary library: that of the walk just
// made, else the whole reset of the user's settings.
ViStatus resetWalkedUserSettings(ViSession vi) {
    if (importResetWalk == nullptr || !importResetWalk->walked())
        return vuDavuv3710_ResetAllAttributes(vi);
    ViStatus status = VI_SUCCESS;
    if (enterSession(vi, status)) {
        try {
            mergeStatus(status, importResetWalk->reset());
        } catch (...) {
            status = operationFailed(vi);
        }
    }
    leaveSession(vi);
    return status;
}

// As withAuxiliaryLibrary, for an import: the auxiliary library reads and
// checks the whole document, then takes the values of the instances the walk
// of the reset of the user's settings names and resets them, and sets the
// document's. A document that cannot be read or is refused leaves every
// setting as it was; when the walk, the reset or a set fails, the auxiliary
// library puts every instance it took back as it was before the reset.
template <typename Call>
ViStatus importAfterReset(ViSession vi, Call&& call) noexcept {
    return withAuxiliaryLibrary(vi, [&](iAuxiliaryLibrary& library) {
        tUserSettingsWalk walk;
        importResetWalk = &walk;
        const ViStatus imported = call(library, walkUserSettings, resetWalkedUserSettings);
        importResetWalk = nullptr;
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
    return importAfterReset(vi, [&](iAuxiliaryLibrary& l, iAuxiliaryLibrary::WalkFunction walk,
                                    iAuxiliaryLibrary::ResetFunction reset) {
        return l.importAttributeConfigurationFile(vi, filePath, walk, reset);
    });
}

ViStatus vuexportbodies::ImportAttributeConfigurationBuffer(ViSession vi, ViInt32 size,
                                                            ViInt8 configuration[]) {
    return importAfterReset(vi, [&](iAuxiliaryLibrary& l, iAuxiliaryLibrary::WalkFunction walk,
                                    iAuxiliaryLibrary::ResetFunction reset) {
        return l.importAttributeConfigurationBuffer(vi, size, configuration, walk, reset);
    });
}
