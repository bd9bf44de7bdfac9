// The chips on the board's serial link behind the CPLD's device select, each
// reached through its FPGA window: the AD5623 phase DAC (508, device 2), the
// AD5541 offset DACs (505 instances 0 and 1, devices 5 and 6) and calibration
// DAC (506, device 7), the 74HC595 level translators of both channels (509,
// devices 3 and 4) and the front-end chips (507 instances 0 and 1, devices 8
// and 9). A chip takes a word only while the CPLD selects it; a word that
// arrives under another select reaches no chip and is counted as misrouted.
// The words a chip received and the misrouted words are kept while recording
// is on (see Recording).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "vufpgamodel/Block.h"
#include "vufpgamodel/Recording.h"

namespace vufpgamodel {

class BusEngine;
class CpldModel;
struct DiscoveryTable;

// A chip of the serial link: the words it received, in order, while
// recording.
class SpiChip {
  public:
    virtual ~SpiChip() = default;
    void receive(uint32_t word) {
        if (recording_) words_.push_back(word);
        take(word);
    }
    const std::vector<uint32_t>& words() const { return words_; }
    void setRecording(bool on) { recording_ = on; }
    // The word the chip answers a read of its window with.
    virtual uint32_t readBack() const { return 0; }

  protected:
    virtual void take(uint32_t word) = 0;

  private:
    std::vector<uint32_t> words_;
    bool recording_ = Recording::on();
};

// AD5623: 24-bit command words (command bits 19-21, address 16-18, code
// 4-15, DAC select or reference bits 0-1).
class PhaseDacModel : public SpiChip {
  public:
    uint16_t code(unsigned dac) const { return dac < 2 ? codes_[dac] : 0; }
    bool powered(unsigned dac) const { return dac < 2 && powered_[dac]; }
    // Whether the DAC's code was written since the chip's last reset.
    bool updated(unsigned dac) const { return dac < 2 && updated_[dac]; }
    bool internalReference() const { return reference_; }
    uint64_t resets() const { return resets_; }
    // Words with a command this model does not know.
    uint64_t unknownCommands() const { return unknown_; }

  protected:
    void take(uint32_t word) override;

  private:
    std::array<uint16_t, 2> codes_{};
    std::array<bool, 2> powered_{};
    std::array<bool, 2> updated_{};
    bool reference_ = false;
    uint64_t resets_ = 0;
    uint64_t unknown_ = 0;
};

// AD5541: a 16-bit input code.
class Ad5541Model : public SpiChip {
  public:
    uint16_t code() const { return code_; }

  protected:
    void take(uint32_t word) override { code_ = static_cast<uint16_t>(word); }

  private:
    uint16_t code_ = 0;
};

// 74HC595: the byte shifted in drives its outputs.
class LevelTranslatorModel : public SpiChip {
  public:
    uint8_t byte() const { return byte_; }

  protected:
    void take(uint32_t word) override { byte_ = static_cast<uint8_t>(word); }

  private:
    uint8_t byte_ = 0;
};

// The analog front-end chip: a 24-bit control word. Its overload-reset bit
// (4) set and then cleared clears the channel's latched 1 Mohm overload,
// which the CPLD holds beside the 50 ohm one (the board status reads both).
class FrontEndChipModel : public SpiChip {
  public:
    static constexpr uint32_t kOverloadReset = 0x10;

    // The CPLD holding the channel's latches; a chip bound to none keeps its
    // own (a chip tested on its own).
    void bind(CpldModel* cpld, unsigned channel) {
        cpld_ = cpld;
        channel_ = channel;
    }
    uint32_t controlWord() const { return word_; }
    uint32_t readBack() const override { return word_; }
    void latchOverload();
    bool overloadLatched() const;
    uint64_t overloadResets() const { return resets_; }

  protected:
    void take(uint32_t word) override;

  private:
    uint32_t word_ = 0;
    CpldModel* cpld_ = nullptr;
    unsigned channel_ = 0;
    bool overload_ = false;
    uint64_t resets_ = 0;
};

class FrontEndChips {
  public:
    struct Misrouted {
        uint64_t space;
        uint64_t instance;
        uint8_t selected;  // the device the CPLD selected
        uint32_t word;
    };

    // Attaches every chip at the base of its window in the discovery table
    // the bus serves; chips whose window the table lacks stay unattached.
    void attach(BusEngine& bus, CpldModel& cpld);

    PhaseDacModel& phaseDac() { return phaseDac_; }
    Ad5541Model& offsetDac(unsigned channel) { return offsetDacs_.at(channel); }
    Ad5541Model& calibrationDac() { return calibrationDac_; }
    LevelTranslatorModel& levelTranslator(unsigned channel) {
        return levelTranslators_.at(channel);
    }
    FrontEndChipModel& frontEnd(unsigned channel) { return frontEnds_.at(channel); }
    // The misrouted words (kept while recording) and their count (always).
    const std::vector<Misrouted>& misrouted() const { return misrouted_; }
    uint64_t misroutedCount() const { return misroutedCount_; }
    // Turns the records of every chip and of the misrouted words on or off.
    void setRecording(bool on);

  private:
    class Window;

    PhaseDacModel phaseDac_;
    std::array<Ad5541Model, 2> offsetDacs_;
    Ad5541Model calibrationDac_;
    std::array<LevelTranslatorModel, 2> levelTranslators_;
    std::array<FrontEndChipModel, 2> frontEnds_;
    std::vector<Misrouted> misrouted_;
    uint64_t misroutedCount_ = 0;
    bool recording_ = Recording::on();
};

}  // namespace vufpgamodel
