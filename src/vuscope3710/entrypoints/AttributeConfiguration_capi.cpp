// Saving, restoring, exporting and importing a session's attribute
// configuration: the session lock and the remote-session check around the
// auxiliary library's function of the same name; an import resets every
// attribute once the document has been read and checked. No driver object is
// read here.
#include "entrypoints/ExportBodies.h"
#include "entrypoints/Gate.h"
#include "vuDavuv3710.h"
#include "vuDavuvCommon/AuxiliaryLibrary.h"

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

// As withAuxiliaryLibrary, for an import: the auxiliary library reads and
// checks the whole document, then resets every attribute
// (vuDavuv3710_ResetAllAttributes) and sets the document's. A document that
// cannot be read or is refused leaves every setting as it was; when the reset
// or a set fails, the auxiliary library puts every attribute back as it was
// before the reset.
template <typename Call>
ViStatus importAfterReset(ViSession vi, Call&& call) noexcept {
    return withAuxiliaryLibrary(vi, [&](iAuxiliaryLibrary& library) {
        return call(library, vuDavuv3710_ResetAllAttributes);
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
