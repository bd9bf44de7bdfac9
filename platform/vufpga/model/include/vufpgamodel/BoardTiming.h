// The board's sample clock and the trigger clock derived from it, in world
// time (femtoseconds, see WorldTime): where each starts, and how the Lockstep
// generator's coarse moves (701), the phase DAC's channel A and the clock
// chip's dynamic-delay steps (0x142) move them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vufpgamodel {

class ClockChipModel;
class LockstepGeneratorModel;
class PhaseDacModel;

class BoardTiming {
  public:
    // The sample clock's period, also the unit of a Lockstep coarse move.
    static constexpr int64_t kSampleClockPeriod = 1000000;  // 1 ns
    static constexpr int64_t kDynamicDelayStep = 500000;    // 0.5 ns
    // The widest phase the phase DAC reaches either way.
    static constexpr double kPhaseDacRangeSeconds = 50e-9;

    // The blocks that move the clocks; any may be null (it moves nothing).
    void connect(std::shared_ptr<const LockstepGeneratorModel> lockstep);
    void connect(std::shared_ptr<const PhaseDacModel> phaseDac,
                 std::shared_ptr<const ClockChipModel> clockChip);

    // Knobs. The trigger clock's first edge and the sample clock's phase with
    // nothing moved (the phase DAC not written since its reset, no Lockstep
    // move, no dynamic-delay step); the trigger clock's period; the phase
    // calibration: the phase DAC's code at a phase in seconds (the polynomial
    // the device's calibration holds for this board), monotonic.
    int64_t triggerClockStart = 0;
    int64_t sampleClockStart = 0;
    int64_t triggerPeriod = 100000000;  // 100 ns
    std::vector<double> phaseCalibration{2048.0, 2e12};

    // The trigger clock's shift by the Lockstep generator's coarse moves.
    int64_t lockstepShift() const;
    // The sample clock's shift by the phase DAC: the phase whose calibrated
    // code the DAC's channel A holds; 0 until a code is written.
    int64_t phaseDacShift() const;
    // The sample clock's delay by the dynamic-delay steps, their count taken
    // as a signed 16-bit number (65534 steps: -1 ns).
    int64_t dynamicDelayShift() const;
    // Phase DAC and dynamic delay: the sample clock's move, which the
    // trigger clock follows.
    int64_t sampleClockShift() const { return phaseDacShift() + dynamicDelayShift(); }
    // The sample clock's phase, in [0, kSampleClockPeriod).
    int64_t sampleClockPhase() const;
    // The first trigger-clock edge at or after the world time at.
    int64_t nextTriggerEdge(int64_t at) const;

  private:
    std::shared_ptr<const LockstepGeneratorModel> lockstep_;
    std::shared_ptr<const PhaseDacModel> phaseDac_;
    std::shared_ptr<const ClockChipModel> clockChip_;
};

}  // namespace vufpgamodel
