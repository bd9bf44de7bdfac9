// Questions about a device rather than a session, answered from the
// cross-process session table and the system configuration: whether the
// device is reserved or ready, which sessions are open on it, and a session's
// opt-out of its parent session's auto-close.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ivi.h"

namespace vuscopecommon {

// Device-state flags of the readiness query.
inline constexpr uint32_t kDeviceReady = 0x10;
inline constexpr uint32_t kDeviceReserved = 0x100;

// Whether a live session holds the device named resourceName (locale text);
// *reserved becomes 1 or 0, *productCode (when not null) the device's product
// code. A null name or reserved, or a non-empty channel list, gives
// 0xBFFA000F; an unknown device 0xBFFA0060. Failures are recorded as error
// information of no session.
ViStatus queryDeviceReservation(const char* resourceName, const char* channelList,
                                int16_t* reserved, int32_t* productCode) noexcept;

// The device-state flags of resourceName (a logical name is resolved first):
// 0x100 when reserved, 0x10 when ready. *flags starts at 0; a null name or
// flags, or a non-empty channel list, gives 0xBFFA000F.
ViStatus queryDeviceReadiness(const char* resourceName, const char* channelList,
                              uint32_t* flags) noexcept;

// The sessions open on the device as JSON into info (bufferSize 0 only asks);
// *requiredSize receives the text's full size. Null arguments give 0xBFFA000F.
ViStatus getOpenSessionsInformation(const char* resourceName, char* info, size_t bufferSize,
                                    uint64_t* requiredSize) noexcept;

// The session is no longer closed together with its parent session; a
// non-zero status is recorded as the session's error information.
ViStatus disableParentSessionAutoClose(ViSession vi) noexcept;

}  // namespace vuscopecommon
