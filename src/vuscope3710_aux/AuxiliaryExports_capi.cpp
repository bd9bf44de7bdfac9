// The exports of the auxiliary library: each one refuses a call made from a
// fork handler while the library is held for the fork (the calling thread
// holds every lock of the library's fork order then) at its entry, before
// the gate and any lock; else it passes the library's fork gate for its
// whole duration (miivi/session/LoadTimeGuards.cpp) and runs its work inside
// a call frame that turns every failure into a status and IVI error
// information. What may reach the driver's exports (the caller's reset
// here, the driver's getters, the session's lock) is called outside this
// library's gate: the driver's gate comes before it in the fork order, so no
// thread waits for the driver's gate inside this one.
#include "vuDavuv3710_aux.h"

#include <cstddef>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "codes/AuxStatusCodes.h"
#include "impexp/importexport/AuxiliaryInitialisation.h"
#include "impexp/importexport/DriverSessionLock.h"
#include "impexp/importexport/ImportExportSession.h"
#include "impexp/importexport/ImportNotUndone.h"
#include "miivi/erroraccessor/ReportException.h"
#include "miivi/iviwrapper/IviWrapper.h"
#include "miivi/session/LanguageAccessor.h"
#include "support/vuapal/ForkGate.h"

namespace {

using impexp_auxTemplate::ImportExportSessionBase;
using nVUAPAL000::ForkGate;
using nVUAPAL000::ForkGatePass;

// An export's refusal of a caller that holds the library's gate for a fork:
// the code alone, no error information (the engine's locks are held too).
constexpr int32_t kRefusedInFork = auxcodes::kCalledFromForkHandler.code;

// Reports the exception being handled on session vi into status.
void reportOn(vuerr::Status& status, ViSession vi) {
    miivi::LanguageAccessorInterface& accessor = miivi::languageAccessor();
    const miivi::IviWrapper languageWrapper(vi);
    const int32_t language = accessor.languageFor(&languageWrapper);
    miivi::MxlWrapper translator;
    miivi::IviWrapper wrapper(vi);
    miivi::reportException(status, wrapper, translator, language, miivi::kReportFlags);
}

// Runs body(status); a std::exception that escapes it is reported on session
// 0, anything else that escapes (a failure while reporting, an exception that
// is no std::exception) returns 0xBFFA0000. Returns the status's code.
template <typename Body>
int32_t reportedCall(Body&& body) {
    vuerr::Status status;
    try {
        try {
            body(status);
        } catch (const std::exception&) {
            reportOn(status, 0);
        }
    } catch (...) {
        status.release();
        return auxcodes::kInternalSoftwareError.code;
    }
    const int32_t code = status.code;
    status.release();
    return code;
}

// Runs work with vi's session under vi's IVI session lock, taken as the
// driver takes it (DriverSessionLock.h). Failures inside are reported on vi,
// a failure to lock on session 0.
template <typename Work>
int32_t dataCall(ViSession vi, Work&& work, int32_t* result = nullptr) {
    return reportedCall([&](vuerr::Status& status) {
        miivi::IviWrapper wrapper(vi);
        const impexp::DriverSessionLock lock(wrapper);
        try {
            const int32_t value = [&] {
                const std::shared_ptr<ImportExportSessionBase> session =
                    impexp_auxTemplate::getImportExportSession(vi);
                return work(*session);
            }();
            if (result != nullptr) *result = value;
        } catch (const std::exception&) {
            reportOn(status, vi);
        }
    });
}

// Ends an import when the caller's reset fails: reset has recorded its own
// error information, which the frame leaves alone.
struct ResetFailed {};

// Runs import(); an import that could not put every setting back raises its
// own failure again, with the number of settings left in settingsLeft.
template <typename Import>
void importNoting(size_t& settingsLeft, Import&& import) {
    try {
        import();
    } catch (const impexp::ImportNotUndone& notUndone) {
        settingsLeft = notUndone.settingsLeft();
        notUndone.rethrowFailure();
    }
}

// Puts before the error information of vi's failed import that settingsLeft
// settings stayed as the import made them, so that an acquisition depending
// on them is discarded (the earlier text follows, as far as the engine hands
// it out).
void noteSettingsLeft(ViSession vi, size_t settingsLeft) noexcept {
    try {
        miivi::IviWrapper wrapper(vi);
        const impexp::DriverSessionLock lock(wrapper);
        ViStatus primary = VI_SUCCESS, secondary = VI_SUCCESS;
        ViChar elaboration[IVI_MAX_MESSAGE_BUF_SIZE] = "";
        if (wrapper.getErrorInfo(&primary, &secondary, elaboration, 1) < 0) return;
        std::string text = std::to_string(settingsLeft) +
                           (settingsLeft == 1 ? " setting" : " settings") +
                           " could not be put back as before the import: an acquisition "
                           "initiated before it that depends on them is discarded. ";
        text += elaboration;
        wrapper.setErrorInfo(VI_TRUE, primary, secondary, text.c_str(), 1);
    } catch (...) {
        // The import's own error information stays.
    }
}

// The caller's walk's visit: the key of one instance its reset will change,
// added to the keys of context.
ViStatus nameInstance(void* context, ViAttr id, ViConstString channel) {
    try {
        static_cast<std::vector<impexp::AttributeKey>*>(context)->push_back(
            impexp::AttributeKey{static_cast<int32_t>(id), channel != nullptr ? channel : ""});
        return VI_SUCCESS;
    } catch (const std::bad_alloc&) {
        return auxcodes::kOutOfMemory.code;
    }
}

// Runs import(transfers, beforeSetting, taking) on vi's session, where
// beforeSetting runs the caller's reset (none when null) once the document
// has been read and checked, and taking takes, before it, the values that
// values names or, where the caller hands its reset's walk, the instances
// that walk names. A failing walk or reset ends the import with its status;
// a warning of the reset is the result of an import that succeeds.
template <typename Import>
ViStatus importAfterReset(ViSession vi, vuDavuv3710_aux_UserSettingsWalk walk,
                          vuDavuv3710_aux_ResetFunction reset, impexp::SettingsSnapshot::Values values,
                          Import&& import) {
    ViStatus resetStatus = VI_SUCCESS;
    // Without a reset there is no step before the sets.
    std::function<void()> beforeSetting;
    impexp::SettingsSnapshot::Taking taking{values, {}};
    if (reset != nullptr) {
        beforeSetting = [&] {
            {
                const nVUAPAL000::OutsideForkGate outside;
                resetStatus = reset(vi);
            }
            if (resetStatus < 0) throw ResetFailed{};
        };
        if (walk != nullptr) {
            taking.values = impexp::SettingsSnapshot::Values::OfNamedUserSettings;
            taking.walk = [&](std::vector<impexp::AttributeKey>& named) {
                {
                    const nVUAPAL000::OutsideForkGate outside;
                    resetStatus = walk(vi, nameInstance, &named);
                }
                if (resetStatus < 0) throw ResetFailed{};
            };
        }
    }
    size_t settingsLeft = 0;
    const int32_t code = dataCall(vi, [&](ImportExportSessionBase& session) {
        try {
            importNoting(settingsLeft, [&] {
                import(*session.getImporterExporter(), beforeSetting, taking);
            });
        } catch (const ResetFailed&) {
        }
        return 0;
    });
    if (settingsLeft != 0) noteSettingsLeft(vi, settingsLeft);
    if (code < 0 || resetStatus < 0) return code < 0 ? code : resetStatus;
    return resetStatus != VI_SUCCESS ? resetStatus : code;
}

// The buffer and the file import with reset, taking values before it.
ViStatus importBufferAfterReset(ViSession vi, ViInt32 size, const ViChar configuration[],
                                vuDavuv3710_aux_UserSettingsWalk walk,
                                vuDavuv3710_aux_ResetFunction reset,
                                impexp::SettingsSnapshot::Values values) {
    return importAfterReset(vi, walk, reset, values,
                            [&](impexp::ImporterExporterInterface& transfers,
                                const std::function<void()>& beforeSetting,
                                const impexp::SettingsSnapshot::Taking& taking) {
                                transfers.resetAndImportBuffer(size, configuration, beforeSetting,
                                                               taking);
                            });
}

ViStatus importFileAfterReset(ViSession vi, ViConstString filePath,
                              vuDavuv3710_aux_UserSettingsWalk walk,
                              vuDavuv3710_aux_ResetFunction reset,
                              impexp::SettingsSnapshot::Values values) {
    return importAfterReset(vi, walk, reset, values,
                            [&](impexp::ImporterExporterInterface& transfers,
                                const std::function<void()>& beforeSetting,
                                const impexp::SettingsSnapshot::Taking& taking) {
                                transfers.resetAndImportFile(filePath, beforeSetting, taking);
                            });
}

}  // namespace

