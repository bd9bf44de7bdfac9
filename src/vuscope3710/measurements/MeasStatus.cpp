/*
 * Translates a numeric kernel's status into the library's own code by a linear search of a
 * constant table, in which the first match wins.
 */
#include "MeasStatus.h"

#include "KernelStatus.h"

namespace measLibStatus {
namespace {

struct KernelMapping {
    long kernel;
    Code library;
};

// kAboveNyquist and kInvalidFrequencies share one library code, so a library code does not always
// lead back to a single kernel code. A kernel code without a row here comes out as kKernelOther.
constexpr KernelMapping kKernelMappings[] = {
    {measMath::kSuccess, kSuccess},
    {measMath::kAllocationFailed, kOutOfMemory},
    {measMath::kCountNotPositive, kNoSamples},
    {measMath::kNotPowerOfTwo, kKernelLengthNotPowerOfTwo},
    {measMath::kIntervalNotPositive, kIncrementNotPositive},
    {measMath::kAboveNyquist, kKernelFrequencyInvalid},
    {measMath::kInvalidFrequencies, kKernelFrequencyInvalid},
    {measMath::kOrderBelowOne, kKernelOrderInvalid},
    {measMath::kRippleNotPositive, kKernelRippleInvalid},
    {measMath::kEvenTaps, kKernelTapsInvalid},
    {measMath::kInvalidFilterType, kKernelFilterTypeInvalid},
    {measMath::kCascadeMismatch, kKernelCascadeInvalid},
};

}  // namespace

int32_t mapKernelStatus(long kernelStatus) noexcept {
    for (const KernelMapping& m : kKernelMappings) {
        if (m.kernel == kernelStatus) return m.library;
    }
    return kKernelOther;
}

}  // namespace measLibStatus
