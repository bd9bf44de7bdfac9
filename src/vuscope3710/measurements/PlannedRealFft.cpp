/*
 * Finds the plan for a size, borrows a scratch area from it, transforms x in place and gives the
 * area back; failures are reported before x is touched.
 */
#include "PlannedRealFft.h"

#include "FftPlan.h"

namespace measMath::fft {

bool plannedRealFft(FftKernelSet set, double* x, long m) noexcept {
    const FftPlan* plan = FftPlan::forLog2(m);
    return plan != nullptr && plannedRealFft(set, *plan, x);
}

bool plannedRealFft(FftKernelSet set, const FftPlan& plan, double* x) noexcept {
    FftPlan::Scratch* scratch = plan.borrow();
    if (scratch == nullptr) return false;
    plannedRealFft(set, plan.tables(), scratch->areas(), x);
    plan.giveBack(scratch);
    return true;
}

}  // namespace measMath::fft