extern "C" {

ViStatus vuDavuv3710_aux_Initialize(ViSession vi) {
    if (ForkGate::callerHoldsForFork()) return kRefusedInFork;
    const ForkGatePass inside;
    return reportedCall([vi](vuerr::Status&) {
        miivi::IviWrapperFactory factory;
        impexp_auxTemplate::initializeSession(factory, vi);
    });
}

ViStatus vuDavuv3710_aux_Close(ViSession vi) {
    if (ForkGate::callerHoldsForFork()) return kRefusedInFork;
    const ForkGatePass inside;
    return reportedCall(
        [vi](vuerr::Status&) { impexp_auxTemplate::removeImportExportSession(vi); });
}

ViStatus vuDavuv3710_aux_SaveAttributes(ViSession vi) {
    if (ForkGate::callerHoldsForFork()) return kRefusedInFork;
    const ForkGatePass inside;
    return dataCall(
        vi, [](ImportExportSessionBase& session) { return session.getSaverRestorer()->save(); });
}

ViStatus vuDavuv3710_aux_RestoreAttributes(ViSession vi) {
    if (ForkGate::callerHoldsForFork()) return kRefusedInFork;
    const ForkGatePass inside;
    size_t settingsLeft = 0;
    const int32_t code = dataCall(vi, [&](ImportExportSessionBase& session) {
        importNoting(settingsLeft, [&] { session.getSaverRestorer()->restore(); });
        return 0;
    });
    if (settingsLeft != 0) noteSettingsLeft(vi, settingsLeft);
    return code;
}

ViInt32 vuDavuv3710_aux_ExportAttributeConfigurationBuffer(ViSession vi, ViInt32 size,
                                                           ViChar configuration[]) {
    if (ForkGate::callerHoldsForFork()) return kRefusedInFork;
    const ForkGatePass inside;
    int32_t result = 0;
    const int32_t code = dataCall(
        vi,
        [size, configuration](ImportExportSessionBase& session) {
            return session.getImporterExporter()->exportBuffer(size, configuration);
        },
        &result);
    return code < 0 ? code : result;
}

ViStatus vuDavuv3710_aux_ImportAttributeConfigurationBuffer(ViSession vi, ViInt32 size,
                                                            const ViChar configuration[]) {
    if (ForkGate::callerHoldsForFork()) return kRefusedInFork;
    const ForkGatePass inside;
    return vuDavuv3710_aux_ImportAttributeConfigurationBufferAfterReset(vi, size, configuration,
                                                                        nullptr);
}

ViStatus vuDavuv3710_aux_ImportAttributeConfigurationBufferAfterReset(
    ViSession vi, ViInt32 size, const ViChar configuration[], vuDavuv3710_aux_ResetFunction reset) {
    if (ForkGate::callerHoldsForFork()) return kRefusedInFork;
    const ForkGatePass inside;
    return importBufferAfterReset(vi, size, configuration, nullptr, reset,
                                  impexp::SettingsSnapshot::Values::OfEveryInstance);
}

ViStatus vuDavuv3710_aux_ImportAttributeConfigurationBufferAfterUserReset(
    ViSession vi, ViInt32 size, const ViChar configuration[], vuDavuv3710_aux_UserSettingsWalk walk,
    vuDavuv3710_aux_ResetFunction reset) {
    if (ForkGate::callerHoldsForFork()) return kRefusedInFork;
    const ForkGatePass inside;
    return importBufferAfterReset(vi, size, configuration, walk, reset,
                                  impexp::SettingsSnapshot::Values::OfUserSettings);
}

ViStatus vuDavuv3710_aux_ExportAttributeConfigurationFile(ViSession vi, ViConstString filePath) {
    if (ForkGate::callerHoldsForFork()) return kRefusedInFork;
    const ForkGatePass inside;
    return dataCall(vi, [filePath](ImportExportSessionBase& session) {
        session.getImporterExporter()->exportFile(filePath);
        return 0;
    });
}

ViStatus vuDavuv3710_aux_ImportAttributeConfigurationFile(ViSession vi, ViConstString filePath) {
    if (ForkGate::callerHoldsForFork()) return kRefusedInFork;
    const ForkGatePass inside;
    return vuDavuv3710_aux_ImportAttributeConfigurationFileAfterReset(vi, filePath, nullptr);
}

ViStatus vuDavuv3710_aux_ImportAttributeConfigurationFileAfterReset(
    ViSession vi, ViConstString filePath, vuDavuv3710_aux_ResetFunction reset) {
    if (ForkGate::callerHoldsForFork()) return kRefusedInFork;
    const ForkGatePass inside;
    return importFileAfterReset(vi, filePath, nullptr, reset,
                                impexp::SettingsSnapshot::Values::OfEveryInstance);
}

ViStatus vuDavuv3710_aux_ImportAttributeConfigurationFileAfterUserReset(
    ViSession vi, ViConstString filePath, vuDavuv3710_aux_UserSettingsWalk walk,
    vuDavuv3710_aux_ResetFunction reset) {
    if (ForkGate::callerHoldsForFork()) return kRefusedInFork;
    const ForkGatePass inside;
    return importFileAfterReset(vi, filePath, walk, reset,
                                impexp::SettingsSnapshot::Values::OfUserSettings);
}

}  // extern "C"
