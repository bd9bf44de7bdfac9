// The body of vuDavuv3710_WSDirectDMAMultiFetchBinary over a chosen
// graphical runtime (the export passes the process's own).
#pragma once

#include "entrypoints/HostRuntime.h"
#include "ivi.h"

namespace vuscopews {

// Lock and remote-session check; both host arrays' counts set to 0; the number
// of waveforms of channelList; the arrays sized for them (8 + 64 n and
// 4 + 4 n bytes) and the driver object's directDMAFetchBinary run into them;
// the counts become n only when it succeeded. Null handles and a negative a
// give 0xBFFA000F, a failed resize 0xBFFF003C, all with error information.
ViStatus directDMAMultiFetchIntoHostArrays(const HostRuntime& runtime, ViSession vi, ViConstString channelList,
                                           ViReal64 timeout, ViInt32 a, ViInt32 b, void* c, void* wfmInfoArray,
                                           void* valueArray) noexcept;

}  // namespace vuscopews
