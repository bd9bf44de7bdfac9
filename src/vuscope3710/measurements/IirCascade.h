// The cascade record of IIR sections that serves Bessel filtering: one
// allocation holding the header and the a, b and state arrays, designed once
// and run over successive blocks of samples with its state kept.
#pragma once

#include "KernelStatus.h"

namespace measMath {

struct IirChain;

struct iirCascade {
    long type;          // filter type code 0 to 3
    long order;         // filter order N >= 1
    long resetPending;  // non-zero: the next run first clears the state and this flag
    long aCount;        // denominator coefficients: p per section
    double* a;
    long bCount;        // numerator coefficients: p+1 per section
    double* b;
    long stateCount;    // state values: p per section, newest first
    double* state;
};

// A record for (N+1)/2 sections of width p (2 for low/high-pass, 4 for band
// filters) with zeroed coefficients and state; null for order <= 0, a type
// outside 0 to 3 or a failed allocation.
iirCascade* newCascade(long type, long order) noexcept;
// Fills a and b with the bilinear design of the order's prototype (poles on
// the unit circle); lowPass and highPass take their cut-off in fLow.
long designBessel(iirCascade* c, double fs, double fLow, double fHigh) noexcept;
// Filters n values of x into y (may be the same array), continuing from the
// record's state.
long cascadeFilter(const double* x, long n, iirCascade* c, double* y) noexcept;
// The sections of a designed record, for addExtremeResponse (each
// section's denominator a as feedback -a).
long cascadeChain(const iirCascade* c, IirChain& chain) noexcept;
// Releases a record of newCascade (null is ignored).
void freeCascade(iirCascade* c) noexcept;

}  // namespace measMath
