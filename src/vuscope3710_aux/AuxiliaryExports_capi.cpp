// The exports of the auxiliary library: each one passes the library's fork
// gate for its whole duration (miivi/session/LoadTimeGuards.cpp) and runs its
// work inside a call frame that turns every failure into a status and IVI
// error information. What may reach the driver's exports (the caller's reset
// here, the driver's getters) is called outside this library's gate: the
// driver's gate comes before it in the fork order, so no thread waits for
// the driver's gate inside this one.
#include "vuDavuv3710_aux.h"

#include <functional>

#include "codes/AuxStatusCodes.h"
#include "impexp/importexport/AuxiliaryInitialisation.h"
#include "impexp/importexport/ImportExportSession.h"
#include "miivi/erroraccessor/ReportException.h"
#include "miivi/iviwrapper/IviWrapper.h"
#include "miivi/iviwrapper/SessionLockGuard.h"
#include "miivi/session/LanguageAccessor.h"
#include "support/vuapal/ForkGate.h"

namespace {

using impexp_auxTemplate::ImportExportSessionBase;
using nVUAPAL000::ForkGatePass;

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

// Runs work with vi's session under vi's IVI session lock. Failures inside
// are reported on vi, a failure to lock on session 0.
template <typename Work>
int32_t dataCall(ViSession vi, Work&& work, int32_t* result = nullptr) {
    return reportedCall([&](vuerr::Status& status) {
        miivi::IviWrapper wrapper(vi);
        const miivi::SessionLockGuard lock(wrapper);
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

// Runs import(transfers, beforeSetting) on vi's session, where beforeSetting
// runs the caller's reset (none when null) once the document has been read
// and checked. A failing reset ends the import with its status; a warning of
// it is the result of an import that succeeds.
template <typename Import>
ViStatus importAfterReset(ViSession vi, vuDavuv3710_aux_ResetFunction reset, Import&& import) {
    ViStatus resetStatus = VI_SUCCESS;
    const std::function<void()> beforeSetting = [&] {
        if (reset == nullptr) return;
        {
            const nVUAPAL000::OutsideForkGate outside;
            resetStatus = reset(vi);
        }
        if (resetStatus < 0) throw ResetFailed{};
    };
    const int32_t code = dataCall(vi, [&](ImportExportSessionBase& session) {
        try {
            import(*session.getImporterExporter(), beforeSetting);
        } catch (const ResetFailed&) {
        }
        return 0;
    });
    if (code < 0 || resetStatus < 0) return code < 0 ? code : resetStatus;
    return resetStatus != VI_SUCCESS ? resetStatus : code;
}

}  // namespace

extern "C" {

ViStatus vuDavuv3710_aux_Initialize(ViSession vi) {
    const ForkGatePass inside;
    return reportedCall([vi](vuerr::Status&) {
        miivi::IviWrapperFactory factory;
        impexp_auxTemplate::initializeSession(factory, vi);
    });
}

ViStatus vuDavuv3710_aux_Close(ViSession vi) {
    const ForkGatePass inside;
    return reportedCall(
        [vi](vuerr::Status&) { impexp_auxTemplate::removeImportExportSession(vi); });
}

ViStatus vuDavuv3710_aux_SaveAttributes(ViSession vi) {
    const ForkGatePass inside;
    return dataCall(
        vi, [](ImportExportSessionBase& session) { return session.getSaverRestorer()->save(); });
}

ViStatus vuDavuv3710_aux_RestoreAttributes(ViSession vi) {
    const ForkGatePass inside;
    return dataCall(vi, [](ImportExportSessionBase& session) {
        session.getSaverRestorer()->restore();
        return 0;
    });
}

ViInt32 vuDavuv3710_aux_ExportAttributeConfigurationBuffer(ViSession vi, ViInt32 size,
                                                           ViChar configuration[]) {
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
    const ForkGatePass inside;
    return vuDavuv3710_aux_ImportAttributeConfigurationBufferAfterReset(vi, size, configuration,
                                                                        nullptr);
}

ViStatus vuDavuv3710_aux_ImportAttributeConfigurationBufferAfterReset(
    ViSession vi, ViInt32 size, const ViChar configuration[], vuDavuv3710_aux_ResetFunction reset) {
    const ForkGatePass inside;
    return importAfterReset(vi, reset, [&](auto& transfers, const auto& beforeSetting) {
        transfers.resetAndImportBuffer(size, configuration, beforeSetting);
    });
}

ViStatus vuDavuv3710_aux_ExportAttributeConfigurationFile(ViSession vi, ViConstString filePath) {
    const ForkGatePass inside;
    return dataCall(vi, [filePath](ImportExportSessionBase& session) {
        session.getImporterExporter()->exportFile(filePath);
        return 0;
    });
}

ViStatus vuDavuv3710_aux_ImportAttributeConfigurationFile(ViSession vi, ViConstString filePath) {
    const ForkGatePass inside;
    return vuDavuv3710_aux_ImportAttributeConfigurationFileAfterReset(vi, filePath, nullptr);
}

ViStatus vuDavuv3710_aux_ImportAttributeConfigurationFileAfterReset(
    ViSession vi, ViConstString filePath, vuDavuv3710_aux_ResetFunction reset) {
    const ForkGatePass inside;
    return importAfterReset(vi, reset, [&](auto& transfers, const auto& beforeSetting) {
        transfers.resetAndImportFile(filePath, beforeSetting);
    });
}

}  // extern "C"
