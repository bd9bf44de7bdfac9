#include "PlannedRealFft.h"

#include "FftPlan.h"

namespace measMath::fft {

bool plannedRealFft(FftKernelSet set, double* x, long m) noexcept {
    const FftPlan* plan = FftPlan::forLog2(m);
    if (plan == nullptr) return false;
    FftPlan::Scratch* scratch = plan->borrow();
    if (scratch == nullptr) return false;
    plannedRealFft(set, plan->tables(), scratch->areas(), x);
    plan->giveBack(scratch);
    return true;
}

}  // namespace measMath::fft
