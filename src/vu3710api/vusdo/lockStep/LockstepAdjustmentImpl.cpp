#include "vusdo/lockStep/LockstepAdjustmentImpl.h"

#include <cmath>

#include "atat/translateException/translateException.h"
#include "iattr/AuthorshipInfoInterface.h"
#include "support/status/Exception.h"

namespace {

constexpr const char* kSource = "vusdo/lockStep/LockstepAdjustmentImpl";

constexpr int32_t kAbsoluteSampleClockOffset =
    1150374;  // VUSCOPE_ATTR_ABSOLUTE_SAMPLE_CLOCK_OFFSET
constexpr int32_t kCoarseTimebaseStep = 12380;
constexpr int32_t kCurrentCoarseCount = 10706;
constexpr int32_t kLockstepAdjustTimeoutMs = 1000;
// The period within which a fine adjustment moves the sample clock's phase:
// one sample-clock period, which is also one coarse step of the trigger clock.
constexpr double kFineAdjustmentPeriodSeconds = 1e-9;

// value as int32 after rounding half away from zero; outside int32 (or not a
// number) raises -52005.
int32_t roundedCount(double value, uint32_t line) {
    const double rounded = std::round(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
        vuerr::throwError(vuerr::kInvalidParameter,
                          vuerr::ErrorContext{kSource, line, vuerr::libraryComponentName(),
                                              "vuapalerr_invalidParameter"});
    }
    return static_cast<int32_t>(rounded);
}

template <typename Operation>
void run(vuerr::Status* status, Operation&& operation) {
    if (status == nullptr || status->code < 0) return;
    try {
        operation();
    } catch (...) {
        atat::translateException(status);
    }
}

}  // namespace

void LockstepAdjustmentImpl::adjustLockstepCoarse(uint32_t, int32_t amount, vuerr::Status* status) {
    // The generator's pulse count carries the amount's two's-complement bits.
    run(status, [&] {
        hardware_->resetLockstepGenerator(static_cast<uint32_t>(amount), kLockstepAdjustTimeoutMs);
    });
}

void LockstepAdjustmentImpl::reservedAdjustment(vuerr::Status*, double, double) {}

void LockstepAdjustmentImpl::adjustSampleClockTimebase(vuerr::Status* status, double value,
                                                       double) {
    run(status, [&] {
        auto& offset = registry_->find(kAbsoluteSampleClockOffset, "");
        const auto* authorship = dynamic_cast<const iattr::AuthorshipInfoInterface*>(&offset);
        if (authorship != nullptr && authorship->isSetByUser()) return;
        const double applied = hardware_->adjustTimebase(false, value);
        // The phase stays within one period: when the phase already held and
        // value together leave it, the phase moves by whole periods less (or
        // more) than asked, and so does the trigger clock, which ticks on the
        // sample clock. The trigger clock's coarse steps make those periods
        // up, so that the move asked arrives in full.
        const double periods = std::round((value - applied) / kFineAdjustmentPeriodSeconds);
        if (periods != 0.0) {
            const int32_t steps = roundedCount(periods, __LINE__);
            hardware_->resetLockstepGenerator(static_cast<uint32_t>(steps),
                                              kLockstepAdjustTimeoutMs);
        }
    });
}

void LockstepAdjustmentImpl::adjustSampleClockTimebaseCoarse(vuerr::Status* status, double value) {
    run(status, [&] {
        const double step =
            registry_->getPublicAPIAttribute<double>(kCoarseTimebaseStep, "").getValue();
        const double current =
            registry_->getPublicAPIAttribute<double>(kCurrentCoarseCount, "").getValue();
        const double quotient = value / step;
        if (!std::isfinite(quotient)) return;
        const int32_t count = roundedCount(quotient, __LINE__);
        if (count == 0 || count == roundedCount(std::trunc(current), __LINE__)) return;
        // The hardware takes the count's two's-complement bits as its steps.
        hardware_->adjustCoarseTimebase(static_cast<uint32_t>(count));
    });
}
