// The board's ADS54J40 converter behind its two FPGA windows: space 510
// (register 0, the 3-bit select code) and space 504 (register r of the bank,
// page and channel the code and the page registers reach). Code 0 reaches the
// analog bank (register 17 its page, registers 0-17 page-independent), code
// 4 the digital bank's page bytes (registers 4..1 = page bits 31..0) and its
// register 5, codes 6 and 7 the selected digital page of channel A or B.
// The window reaches the chip only while the CPLD routes the serial link to
// the ADC (device 0). Memory is keyed by (bank, page, channel, register) and
// starts at the chip's power-on values; a reset bit of general register 0
// restores the whole chip, bit 0 of register 0xF7 of page 0x68000000 one
// channel's digital bank.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "vufpgamodel/Block.h"

namespace vufpgamodel {

class CpldModel;

class AdcModel : public iBlock {
  public:
    static constexpr uint64_t kWindowRegisters = 0x1000;
    static constexpr uint8_t kSpiDevice = 0;

    // One access through either window, resolved to the ADC address it
    // reached (-1: a page register, digital register 5 under code 4, an
    // unknown page, or nothing reached because the link was routed elsewhere).
    struct Access {
        enum Kind { kSelect, kWrite, kRead } kind;
        uint8_t code;     // select code in force (the new one for kSelect)
        uint16_t reg;     // window register (0 for kSelect)
        uint8_t value;    // written, or read back
        int32_t address;  // ADC address
        bool routed;      // the CPLD routed the link to the ADC
    };

    // cpld: the link routing, not owned (null: always routed).
    explicit AdcModel(const CpldModel* cpld);

    // The window (504).
    uint64_t read(uint64_t offset) override;
    void write(uint64_t offset, uint64_t value) override;
    // The select register (510), to attach at its own space.
    std::shared_ptr<iBlock> selectRegister() const;

    uint8_t selectCode() const;
    uint8_t analogPage() const { return analogPage_; }
    uint32_t digitalPage() const { return digitalPage_; }
    // The chip's byte at an ADC address (regions 0-12).
    uint8_t chipRegister(uint16_t address) const;
    // Core offset 0-3 of channel 0 or 1 (its low and high register bytes).
    int16_t coreOffset(unsigned channel, unsigned core) const;
    // Since the last chip reset: both digital cores were reset, digital
    // register 5 was written, the JESD core of each channel was pulsed, and
    // the registers hold the configuration the link needs.
    bool startUpComplete() const;
    uint64_t chipResets() const { return chipResets_; }

    // Accesses through either window, logged while logging is on (see
    // Recording) or only counted.
    const std::vector<Access>& log() const { return log_; }
    void clearLog() { log_.clear(); }
    void setLogging(bool on) { logging_ = on; }
    uint64_t accessCount() const { return accessCount_; }

  private:
    struct Key {
        uint8_t bank;  // 0 analog, 1 digital
        uint32_t page;
        uint8_t channel;
        uint16_t reg;
        bool operator<(const Key& other) const {
            return std::tie(bank, page, channel, reg) <
                   std::tie(other.bank, other.page, other.channel, other.reg);
        }
    };
    class SelectRegister;

    // The key the current code and pages give a window register; false when
    // the access reaches no chip register (page registers, register 5).
    bool keyOf(uint16_t reg, Key& key) const;
    static bool keyOfAddress(uint16_t address, Key& key);
    static int32_t addressOf(const Key& key);
    uint8_t value(const Key& key) const;
    void resetChip();
    void resetDigital(uint8_t channel);
    bool routed() const;

    const CpldModel* cpld_;
    std::shared_ptr<SelectRegister> select_;
    uint8_t analogPage_ = 0;
    uint32_t digitalPage_ = 0;
    std::map<Key, uint8_t> memory_;  // written bytes; others hold power-on values
    uint8_t register5_ = 0;
    bool coreReset_[2] = {};
    bool coreLow_[2] = {};  // bit 0 of the JESD core register seen set, awaiting clear
    bool corePulsed_[2] = {};
    bool register5Written_ = false;
    uint64_t chipResets_ = 0;
    bool logging_;
    uint64_t accessCount_ = 0;
    std::vector<Access> log_;

    void record(const Access& access);
};

}  // namespace vufpgamodel
