// Overlap-add of real FFT blocks: the transform part of the long filters'
// convolution, on a record whose samples the caller may mask and scale.
#pragma once

#include "KernelStatus.h"
#include "ScratchArray.h"

namespace measMath {

// The time of a block convolution of these lengths (both above 0) in steps
// of the direct sum, one multiply-add of a sample and a tap.
double blockConvolutionCost(long nx, long nh) noexcept;

// The power of two by which the taps h (nh finite values) are divided
// before their transform (transformExponent of the largest |h|).
int tapExponent(const double* h, long nh) noexcept;

// A filter's spectrum for transforms of 2^log2 points and one working block:
// the block's first inputs() values (the rest 0), filtered, give the
// convolution of those inputs with the taps times 2^-tapScale at points()
// outputs, the first at the first input.
class BlockFilter {
  public:
    // log2 as blockLog2 or smallestBlockLog2 give it for these taps.
    BlockFilter(const double* h, long nh, long log2, int tapScale) noexcept;
    BlockFilter(const BlockFilter&) = delete;
    BlockFilter& operator=(const BlockFilter&) = delete;

    // The block size of least total cost for these lengths.
    static long blockLog2(long nx, long nh) noexcept;
    // The smallest block size these taps fit in (twice their length or more).
    static long smallestBlockLog2(long nh) noexcept;
    // The time of filter() in steps of the direct sum.
    static double blockCost(long log2) noexcept;

    // False when the spectrum or the block could not be allocated.
    bool ok() const noexcept { return spectrum_.ok() && block_.ok(); }
    long points() const noexcept { return 1L << log2_; }
    long inputs() const noexcept { return points() - taps_ + 1; }
    double* block() const noexcept { return block_.get(); }
    // block := its circular convolution with the scaled taps.
    void filter() noexcept;

  private:
    long log2_;
    long taps_;
    ScratchArray spectrum_;
    ScratchArray block_;
};

// The spectrum of the n = 2^log2 values of v, in place, packed as realFFT
// packs it and divided by n: what filterBySpectrum takes.
void makeFilterSpectrum(double* v, long n, long log2) noexcept;

// block := the circular convolution of its n = 2^log2 values with those
// whose spectrum makeFilterSpectrum made.
void filterBySpectrum(double* block, const double* spectrum, long n, long log2) noexcept;

// Full linear convolution into nx+nh-1 values of y (which overlaps neither
// input) of the samples of x with |x| < limit (the others, NaN among them,
// taken as 0) times 2^-recordExponent and the taps h (nh finite values)
// times 2^-tapScale: y is left in units of 2^(recordExponent + tapScale),
// the blocks added before any output is scaled back. The input is cut into
// blocks that, with the filter's length, fill one transform (BlockFilter of
// blockLog2). kAllocationFailed without the working areas.
long blockConvolveScaled(const double* x, long nx, double limit, int recordExponent,
                         const double* h, long nh, int tapScale, double* y) noexcept;

// The same of the finite samples, unscaled, and y scaled back to the outputs
// themselves.
long blockConvolve(const double* x, long nx, const double* h, long nh, double* y) noexcept;

}  // namespace measMath
