/*
 * Forwards a batch unchanged to the kernel build that set names. The processor's support is not
 * checked here, so the caller must pass a set it runs.
 */
#include "EquispacedKernelChoice.h"

namespace measMath::equispaced {

void evaluate(fft::FftKernelSet set, const Weights& weights, double* work, const double* y,
              const std::uint64_t* start, const double* t, long count, double* out) noexcept {
    switch (set) {
        case fft::FftKernelSet::avx512:
            avx512::evaluate(weights, work, y, start, t, count, out);
            return;
        case fft::FftKernelSet::avx2:
            avx2::evaluate(weights, work, y, start, t, count, out);
            return;
        case fft::FftKernelSet::baseline:
            break;
    }
    // Reached for baseline and for a value that matches no case.
    baseline::evaluate(weights, work, y, start, t, count, out);
}

}  // namespace measMath::equispaced
