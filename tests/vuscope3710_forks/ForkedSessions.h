// What the fork tests open and call through the driver: the options of a
// simulated session and of the board, an open, and an attribute read.
#pragma once

#include "testing/AddressSanitizer.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"

namespace forksessions {

#ifdef VU_TEST_ASAN
// The sanitized build's allocator is not held across a fork: a forked child
// ends at once, allocating nothing.
inline constexpr bool kChildrenMayAllocate = false;
#else
inline constexpr bool kChildrenMayAllocate = true;
#endif

inline constexpr const char* kSimulated = "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe";
// A board session that an open in another process (a child) takes over.
inline constexpr const char* kBoard = "Simulate=0,DriverSetup=AutoCloseBehavior:AnyProcess";

inline ViStatus openSession(const char* resource, const char* options, ViSession* vi) {
    return vuDavuv3710_InitWithOptions(const_cast<ViRsrc>(resource), VI_FALSE, VI_FALSE, options,
                                       vi);
}

// Reads the session's sample rate.
inline ViStatus readRate(ViSession vi) {
    ViReal64 rate = 0.0;
    return vuDavuv3710_GetAttributeViReal64(vi, "", VUSCOPE_ATTR_HORZ_SAMPLE_RATE, &rate);
}

}  // namespace forksessions
