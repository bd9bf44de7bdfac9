/*
 * Simulates the register space of an ADC that is reached through a paged window. A select code
 * says how a window offset is decoded: as an analog register, as a part of the digital page, or as
 * a register of one digital channel. Writes to the page registers change how later accesses
 * decode, so the order of accesses matters. Stored bytes live in a sparse map, and a second, flat
 * 16-bit address serves the access log, the power-on table and the checks. Resets clear the stored
 * state and set progress flags, which the start-up check combines with the register contents.
 */
#include "vufpgamodel/AdcModel.h"

#include <iterator>

#include "vufpgamodel/CpldModel.h"
#include "vufpgamodel/Recording.h"

namespace vufpgamodel {

namespace {

constexpr uint8_t kAnalog = 0;
constexpr uint8_t kDigital = 1;
// Lies outside the byte range that an analog page write can store, so general registers cannot
// collide with paged ones.
constexpr uint32_t kGeneral = 0xFFFFFFFFu;  // page of the analog general registers
constexpr uint16_t kLastGeneralRegister = 17;
constexpr uint16_t kAnalogPageRegister = 17;
constexpr uint8_t kAnalogCode = 0;
constexpr uint8_t kDigitalPageCode = 4;
constexpr uint8_t kChannelACode = 6;
constexpr uint8_t kChannelBCode = 7;
constexpr uint16_t kDigitalRegister5 = 5;
constexpr uint32_t kJesdPage = 0x68000000u;
constexpr uint16_t kCoreResetRegister = 0xF7;
constexpr uint16_t kJesdCoreRegister = 0x000;
constexpr uint8_t kResetBits = 0x81;  // general register 0

// The index in kRegions is the top four bits of the flat address, so the order of the table is
// part of the address format. For example, 0x6001 is entry 6, digital page 0x69000000 of channel
// 0, register 0x001.
struct Region {
    uint8_t bank;
    uint32_t page;
    uint8_t channel;
};

// ADC address regions 0 to 12.
constexpr Region kRegions[] = {
    {kAnalog, kGeneral, 0},       {kAnalog, 0x80, 0},           {kAnalog, 0x0F, 0},
    {kDigital, 0x68000000u, 0},   {kDigital, 0x61000000u, 0},   {kDigital, 0x61000500u, 0},
    {kDigital, 0x69000000u, 0},   {kDigital, 0x6A000000u, 0},   {kDigital, 0x68000000u, 1},
    {kDigital, 0x61000000u, 1},   {kDigital, 0x61000500u, 1},   {kDigital, 0x69000000u, 1},
    {kDigital, 0x6A000000u, 1},
};

// The chip's power-on values that are not 0.
struct PowerOn {
    uint16_t address;
    uint8_t value;
};
constexpr PowerOn kPowerOn[] = {
    {0x205F, 0xE3}, {0x6001, 0x01}, {0x6006, 0x08}, {0x6007, 0x08}, {0x6016, 0x80},
    {0xB001, 0x01}, {0xB006, 0x08}, {0xB007, 0x08}, {0xB016, 0x80},
};

// What the JESD link needs of the registers before it can start.
struct Needed {
    // A register passes when its masked bits equal value. With mask 0x9F and value 0x80, a
    // register holding 0xE0 passes, because bits 5 and 6 are ignored.
    uint16_t address;
    uint8_t mask;
    uint8_t value;
};
constexpr Needed kLinkConfiguration[] = {
    {0x104F, 0xFF, 0x01}, {0x1053, 0x40, 0x00}, {0x1059, 0xFF, 0x20},
    {0x3052, 0xFF, 0x20}, {0x306A, 0xFF, 0x0A}, {0x8052, 0xFF, 0x20}, {0x806A, 0xFF, 0x0A},
    {0x3000, 0x01, 0x00}, {0x8000, 0x01, 0x00},
    {0x6001, 0xFF, 0x01}, {0xB001, 0xFF, 0x01}, {0x6000, 0x9F, 0x80}, {0xB000, 0x9F, 0x80},
    {0x6005, 0x80, 0x80}, {0xB005, 0x80, 0x80}, {0x6006, 0x1F, 0x0F}, {0xB006, 0x1F, 0x0F},
    {0x7012, 0xFF, 0x02}, {0xC012, 0xFF, 0x02}, {0x7016, 0x03, 0x00}, {0xC016, 0x03, 0x00},
};

}  // namespace

// Register 0 of space 510: the code every following window access uses.
class AdcModel::SelectRegister : public iBlock {
  public:
    explicit SelectRegister(AdcModel& adc) : adc_(&adc) {}
    uint64_t read(uint64_t offset) override { return offset == 0 ? code_ : 0; }
    void write(uint64_t offset, uint64_t value) override {
        if (offset != 0) return;
        // Three bits are kept, so writing 0x0E selects code 6.
        code_ = static_cast<uint8_t>(value & 0x7u);
        adc_->record({Access::kSelect, code_, 0, code_, -1, true});
    }
    uint8_t code() const { return code_; }

