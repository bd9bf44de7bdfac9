// Ideal (unwindowed) FIR taps for the four filter types.
#pragma once

#include "KernelStatus.h"

namespace measMath {

// Writes taps values of the ideal impulse response, symmetric about the
// centre; fHigh plays no part for lowPass and highPass.
long firCoefficients(long type, long taps, double* h, double fs, double fLow,
                     double fHigh) noexcept;

// The status firCoefficients refuses those arguments with, computing nothing
// (0: it computes them).
long firCoefficientsRefusal(long type, long taps, double fs, double fLow, double fHigh) noexcept;

}  // namespace measMath
