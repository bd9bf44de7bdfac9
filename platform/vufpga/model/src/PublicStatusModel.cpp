#include "vufpgamodel/PublicStatusModel.h"

#include <utility>

namespace vufpgamodel {

namespace {

constexpr uint64_t kPowerEnableBit = 1u << 0;
constexpr uint64_t kStrobeMask = 0x7;
constexpr uint64_t kDramReadyBits = 0x3;
constexpr uint64_t kWarmUpBit = 1u << 0;

struct FlagBit {
    PublicStatusModel::Flag flag;
    uint64_t reg;
    unsigned bit;
};

constexpr FlagBit kFlagBits[] = {
    {PublicStatusModel::Flag::kDcPowerFault, PublicStatusModel::kPowerStatus, 8},
    {PublicStatusModel::Flag::kStatusBit12, PublicStatusModel::kPowerStatus, 12},
    {PublicStatusModel::Flag::kFpgaPllLocked, PublicStatusModel::kPowerStatus, 13},
    {PublicStatusModel::Flag::kStatusBit16, PublicStatusModel::kPowerStatus, 16},
    {PublicStatusModel::Flag::kStatusBit20, PublicStatusModel::kPowerStatus, 20},
    {PublicStatusModel::Flag::kDataClockFlag, PublicStatusModel::kDataClockPllStatus, 3},
    {PublicStatusModel::Flag::kGtxStatusBit31, PublicStatusModel::kGtxStatus, 31},
};

// One register of the model at its own attachment (offset 0).
class Port : public iBlock {
  public:
    Port(std::shared_ptr<PublicStatusModel> model, uint64_t reg)
        : model_(std::move(model)), reg_(reg) {}
    uint64_t read(uint64_t offset) override { return offset == 0 ? model_->read(reg_) : 0; }
    void write(uint64_t offset, uint64_t value) override {
        if (offset == 0) model_->write(reg_, value);
    }

  private:
    std::shared_ptr<PublicStatusModel> model_;
    uint64_t reg_;
};

}  // namespace

PublicStatusModel::PublicStatusModel(std::shared_ptr<CpldModel> cpld, RegisterWindow& window,
                                     uint64_t windowBase)
    : cpld_(std::move(cpld)), window_(window), windowBase_(windowBase) {
    flags_[Flag::kFpgaPllLocked] = true;
}

std::shared_ptr<iBlock> PublicStatusModel::port(uint64_t reg) {
    return std::make_shared<Port>(shared_from_this(), reg);
}

void PublicStatusModel::latchOverloads() {
    for (unsigned channel = 0; channel < inputOverload_.size(); ++channel) {
        if (inputOverload_[channel]) cpld_->latchOverload(channel, cpld_->fiftyOhmPath(channel));
    }
}

void PublicStatusModel::powerOff() {
    powerGood_ = false;
    powerGoodCountdown_ = 0;
}

uint64_t PublicStatusModel::board(uint64_t reg) {
    uint64_t value = 0;
    switch (reg) {
        case kGtxStatus:
        case kDataClockPllStatus:
            value = window_.read(windowBase_ + reg);
            break;
        case kPowerStatus:
            if (powerGoodCountdown_ != 0 && --powerGoodCountdown_ == 0) powerGood_ = true;
            latchOverloads();
            for (unsigned channel = 0; channel < 2; ++channel) {
                if (cpld_->overloadLatched(channel, true)) value |= 1u << channel;
                if (cpld_->overloadLatched(channel, false)) value |= 1u << (2 + channel);
            }
            if (powerGood_) value |= kPowerGoodBit;
            break;
        case kWarmUp:
            value = powerGood_ ? kWarmUpBit : 0;
            break;
        case kDramStatus:
            value = powerGood_ ? kDramReadyBits : 0;
            break;
        case kPowerControl:
            value = powerControl_;
            break;
        default:  // the strobes read 0
            break;
    }
    // A knob decides its bit, except in the registers the window serves:
    // there a knob only sets it, so the window's own state still shows.
    const bool windowServed = reg == kGtxStatus || reg == kDataClockPllStatus;
    for (const FlagBit& f : kFlagBits) {
        if (f.reg != reg) continue;
        const uint64_t bit = uint64_t{1} << f.bit;
        if (flags_[f.flag])
            value |= bit;
        else if (!windowServed)
            value &= ~bit;
    }
    return value;
}

uint64_t PublicStatusModel::read(uint64_t reg) {
    uint64_t value = board(reg);
    if (const auto held = holds_.find(reg); held != holds_.end()) {
        value = (value & ~held->second.mask) | (held->second.bits & held->second.mask);
    }
    if (const auto delayed = delays_.find(reg); delayed != delays_.end()) {
        value &= ~delayed->second.mask;
        if (--delayed->second.reads == 0) delays_.erase(delayed);
    }
    return value;
}

void PublicStatusModel::write(uint64_t reg, uint64_t value) {
    switch (reg) {
        case kGtxStatus:
        case kDataClockPllStatus:
            window_.write(windowBase_ + reg, value);
            break;
        case kPowerControl:
            powerControl_ = value;
            if ((value & kPowerEnableBit) == 0) powerOff();
            break;
        case kStrobes:
            for (unsigned bit = 0; bit < strobes_.size(); ++bit) {
                if ((value & kStrobeMask & (1u << bit)) != 0) ++strobes_[bit];
            }
            // Strobe 0 with the power enabled starts the power-up.
            if ((value & 1u) != 0 && (powerControl_ & kPowerEnableBit) != 0 && !powerGood_ &&
                powerGoodCountdown_ == 0) {
                powerGoodCountdown_ = powerGoodReads_;
            }
            break;
        default:  // status registers take no writes
            break;
    }
}

void PublicStatusModel::setFlag(Flag flag, bool on) {
    flags_[flag] = on;
}

void PublicStatusModel::setInputOverload(unsigned channel, bool on) {
    if (channel >= inputOverload_.size()) return;
    inputOverload_[channel] = on;
    latchOverloads();
}

void PublicStatusModel::hold(uint64_t reg, uint64_t mask, uint64_t bits) {
    holds_[reg] = Forced{mask, bits, 0};
}

void PublicStatusModel::release(uint64_t reg) {
    holds_.erase(reg);
}

void PublicStatusModel::delay(uint64_t reg, uint64_t mask, uint64_t reads) {
    if (reads == 0) {
        delays_.erase(reg);
        return;
    }
    delays_[reg] = Forced{mask, 0, reads};
}

}  // namespace vufpgamodel
