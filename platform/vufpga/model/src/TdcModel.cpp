/*
 * Measures the time from a pulse to a trigger edge as a number of coarse periods and a fine count.
 * A start arms a poll countdown; the kBusy read that ends it calls latch(), which computes the
 * word that kMeasurement then returns. Times are whole femtoseconds, while fineCount() works in
 * seconds.
 */
#include "vufpgamodel/TdcModel.h"

#include <algorithm>
#include <cmath>

#include "vufpgamodel/BoardTiming.h"
#include "vufpgamodel/CalibrationPolynomial.h"
#include "vufpgamodel/WorldTime.h"

namespace vufpgamodel {

namespace {

enum TdcRegister : uint64_t {
    kMeasurement = 0,
    kEnable = 1,
    kConfigByte = 2,
    kConfigFlag = 3,
    kStart = 5,
    kBusy = 6,
    kConfigWord = 7,
    kReset = 8,
    kResetDone = 9,
};

// C++ division cuts toward zero: -7 / 2 gives -3, and the correction makes it -4. ceilDiv(7, 2)
// negates that to 4.
int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t ceilDiv(int64_t a, int64_t b) {
    return -floorDiv(-a, b);
}

}  // namespace

void TdcModel::connect(std::shared_ptr<const BoardTiming> timing) {
    timing_ = std::move(timing);
}

int64_t TdcModel::nextEdge(int64_t at) const {
    if (timing_) return timing_->nextTriggerEdge(at);
    return BoardTiming{}.nextTriggerEdge(at);
}

uint64_t TdcModel::fineCount(double seconds) const {
    const double last = static_cast<double>(kLargestFineCount) * kFineClockPeriodSeconds;
    // Runs the calibration backwards: x is the time at which the polynomial gives seconds,
    // searched only within the range of the fine counter.
    const double x = solvePolynomial(calibration, seconds, 0.0, last);
    // The nearer of the counts on either side of the solution.
    const auto below = std::min<uint64_t>(
        static_cast<uint64_t>(std::floor(x / kFineClockPeriodSeconds)), kLargestFineCount);
    const uint64_t above = std::min(below + 1, kLargestFineCount);
    const auto distance = [&](uint64_t count) {
        return std::fabs(
            evaluatePolynomial(calibration, static_cast<double>(count) * kFineClockPeriodSeconds) -
            seconds);
    };
    return distance(above) < distance(below) ? above : below;
}

uint64_t TdcModel::read(uint64_t offset) {
    switch (offset) {
        case kMeasurement:
            if (rawMeasurement) return *rawMeasurement;
            return forceInvalid ? measurement_ & ~uint64_t{1} : measurement_;
        case kEnable: return enabled_ ? 1 : 0;
        case kConfigByte: return configByte_;
        case kConfigFlag: return configFlag_;
        case kBusy: {
            const bool wasDone = busy_.done();
            // latch() runs only on the poll that turns busy to done; without wasDone, later reads
            // would measure again, perhaps against a newer pulse.
            if (busy_.poll() && !wasDone) latch();
            return busy_.done() ? 0 : 1;
        }
        case kResetDone: return resetDone_.poll() ? 1 : 0;
        default: return 0;  // write-only registers read 0
    }
}

void TdcModel::write(uint64_t offset, uint64_t value) {
    switch (offset) {
        case kEnable: enabled_ = (value & 1) != 0; break;
        case kConfigByte: configByte_ = value & 0xFF; break;
        case kConfigFlag: configFlag_ = value & 1; break;
        case kConfigWord: configWord_ = value & 0xFFFF; break;
        case kStart:
            if ((value & 1) != 0 && enabled_) {
                // Clears the valid bit, so a read before the end of the new measurement does not
                // return the old result.
                measurement_ = 0;
                busy_.arm(busyPolls);
                ++starts_;
            }
            break;
        case kReset:
            if ((value & 1) != 0) {
                measurement_ = 0;
                busy_.finish();
                resetDone_.arm(resetDonePolls);
                ++resets_;
            }
            break;
        default: break;
    }
}

void TdcModel::latch() {
    std::optional<int64_t> pulse = injected_;
    if (const std::optional<int64_t> world = WorldTime::instance().lastPulse()) {
        pulse = pulse ? std::max(*pulse, *world) : *world;
    }
    if (!pulse) return;  // nothing to measure: stays invalid
    // The search starts kSynchroniserPeriods after the pulse, and the same number is taken off the
    // count below. With an interval of 5.25 periods and a kSynchroniserPeriods of 2, periods is 6,
    // the remainder 0.75 of a period and coarse 4.
    const int64_t interval =
        nextEdge(*pulse + static_cast<int64_t>(kSynchroniserPeriods) * kCoarsePeriod) - *pulse;
    const int64_t periods = ceilDiv(interval, kCoarsePeriod);
    const int64_t remainder = periods * kCoarsePeriod - interval;
    const uint64_t coarse = static_cast<uint64_t>(periods) - kSynchroniserPeriods;
    const uint64_t fine = fineCount(static_cast<double>(remainder) * 1e-15);
    // Bit 0 marks the result valid, bits 1 to 32 hold the coarse count, and the fine count starts
    // at bit 33.
    measurement_ = 1 | (coarse & 0xFFFFFFFF) << 1 | fine << 33;
}

}  // namespace vufpgamodel
