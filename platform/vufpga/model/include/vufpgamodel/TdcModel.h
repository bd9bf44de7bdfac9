// 703: the time-to-digital converter. It measures the interval from the last
// synchronisation pulse (the world's, see WorldTime, or one injected) to the
// first edge of the board's trigger clock (BoardTiming) that its 10-period
// input synchroniser lets through, in 10 ns coarse periods and the fine count
// that the board's TDC calibration gives the rest. Times are world times.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "vufpgamodel/Block.h"
#include "vufpgamodel/PollCountdown.h"

namespace vufpgamodel {

class BoardTiming;

// Registers: 0 measurement (bit 0 valid, bits 1-32 the coarse count less the
// synchroniser's 10 periods, bits 33-48 the fine count), 1 enable, 2 a
// configuration byte, 3 a configuration flag, 4 an auxiliary strobe, 5 start
// (strobe), 6 busy, 7 a configuration word, 8 reset (strobe), 9 reset done.
// A start of the enabled block clears the measurement and keeps busy at 1 for
// busyPolls reads; the read that shows 0 latches the measurement. A reset
// clears the measurement and raises reset done on the resetDonePolls-th read.
class TdcModel : public iBlock {
  public:
    static constexpr int64_t kCoarsePeriod = 10000000;  // 10 ns
    static constexpr uint64_t kSynchroniserPeriods = 10;
    // The fine count's clock, as the device converts the count.
    static constexpr double kFineClockPeriodSeconds = 4e-9;
    static constexpr uint64_t kLargestFineCount = 0xFFFF;

    uint64_t read(uint64_t offset) override;
    void write(uint64_t offset, uint64_t value) override;

    // The board's clocks the interval ends at; none: a trigger clock of
    // 100 ns period with an edge at world time 0.
    void connect(std::shared_ptr<const BoardTiming> timing);
    // A pulse at that world time that reaches only this TDC; the later of it
    // and the world's last pulse is measured.
    void injectPulse(int64_t at) { injected_ = at; }
    // The next trigger-clock edge at or after the world time at.
    int64_t nextEdge(int64_t at) const;
    // The fine count whose calibrated time is nearest the seconds given.
    uint64_t fineCount(double seconds) const;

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
    // The board's TDC calibration: the seconds of a fine count as the
    // polynomial at count x 4 ns (the one the device's calibration holds),
    // monotonic over the counts. The default: 10 ps per count.
    std::vector<double> calibration{0.0, 0.0025};

  private:
    void latch();

    std::shared_ptr<const BoardTiming> timing_;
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