  private:
    AdcModel* adc_;  // owns this register and outlives its attachment
    uint8_t code_ = 0;
};

AdcModel::AdcModel(const CpldModel* cpld)
    : cpld_(cpld), select_(std::make_shared<SelectRegister>(*this)), logging_(Recording::on()) {}

std::shared_ptr<iBlock> AdcModel::selectRegister() const {
    return select_;
}

uint8_t AdcModel::selectCode() const {
    return select_->code();
}

void AdcModel::record(const Access& access) {
    // Counts even when logging is off.
    ++accessCount_;
    if (logging_) log_.push_back(access);
}

bool AdcModel::routed() const {
    // Without a CPLD model, accesses always reach the ADC.
    return cpld_ == nullptr || cpld_->selects(kSpiDevice);
}

// Turns a window register into a map key using the current select code and pages. Returns false
// for the analog page register and for codes without plain registers; callers handle the page
// registers themselves.
bool AdcModel::keyOf(uint16_t reg, Key& key) const {
    const uint8_t code = selectCode();
    if (code == kAnalogCode) {
        if (reg == kAnalogPageRegister) return false;
        // General registers ignore analogPage_, so they stay reachable whatever page is set.
        key = {kAnalog, reg <= kLastGeneralRegister ? kGeneral : analogPage_, 0, reg};
        return true;
    }
    if (code == kChannelACode || code == kChannelBCode) {
        key = {kDigital, digitalPage_, static_cast<uint8_t>(code - kChannelACode), reg};
        return true;
    }
    return false;
}

bool AdcModel::keyOfAddress(uint16_t address, Key& key) {
    const unsigned region = address >> 12;
    if (region >= std::size(kRegions)) return false;
    const Region& r = kRegions[region];
    key = {r.bank, r.page, r.channel, static_cast<uint16_t>(address & 0xFFF)};
    return true;
}

// Inverse of keyOfAddress. A page missing from kRegions gives -1; its registers still store and
// read back through the window, but have no flat address.
int32_t AdcModel::addressOf(const Key& key) {
    for (size_t region = 0; region < std::size(kRegions); ++region) {
        const Region& r = kRegions[region];
        if (r.bank == key.bank && r.page == key.page && r.channel == key.channel) {
            return static_cast<int32_t>((region << 12) | key.reg);
        }
    }
    return -1;
}

uint8_t AdcModel::value(const Key& key) const {
    // A stored byte wins over the power-on value, even when it is 0. Address -1 matches no table
    // entry, so unmapped registers start at 0.
    if (auto it = memory_.find(key); it != memory_.end()) return it->second;
    const int32_t address = addressOf(key);
    for (const PowerOn& p : kPowerOn) {
        if (p.address == address) return p.value;
    }
    return 0;
}

uint8_t AdcModel::chipRegister(uint16_t address) const {
    Key key{};
    return keyOfAddress(address, key) ? value(key) : 0;
}

// Joins two registers, low byte first, as a signed number. Channel 0, core 1 uses 0x5004 and
// 0x5005; bytes 0x34 and 0xFF give 0xFF34, which is -204.
int16_t AdcModel::coreOffset(unsigned channel, unsigned core) const {
    const uint16_t low = static_cast<uint16_t>((channel == 0 ? 0x5000 : 0xA000) + 4 * core);
    return static_cast<int16_t>(chipRegister(low) | (chipRegister(low + 1) << 8));
}

// Emptying the map brings the power-on values back. The select code, the access count and the log
// survive.
void AdcModel::resetChip() {
    memory_.clear();
    analogPage_ = 0;
    digitalPage_ = 0;
    register5_ = 0;
    register5Written_ = false;
    for (int channel = 0; channel < 2; ++channel) {
        coreReset_[channel] = coreLow_[channel] = corePulsed_[channel] = false;
    }
    ++chipResets_;
}

// Drops one channel's digital registers; the other channel, the analog bank and the page registers
// stay.
void AdcModel::resetDigital(uint8_t channel) {
    for (auto it = memory_.begin(); it != memory_.end();) {
        it = it->first.bank == kDigital && it->first.channel == channel ? memory_.erase(it)
                                                                        : std::next(it);
    }
    coreReset_[channel] = true;
    // Forgets an earlier pulse, so the core pulse has to come after this reset to count.
    coreLow_[channel] = corePulsed_[channel] = false;
}

void AdcModel::write(uint64_t offset, uint64_t value) {
    const auto reg = static_cast<uint16_t>(offset & 0xFFF);
    const auto byte = static_cast<uint8_t>(value);
    const uint8_t code = selectCode();
    Key key{};
    const bool reachesRegister = keyOf(reg, key);
    // Recorded before any effect and before the routing check, so dropped writes appear too, with
    // the address decoded from the old pages.
    record({Access::kWrite, code, reg, byte, reachesRegister ? addressOf(key) : -1,
                    routed()});
    if (!routed() || offset >= kWindowRegisters) return;
    if (code == kAnalogCode && reg == kAnalogPageRegister) {
        analogPage_ = byte;
    } else if (code == kDigitalPageCode) {
        if (reg >= 1 && reg <= 4) {
            const unsigned shift = 8 * (reg - 1u);
            // Replaces one byte of the page, register 1 being the lowest. Writing 0x69 to register
            // 4 of a zero page gives 0x69000000.
            digitalPage_ = (digitalPage_ & ~(0xFFu << shift)) | (uint32_t{byte} << shift);
        } else if (reg == kDigitalRegister5) {
            register5_ = byte;
            register5Written_ = true;
        }
    } else if (reachesRegister) {
        if (key.bank == kAnalog && key.page == kGeneral && reg == 0) {
            // Either bit is enough, and a write with both counts as one reset.
            if ((byte & kResetBits) != 0) resetChip();
            return;  // write-only
        }
        if (key.bank == kDigital && key.page == kJesdPage && reg == kCoreResetRegister) {
            if ((byte & 1u) != 0) resetDigital(key.channel);
            return;  // write-only
        }
        if (key.bank == kDigital && key.page == kJesdPage && reg == kJesdCoreRegister) {
            if ((byte & 1u) != 0) {
                // A pulse is bit 0 written as 1 and then as 0; a 0 without a preceding 1 does not
                // count.
                coreLow_[key.channel] = true;
            } else if (coreLow_[key.channel]) {
                coreLow_[key.channel] = false;
                corePulsed_[key.channel] = true;
            }
        }
        memory_[key] = byte;
    }
}

// Applies the same decoding as write. Unrouted, out-of-window and undecoded reads return 0, yet
// are recorded like the others.
uint64_t AdcModel::read(uint64_t offset) {
    const auto reg = static_cast<uint16_t>(offset & 0xFFF);
    const uint8_t code = selectCode();
    Key key{};
    const bool reachesRegister = keyOf(reg, key);
    uint8_t result = 0;
    if (routed() && offset < kWindowRegisters) {
        if (code == kAnalogCode && reg == kAnalogPageRegister) {
            result = analogPage_;
        } else if (code == kDigitalPageCode) {
            if (reg >= 1 && reg <= 4) result = static_cast<uint8_t>(digitalPage_ >> (8 * (reg - 1u)));
            if (reg == kDigitalRegister5) result = register5_;
        } else if (reachesRegister) {
            const bool writeOnly = (key.bank == kAnalog && key.page == kGeneral && reg == 0) ||
                                   (key.bank == kDigital && key.page == kJesdPage &&
                                    reg == kCoreResetRegister);
            result = writeOnly ? 0 : value(key);
        }
    }
    record({Access::kRead, code, reg, result, reachesRegister ? addressOf(key) : -1,
                    routed()});
    return result;
}

// Needs a chip reset, then a write of register 5, and for both channels a digital reset followed
// by a core pulse. Since resets erase registers, the configuration must hold afterwards; 0x6006
// powers on as 0x08 and fails until its low five bits are 0x0F.
bool AdcModel::startUpComplete() const {
    if (chipResets_ == 0 || !register5Written_) return false;
    for (int channel = 0; channel < 2; ++channel) {
        if (!coreReset_[channel] || !corePulsed_[channel]) return false;
    }
    for (const Needed& n : kLinkConfiguration) {
        if ((chipRegister(n.address) & n.mask) != n.value) return false;
    }
    return true;
}

}  // namespace vufpgamodel
