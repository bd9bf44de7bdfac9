/*
 * Works out where the board's clock edges lie, in femtoseconds, by adding the shifts that the
 * lockstep generator, phase DAC and clock chip are set to. The models are read at each query, so a
 * changed setting shows at once, and one not connected adds 0.
 */
#include "vufpgamodel/BoardTiming.h"

#include <algorithm>
#include <cmath>

#include "vufpgamodel/CalibrationPolynomial.h"
#include "vufpgamodel/ClockChipModel.h"
#include "vufpgamodel/FrontEndChips.h"
#include "vufpgamodel/SyncBlocks.h"

namespace vufpgamodel {

namespace {

// Remainder in 0 to b - 1 for positive b, also for negative a: -3 and 10 give 7, where % gives -3.
int64_t floorMod(int64_t a, int64_t b) {
    const int64_t r = a % b;
    return r < 0 ? r + b : r;
}

}  // namespace

void BoardTiming::connect(std::shared_ptr<const LockstepGeneratorModel> lockstep) {
    lockstep_ = std::move(lockstep);
}

void BoardTiming::connect(std::shared_ptr<const PhaseDacModel> phaseDac,
                          std::shared_ptr<const ClockChipModel> clockChip) {
    phaseDac_ = std::move(phaseDac);
    clockChip_ = std::move(clockChip);
}

int64_t BoardTiming::lockstepShift() const {
    return lockstep_ ? lockstep_->phase() * kSampleClockPeriod : 0;
}

int64_t BoardTiming::phaseDacShift() const {
    if (!phaseDac_ || !phaseDac_->updated(0)) return 0;
    // Searches the allowed range of seconds for the shift matching the DAC's code; until the DAC
    // is updated, the shift is 0.
    const double seconds = solvePolynomial(phaseCalibration, phaseDac_->code(0),
                                           -kPhaseDacRangeSeconds, kPhaseDacRangeSeconds);
    return static_cast<int64_t>(std::llround(seconds * 1e15));
}

int64_t BoardTiming::dynamicDelayShift() const {
    if (!clockChip_) return 0;
    // The low 16 bits are read as signed, so 0xFFFF means one step back.
    const auto steps = static_cast<int16_t>(static_cast<uint16_t>(clockChip_->dynamicDelaySteps()));
    return steps * kDynamicDelayStep;
}

int64_t BoardTiming::sampleClockPhase() const {
    return floorMod(sampleClockStart + sampleClockShift(), kSampleClockPeriod);
}

int64_t BoardTiming::nextTriggerEdge(int64_t at) const {
    // At least 1, so the remainder never divides by zero.
    const int64_t period = std::max<int64_t>(triggerPeriod, 1);
    const int64_t edge = triggerClockStart + lockstepShift() + sampleClockShift();
    // The edge at or after at: edge + ceil((at - edge) / period) periods.
    const int64_t behind = floorMod(edge - at, period);
    return at + behind;
}

}  // namespace vufpgamodel
