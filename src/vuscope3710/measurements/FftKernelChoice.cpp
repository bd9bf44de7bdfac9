#include "FftKernelChoice.h"

namespace measMath::fft {

FftKernelSet bestKernelSet() noexcept {
    static const FftKernelSet best = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")
                                         ? FftKernelSet::avx2
                                         : FftKernelSet::baseline;
    return best;
}

void plannedRealFft(FftKernelSet set, const FftTables& t, const FftScratch& s, double* x) noexcept {
    if (set == FftKernelSet::avx2) {
        avx2::plannedRealFft(t, s, x);
    } else {
        baseline::plannedRealFft(t, s, x);
    }
}

}  // namespace measMath::fft
