#include "FftKernelChoice.h"

namespace measMath::fft {

bool runsKernelSet(FftKernelSet set) noexcept {
    switch (set) {
        case FftKernelSet::avx512:
            return __builtin_cpu_supports("avx512f");
        case FftKernelSet::avx2:
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
        case FftKernelSet::baseline:
            break;
    }
    return true;
}

namespace {

FftKernelSet chooseKernelSet() noexcept {
    // Run as the library loads: the processor's features may not be known
    // to the checks yet.
    __builtin_cpu_init();
    return runsKernelSet(FftKernelSet::avx512) ? FftKernelSet::avx512
           : runsKernelSet(FftKernelSet::avx2) ? FftKernelSet::avx2
                                               : FftKernelSet::baseline;
}

// Chosen as the library loads: a child forked while another thread chose it
// at a first measurement would wait for ever at its own.
const FftKernelSet chosenKernelSet = chooseKernelSet();

}  // namespace

FftKernelSet bestKernelSet() noexcept {
    return chosenKernelSet;
}

void plannedRealFft(FftKernelSet set, const FftTables& t, const FftScratch& s, double* x) noexcept {
    switch (set) {
        case FftKernelSet::avx512:
            avx512::plannedRealFft(t, s, x);
            return;
        case FftKernelSet::avx2:
            avx2::plannedRealFft(t, s, x);
            return;
        case FftKernelSet::baseline:
            break;
    }
    baseline::plannedRealFft(t, s, x);
}

}  // namespace measMath::fft
