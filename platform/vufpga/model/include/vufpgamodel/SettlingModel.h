// The board FPGA's settling block (address space 512): 32-bit registers 0 to
// 33. A write to register 6 starts a settling timer (logged with its tick
// count); an acknowledged write to register 3 waits for the end of settling
// and is answered, unless settling is set never to end (the tick counts are
// kept while recording is on, see Recording). Registers 16 to 20
// and 32, 33 (the settling parameters and channel configurations) read back
// what was written; the others read 0.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vufpgamodel/Block.h"
#include "vufpgamodel/Recording.h"

namespace vufpgamodel {

class SettlingModel : public iBlock {
  public:
    static constexpr uint64_t kRegisters = 34;
    static constexpr uint64_t kWait = 3;
    static constexpr uint64_t kTimerStart = 6;

    uint64_t read(uint64_t offset) override;
    void write(uint64_t offset, uint64_t value) override;
    bool acknowledges(uint64_t offset) override;

    // Tick counts of the timers started, in order, while recording.
    const std::vector<uint32_t>& timerStarts() const { return timerStarts_; }
    void setRecording(bool on) { recording_ = on; }
    // Settling waits asked for (answered or not).
    uint64_t waits() const { return waits_; }
    // When set, no wait is ever answered.
    void setNeverSettles(bool never) { neverSettles_ = never; }
    // The value a register holds (what a read returns) and its write count.
    uint32_t registerValue(uint64_t offset) const {
        return offset < kRegisters ? values_[offset] : 0;
    }
    uint64_t writeCount(uint64_t offset) const {
        return offset < kRegisters ? writes_[offset] : 0;
    }
    // A value the FPGA holds in a read-back register, as after some other
    // writer.
    void setRegister(uint64_t offset, uint32_t value);

  private:
    std::array<uint32_t, kRegisters> values_{};
    std::array<uint64_t, kRegisters> writes_{};
    std::vector<uint32_t> timerStarts_;
    uint64_t waits_ = 0;
    bool neverSettles_ = false;
    bool recording_ = Recording::on();
};

}  // namespace vufpgamodel
