// Status codes of the numeric kernels (namespace measMath): 0 on success,
// else a negative analysis code. Counts and codes are signed 64-bit.
#pragma once

namespace measMath {

static_assert(sizeof(long) == 8, "the kernels' counts are signed 64-bit");

enum KernelStatus : long {
    kSuccess = 0,
    kAllocationFailed = -20001,      // a scratch array could not be allocated
    kCountNotPositive = -20003,      // a count is zero or negative
    kNotPowerOfTwo = -20009,         // the count is not a power of two
    kIntervalNotPositive = -20016,   // the sampling interval is zero or negative
    kAboveNyquist = -20020,          // a frequency lies above half the sampling rate
    kOrderBelowOne = -20021,         // filter order or number of taps below 1
    kInvalidFrequencies = -20023,    // cut-offs or sampling rate invalid
    kRippleNotPositive = -20024,     // pass-band ripple zero or negative
    kEvenTaps = -20033,              // high-pass or band-stop FIR with an even tap count
    kEqualAbscissae = -20049,        // two interpolation abscissae are equal
    kInvalidFilterType = -20061,     // filter type not one of 0 to 3
    kCascadeMismatch = -20066,       // a cascade record does not fit its order
};

// Filter type codes shared by the FIR and IIR kernels.
enum FilterType : long {
    lowPass = 0,
    highPass = 1,
    bandPass = 2,
    bandStop = 3,
};

// pi as the kernels use it.
inline constexpr double kPi = 3.141592653589793;

}  // namespace measMath
