// 703: the time-to-digital converter. It measures the interval from the last
// synchronisation pulse (of the sync pulse generator or injected) to the
// first trigger-clock edge its 10-period input synchroniser lets through, in
// 10 ns coarse periods and fine steps. Model time is in picoseconds.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "vufpgamodel/Block.h"
#include "vufpgamodel/PollCountdown.h"

namespace vufpgamodel {

class LockstepGeneratorModel;
class SyncPulseGeneratorModel;

// Registers: 0 measurement (bit 0 valid, bits 1-32 the coarse count less the
// synchroniser's 10 periods, bits 33-48 the fine count), 1 enable, 2 a
// configuration byte, 3 a configuration flag, 4 an auxiliary strobe, 5 start
// (strobe), 6 busy, 7 a configuration word, 8 reset (strobe), 9 reset done.
// A start of the enabled block clears the measurement and keeps busy at 1 for
// busyPolls reads; the read that shows 0 latches the measurement. A reset
// clears the measurement and raises reset done on the resetDonePolls-th read.
class TdcModel : public iBlock {
  public:
    static constexpr int64_t kCoarsePeriodPs = 10000;
    static constexpr uint64_t kSynchroniserPeriods = 10;

    uint64_t read(uint64_t offset) override;
    void write(uint64_t offset, uint64_t value) override;

    // The blocks the interval comes from: the pulse generator's last pulse
    // and the Lockstep generator's phase (coarse periods) of the trigger
    // clock. Either may be null.
    void connect(std::shared_ptr<const SyncPulseGeneratorModel> pulses,
                 std::shared_ptr<const LockstepGeneratorModel> lockstep);
    // A pulse at that time from outside the board's own generator.
    void injectPulse(int64_t picoseconds) { injected_ = picoseconds; }
    // The next trigger-clock edge at or after picoseconds.
    int64_t nextEdge(int64_t picoseconds) const;

    bool enabled() const { return enabled_; }
    uint64_t configWord() const { return configWord_; }
    uint64_t starts() const { return starts_; }
    uint64_t resets() const { return resets_; }

    // Knobs: polls until busy clears and until reset done rises (-1 never),
    // a measurement reported invalid whatever was latched, a raw measurement
    // word read instead of the latched one.
    int64_t busyPolls = 0;
    int64_t resetDonePolls = 0;
    bool forceInvalid = false;
    std::optional<uint64_t> rawMeasurement;
    // The trigger clock's period and the fine count's step.
    int64_t triggerPeriodPs = 100000;
    int64_t fineStepPs = 10;

  private:
    void latch();

    std::shared_ptr<const SyncPulseGeneratorModel> pulses_;
    std::shared_ptr<const LockstepGeneratorModel> lockstep_;
    std::optional<int64_t> injected_;
    PollCountdown busy_;
    PollCountdown resetDone_;
    uint64_t measurement_ = 0;
    bool enabled_ = false;
    uint64_t configByte_ = 0;
    uint64_t configFlag_ = 0;
    uint64_t configWord_ = 0;
    uint64_t starts_ = 0;
    uint64_t resets_ = 0;
};

}  // namespace vufpgamodel
