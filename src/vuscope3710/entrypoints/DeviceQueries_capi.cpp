// The exports that ask about a device rather than a session, and a session's
// opt-out of its parent session's auto-close.
#include "entrypoints/ExportBodies.h"
#include "vuDavuv3710.h"
#include "vuDavuvCommon/DeviceQueries.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvCommon/ErrorReporting.h"
#include "vuStatus.h"

using namespace vuscopecommon;

namespace {

// The readiness query with its ready bit (0x10, not 1) written to *ready also
// after a failure; a null ready runs no query.
ViStatus deviceReady(ViRsrc resourceName, ViConstString channelList, ViBoolean* ready) noexcept {
    // No session exists to record the error on, hence VI_NULL; 3 is the position of ready among
    // the export's parameters.
    if (ready == nullptr) return vumxlDavuvElaborations::reportNullArgument(VI_NULL, 3, 0);
    // Starts at 0 so that *ready becomes 0 when the query fails without setting the flags.
    uint32_t flags = 0;
    const ViStatus status = queryDeviceReadiness(resourceName, channelList, &flags);
    *ready = static_cast<ViBoolean>(flags & kDeviceReady);
    return status;
}

}  // namespace

ViStatus vuexportbodies::GetOpenSessionsInformation(const char* resourceName, char* info,
                                                    size_t bufferSize, uint64_t* requiredSize) {
    return getOpenSessionsInformation(resourceName, info, bufferSize, requiredSize);
}

ViStatus vuexportbodies::IsDeviceReady(ViRsrc resourceName, ViConstString channelList,
                                       ViBoolean* ready) {
    return deviceReady(resourceName, channelList, ready);
}

// Shares deviceReady with the plain export, so *ready is worked out the same way in both;
// runHostForm also gets the caller's error text buffer and its size.
ViStatus vuexportbodies::WSIsDeviceReady(ViRsrc resourceName, ViConstString channelList,
                                         ViBoolean* ready, int32_t errorTextSize, char* errorText) {
    return runHostForm([&] { return deviceReady(resourceName, channelList, ready); }, errorTextSize,
                       errorText);
}

ViStatus vuexportbodies::WSIsDeviceReserved(ViRsrc resourceName, ViConstString channelList,
                                            ViBoolean* reserved, int32_t errorTextSize,
                                            char* errorText) {
    // The null check sits inside the callable, so its status goes through runHostForm just as the
    // query's does.
    return runHostForm(
        [&] {
            if (reserved == nullptr)
                return vumxlDavuvElaborations::reportNullArgument(VI_NULL, 3, 0);
            // The query fills a 16-bit value, which becomes VI_TRUE or VI_FALSE for the caller. It
            // starts at 0, so a query that fails without writing it gives VI_FALSE beside its
            // error status.
            int16_t isReserved = 0;
            const ViStatus status =
                queryDeviceReservation(resourceName, channelList, &isReserved, nullptr);
            *reserved = isReserved != 0 ? VI_TRUE : VI_FALSE;
            return status;
        },
        errorTextSize, errorText);
}

// Takes no session lock here and returns the helper's status unchanged.
ViStatus vuexportbodies::DisableParentSessionAutoClose(ViSession vi) {
    return disableParentSessionAutoClose(vi);
}
