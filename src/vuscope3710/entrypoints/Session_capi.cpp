// The session exports.
#include <new>

#include "entrypoints/ExportBodies.h"
#include "entrypoints/SessionExports.h"
#include "vuDavuv3710.h"
#include "vuDavuvCommon/CloseFunction.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/ErrorReporting.h"
#include "vuDavuvCommon/SessionLifecycle.h"
#include "vuStatus.h"

namespace {

// Runs call; an allocation failure inside ends as 0xBFFF003C.
template <typename Call>
ViStatus guarded(Call&& call) noexcept {
    // This wrapper is noexcept, so std::bad_alloc is the one exception turned into a status here.
    // If call lets another type escape, the program terminates instead of the exception crossing
    // the C interface.
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return vuscopecommon::kOutOfMemory;
    }
}

// At load: the session helpers' engine functions and the session table's
// close function.
const bool installed = [] {
    // The constant exists for the side effects of its initialiser, which runs during static
    // initialisation of this library. The function registered for the session table is the
    // exported close, not the body defined below, so a close started by the table takes the same
    // entry point as one made by a client.
    vuscopecommon::installSessionServices();
    vuscopecommon::setCloseFunctionPointer(
        reinterpret_cast<vuslid::CloseFunction>(&vuDavuv3710_close));
    // The value carries no result; it only gives the lambda something to initialise the constant
    // with.
    return true;
}();

}  // namespace

// Opens an ordinary session with language 0, where the WS form passes the host's language. The
// language goes in by address through a local variable, so anything openSession writes to it is
// dropped on return.
ViStatus vuexportbodies::InitWithOptions(ViRsrc resourceName, ViBoolean idQuery, ViBoolean reset,
                                         ViConstString optionString, ViSession* newVi) {
    return guarded([&] {
        int32_t language = 0;
        return vuscopecommon::openSession(resourceName, idQuery, reset, optionString, newVi,
                                          &language, vuscopecommon::kOrdinarySession);
    });
}

ViStatus vuexportbodies::close(ViSession vi) {
    return guarded([&] { return vuscopecommon::closeSession(vi); });
}

ViStatus vuexportbodies::IviInit(ViRsrc resourceName, ViBoolean idQuery, ViBoolean reset,
                                 ViSession vi) {
    return guarded([&] { return vuscopecommon::iviInit(resourceName, idQuery, reset, vi); });
}

ViStatus vuexportbodies::IviClose(ViSession vi) {
    return guarded([&] { return vuscopecommon::iviClose(vi); });
}

ViStatus vuexportbodies::IviInitWithExtensions(ViRsrc resourceName, ViBoolean idQuery,
                                               ViBoolean reset, ViSession vi,
                                               ViConstString bitfilePath) {
    return guarded([&] {
        return vuscopecommon::iviInitWithExtensions(resourceName, idQuery, reset, vi, bitfilePath);
    });
}

// Takes no option string and no reset flag, unlike InitWithOptions. The language is again a local
// 0 whose final value is not handed back.
ViStatus vuexportbodies::CalStart(ViRsrc resourceName, ViConstString password, ViSession* newVi) {
    return guarded([&] {
        int32_t language = 0;
        return vuscopecommon::openCalibrationSession(resourceName, password, newVi, &language);
    });
}

ViStatus vuexportbodies::CalEnd(ViSession vi, ViInt32 action) {
    return guarded([&] { return vuscopecommon::calEnd(vi, action); });
}

// The guard sits inside the callable given to runHostForm. An allocation failure while opening
// therefore reaches runHostForm as the ordinary non-zero status 0xBFFF003C, and can be given an
// error text like other failures; with the guard outside, the exception would pass through
// runHostForm first.
ViStatus vuexportbodies::WSInitWithOptions(ViRsrc resourceName, ViBoolean idQuery, ViBoolean reset,
                                           ViConstString optionString, ViSession* newVi,
                                           int32_t errorTextSize, char* errorText) {
    return vuscopecommon::runHostForm(
        [&] {
            return guarded([&] {
                int32_t language = vuscopecommon::hostLanguage();
                return vuscopecommon::openSession(resourceName, idQuery, reset, optionString,
                                                  newVi, &language,
                                                  vuscopecommon::kOrdinarySession);
            });
        },
        errorTextSize, errorText);
}

// Goes through the exported close, the same function that is registered at load, and not through
// the body above. There is no guard of its own here: the status the export returns is what
// runHostForm gets.
ViStatus vuexportbodies::WSClose(ViSession vi, int32_t errorTextSize, char* errorText) {
    return vuscopecommon::runHostForm([&] { return vuDavuv3710_close(vi); }, errorTextSize,
                                      errorText);
}

// Nested like WSInitWithOptions, with the guard inside the host form, so that running out of
// memory is reported as a status with its text. It differs from CalStart only in the starting
// language and this wrapping.
ViStatus vuexportbodies::WSCalStart(ViRsrc resourceName, ViConstString password, ViSession* newVi,
                                    int32_t errorTextSize, char* errorText) {
    return vuscopecommon::runHostForm(
        [&] {
            return guarded([&] {
                int32_t language = vuscopecommon::hostLanguage();
                return vuscopecommon::openCalibrationSession(resourceName, password, newVi,
                                                             &language);
            });
        },
        errorTextSize, errorText);
}
