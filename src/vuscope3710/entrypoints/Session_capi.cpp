// The session exports.
#include <new>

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
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return vuscopecommon::kOutOfMemory;
    }
}

// At load: the session helpers' engine functions and the session table's
// close function.
const bool installed = [] {
    vuscopecommon::installSessionServices();
    vuscopecommon::setCloseFunctionPointer(
        reinterpret_cast<vuslid::CloseFunction>(&vuDavuv3710_close));
    return true;
}();

}  // namespace

extern "C" {

VU_EXPORT ViStatus vuDavuv3710_InitWithOptions(ViRsrc resourceName, ViBoolean idQuery,
                                               ViBoolean reset, ViConstString optionString,
                                               ViSession* newVi) {
    return guarded([&] {
        int32_t language = 0;
        return vuscopecommon::openSession(resourceName, idQuery, reset, optionString, newVi,
                                          &language, vuscopecommon::kOrdinarySession);
    });
}

VU_EXPORT ViStatus vuDavuv3710_close(ViSession vi) {
    return guarded([&] { return vuscopecommon::closeSession(vi); });
}

VU_EXPORT ViStatus vuDavuv3710_IviInit(ViRsrc resourceName, ViBoolean idQuery, ViBoolean reset,
                                       ViSession vi) {
    return guarded([&] { return vuscopecommon::iviInit(resourceName, idQuery, reset, vi); });
}

VU_EXPORT ViStatus vuDavuv3710_IviClose(ViSession vi) {
    return guarded([&] { return vuscopecommon::iviClose(vi); });
}

VU_EXPORT ViStatus vuDavuv3710_IviInitWithExtensions(ViRsrc resourceName, ViBoolean idQuery,
                                                     ViBoolean reset, ViSession vi,
                                                     ViConstString bitfilePath) {
    return guarded([&] {
        return vuscopecommon::iviInitWithExtensions(resourceName, idQuery, reset, vi, bitfilePath);
    });
}

VU_EXPORT ViStatus vuDavuv3710_CalStart(ViRsrc resourceName, ViConstString password,
                                        ViSession* newVi) {
    return guarded([&] {
        int32_t language = 0;
        return vuscopecommon::openCalibrationSession(resourceName, password, newVi, &language);
    });
}

VU_EXPORT ViStatus vuDavuv3710_CalEnd(ViSession vi, ViInt32 action) {
    return guarded([&] { return vuscopecommon::calEnd(vi, action); });
}

VU_EXPORT ViStatus vuDavuv3710_WSInitWithOptions(ViRsrc resourceName, ViBoolean idQuery,
                                                 ViBoolean reset, ViConstString optionString,
                                                 ViSession* newVi, int32_t errorTextSize,
                                                 char* errorText) {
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

VU_EXPORT ViStatus vuDavuv3710_WSClose(ViSession vi, int32_t errorTextSize, char* errorText) {
    return vuscopecommon::runHostForm([&] { return vuDavuv3710_close(vi); }, errorTextSize,
                                      errorText);
}

VU_EXPORT ViStatus vuDavuv3710_WSCalStart(ViRsrc resourceName, ViConstString password,
                                          ViSession* newVi, int32_t errorTextSize,
                                          char* errorText) {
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

}  // extern "C"
