// Tells the device which channels take part in the next fetch.
#pragma once

#include <span>

#include "ivi.h"
#include "vuDavuvCommon/AttributeHandlerInterface.h"

namespace vuscopecommon {

// The device's per-channel fetch mark and its count of waveforms the next
// fetch of the marked channels returns (int64, no channel).
inline constexpr int32_t kDeviceFetchChannelAttribute = 1150501;
inline constexpr int32_t kDeviceFetchWaveformCountAttribute = 1150503;
// The samples the device's next fetch delivers of its first record, from the
// window that fetch computes (int64, no channel, read only): reading it
// refuses what that fetch refuses, and reads no sample.
inline constexpr int32_t kDeviceFetchWindowSizeAttribute = 1150516;
// While true, the device's fetches leave every read pointer as it is (bool,
// no channel, false at the open).
inline constexpr int32_t kDeviceFetchKeepsReadPointersAttribute = 1150517;

// Marks, for every channel of the session in index order, whether its index is
// in indices. A negative status stops at once; otherwise the first warning.
ViStatus setDeviceFetchChannels(ViSession vi, std::span<const uint32_t> indices,
                                AttributeHandlerInterface& device);

}  // namespace vuscopecommon
