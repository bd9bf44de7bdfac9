// The board's LMK04828 clock synthesizer behind the FPGA's clock-chip address
// space: one 32-bit word per 8-bit chip register (words 0x000 to 0x188). It
// holds the chip's power-on values, ignores writes of its read-only
// registers, returns to power-on when register 0x000 is written with bit 7
// (RESET) and counts the dynamic-delay steps written to 0x142. It takes words
// only while its SPI device is selected.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "vufpgamodel/Block.h"

namespace vufpgamodel {

class ClockChipModel : public iBlock {
  public:
    static constexpr uint64_t kWords = 0x189;

    ClockChipModel() { powerOn(); }

    uint64_t read(uint64_t offset) override;
    void write(uint64_t offset, uint64_t value) override;

    // Every register at its power-on value.
    void powerOn();
    static bool isReadOnly(uint64_t word);
    // The chip's value of a register (not through the SPI selection).
    uint8_t registerValue(uint64_t word) const { return word < kWords ? words_[word] : 0; }
    void setRegister(uint64_t word, uint8_t value) {
        if (word < kWords) words_[word] = value;
    }
    uint64_t dynamicDelaySteps() const { return steps_; }
    uint64_t resets() const { return resets_; }
    // Whether the SPI link reaches the chip; unset: always. While it is not
    // selected, writes are lost and reads answer 0.
    void setSelected(std::function<bool()> selected) { selected_ = std::move(selected); }
    // Called at each reset (the PLLs fed by the chip start locking anew).
    void setResetListener(std::function<void()> listener) { resetListener_ = std::move(listener); }

  private:
    bool selected() const { return !selected_ || selected_(); }

    std::array<uint8_t, kWords> words_{};
    uint64_t steps_ = 0;
    uint64_t resets_ = 0;
    std::function<bool()> selected_;
    std::function<void()> resetListener_;
};

}  // namespace vufpgamodel
