/*
 * Answers register reads from stored words and the live state of a board: board() builds a
 * register's value, then read() lays holds and delays over it. write() stores the word in the
 * window and moves the power-up, data-clock PLL, transceiver and link states on. The clock chip
 * and the CPLD are consulted when a bit depends on them, but a clock-chip reset has to be
 * announced through clockChipReset(). Some reads advance countdowns and lock counters, so the
 * number of reads can decide when a bit appears.
 */
#include "vufpgamodel/PublicStatusModel.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace vufpgamodel {

namespace {

constexpr uint64_t kPowerEnableBit = 1u << 0;
constexpr uint64_t kStrobeMask = 0x7;
constexpr uint64_t kDramReadyBits = 0x3;
constexpr uint64_t kWarmUpBit = 1u << 0;

// Control register 0x8000 and the pulse register 0x8408.
constexpr uint64_t kResetBit = 1u << 2;
constexpr uint64_t kRequestBit = 1u << 5;
constexpr uint64_t kControlResetBits = 0x3C;  // bits 2 to 5
constexpr uint64_t kAnsweredBit = 1ull << 31;
constexpr uint64_t kTransceiverPulse = 1u << 4;
// Transceiver status 0x8008: QPLL lock, transceivers reset, link up.
constexpr uint64_t kQpllBit = 1u << 0;
constexpr uint64_t kTransceiverResetBit = 1u << 1;
constexpr uint64_t kLinkUpBit = 1u << 2;
constexpr uint64_t kDataPllLockBit = 1u << 0;

// Clock-chip words and fields.
constexpr uint64_t kVcoSelection = 0x138;  // VCO_MUX bits 5-6
constexpr uint64_t kSysrefSource = 0x139;  // SYSREF_MUX bits 0-1
constexpr uint64_t kPowerDowns = 0x140;    // PLL1_PD bit 7, VCO_PD bit 5
constexpr uint64_t kPll2Power = 0x173;     // PLL2_PD bit 6, PLL2_PRE_PD bit 5
constexpr uint8_t kExternalVco = 2;
constexpr uint8_t kContinuousSysref = 3;
constexpr uint64_t kCpldClockSelect = 6;
constexpr uint8_t kOscillatorCode = 1;

using Flag = PublicStatusModel::Flag;
using ClockSource = PublicStatusModel::ClockSource;

struct FlagBit {
    Flag flag;
    uint64_t reg;
    unsigned bit;
};

// The bits a flag decides; kFpgaPllLocked gates the reacting lock instead.
constexpr FlagBit kFlagBits[] = {
    {Flag::kDcPowerFault, PublicStatusModel::kPowerStatus, 8},
    {Flag::kStatusBit12, PublicStatusModel::kPowerStatus, 12},
    {Flag::kStatusBit16, PublicStatusModel::kPowerStatus, 16},
    {Flag::kStatusBit20, PublicStatusModel::kPowerStatus, 20},
    {Flag::kDataClockFlag, PublicStatusModel::kDataClockPllStatus, 3},
    {Flag::kGtxStatusBit31, PublicStatusModel::kGtxStatus, 31},
};

// The operating system's monotonic clock.
int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The source a CPLD clock-select code routes; false for a code that routes none.
bool sourceOfCode(uint8_t code, ClockSource& source) {
    switch (code) {
        case kOscillatorCode: source = ClockSource::kOscillator; return true;
        case 4:
        case 8: source = ClockSource::kClockIn; return true;
        case 2: source = ClockSource::kPxiClock; return true;
        case 3: source = ClockSource::kAux0; return true;
        case 6: source = ClockSource::kDStarA; return true;
        default: return false;
    }
}

}  // namespace

// cpld and chip must not be null, as reads dereference them directly; adcStarted may be empty,
// which keeps the answered bit clear.
PublicStatusModel::PublicStatusModel(std::shared_ptr<CpldModel> cpld,
                                     std::shared_ptr<const ClockChipModel> chip,
                                     RegisterWindow& window, uint64_t windowBase,
                                     std::function<bool()> adcStarted)
    : cpld_(std::move(cpld)),
      chip_(std::move(chip)),
      window_(window),
      windowBase_(windowBase),
      adcStarted_(std::move(adcStarted)),
      now_(steadyNanoseconds) {
    // This flag is a gate: were it false from the start, fpgaPllLocked() would refuse before
    // looking at a clock.
    flags_[Flag::kFpgaPllLocked] = true;
}

void PublicStatusModel::setTimeSource(std::function<int64_t()> now) {
    // An empty function brings back the steady clock. Start times already taken are not converted,
    // so a switch during a lock compares times of two clocks.
    now_ = now ? std::move(now) : std::function<int64_t()>(steadyNanoseconds);
}

// sourceReturned_ is one time for all sources, so the return of any of them restarts the lock time
// of both PLLs. Reporting a source present that already was changes nothing.
void PublicStatusModel::setSourcePresent(ClockSource source, bool present) {
    const size_t index = static_cast<size_t>(source);
    // A PLL locks to a returning source only after its lock time.
    if (present && sourceAbsent_[index]) sourceReturned_ = now_();
    sourceAbsent_[index] = !present;
}

// The read counter goes back together with the start time: lockCame() accepts either, so a stale
// count could report lock at once.
void PublicStatusModel::clockChipReset() {
    fpgaPllStart_ = now_();
    fpgaPllReads_ = 0;
}

// Enough reads or enough time bring the lock. With lockReads_ 3 the fourth counted read reports
// it, however little time has passed; kNeverNanoseconds shuts the time path only. Time runs from
// the later of start and source return: start 100, return 400 and a lock time of 500 give lock at
// 900.
bool PublicStatusModel::lockCame(int64_t start, uint64_t reads) const {
    if (reads > lockReads_) return true;
    if (lockNanoseconds_ == kNeverNanoseconds) return false;
    return now_() - std::max(start, sourceReturned_) >= lockNanoseconds_;
}

bool PublicStatusModel::selectedSourcePresent() const {
    ClockSource source{};
    if (!sourceOfCode(cpld_->registerValue(kCpldClockSelect) & 0x0F, source)) return false;
    return !sourceAbsent_[static_cast<size_t>(source)];
}

bool PublicStatusModel::deviceClocksRun() const {
    // An external sample clock drives the outputs directly; otherwise PLL2
    // and its VCO run from the onboard oscillator.
    if (((chip_->registerValue(kVcoSelection) >> 5) & 3) == kExternalVco) {
        return selectedSourcePresent();
    }
    const bool pll2Powered = (chip_->registerValue(kPll2Power) & 0x60) == 0;
    const bool vcoPowered = (chip_->registerValue(kPowerDowns) & 0x20) == 0;
    return !sourceAbsent_[static_cast<size_t>(ClockSource::kOscillator)] && pll2Powered &&
           vcoPowered;
}

bool PublicStatusModel::referenceLocked() const {
    // Without a reference (the oscillator alone, or an external sample
    // clock) there is nothing to lock to; PLL1 locks to a present reference
    // when powered.
    const bool external = ((chip_->registerValue(kVcoSelection) >> 5) & 3) == kExternalVco;
    // Looks at the selected code alone; whether the oscillator is present is left to
    // deviceClocksRun().
    const bool onboard = (cpld_->registerValue(kCpldClockSelect) & 0x0F) == kOscillatorCode;
    const bool pll1Powered = (chip_->registerValue(kPowerDowns) & 0x80) == 0;
    return external || onboard || (pll1Powered && selectedSourcePresent());
}

bool PublicStatusModel::fpgaPllLocked() {
    if (!flags_[Flag::kFpgaPllLocked]) return false;
    // Until its first reset the chip runs the clocks the board powered up
    // with, locked to the oscillator.
    if (chip_->resets() == 0) return !sourceAbsent_[static_cast<size_t>(ClockSource::kOscillator)];
    // && stops at the first false, so reads made without clocks or reference do not count toward
    // the lock.
    return deviceClocksRun() && referenceLocked() && lockCame(fpgaPllStart_, ++fpgaPllReads_);
}

// A latch cleared while its input is still overloaded is set again here, for the path selected at
// that moment.
void PublicStatusModel::latchOverloads() {
    for (unsigned channel = 0; channel < inputOverload_.size(); ++channel) {
        if (inputOverload_[channel]) cpld_->latchOverload(channel, cpld_->fiftyOhmPath(channel));
    }
}

// Ending the countdown too keeps a power-up in progress from completing after the power went off.
void PublicStatusModel::powerOff() {
    powerGood_ = false;
    powerGoodCountdown_ = 0;
}

uint64_t PublicStatusModel::board(uint64_t reg) {
    uint64_t value = window_.read(windowBase_ + reg);
    switch (reg) {
        case kControl: {
            value &= ~kAnsweredBit;
            // written() leaves out forced status bits, so only a request that was really written
            // counts.
            const bool requested = (window_.written(windowBase_ + kControl) & kRequestBit) != 0;
            const bool sysrefRan = (chip_->registerValue(kSysrefSource) & 3) == kContinuousSysref;
            if (requested && deviceClocksRun() && sysrefRan && adcStarted_ && adcStarted_()) {
                value |= kAnsweredBit;
            }
            break;
        }
        case kGtxStatus: {
            const bool clocks = deviceClocksRun();
            // The three bits follow the clocks, while transceiversReset_ and linkReleased_ are
            // remembered: after a clock loss the bits return with the clocks.
            value &= ~(kQpllBit | kTransceiverResetBit | kLinkUpBit);
            if (clocks) value |= kQpllBit;
            if (clocks && transceiversReset_) value |= kTransceiverResetBit;
            if (clocks && linkReleased_) value |= kLinkUpBit;
            break;
        }
        case kDataClockPllStatus:
            value &= ~kDataPllLockBit;
            if (dataPllCounting_ && deviceClocksRun() && lockCame(dataPllStart_, ++dataPllReads_)) {
                value |= kDataPllLockBit;
            }
            break;
        case kPowerStatus:
            value = 0;
            // The read that ends the countdown already shows power good: from 3, the third read
            // has the bit.
            if (powerGoodCountdown_ != 0 && --powerGoodCountdown_ == 0) powerGood_ = true;
            latchOverloads();
            for (unsigned channel = 0; channel < 2; ++channel) {
                // Bits 0 and 1 are the fifty-ohm latches of channels 0 and 1, bits 2 and 3 those
                // of the other path.
                if (cpld_->overloadLatched(channel, true)) value |= 1u << channel;
                if (cpld_->overloadLatched(channel, false)) value |= 1u << (2 + channel);
            }
            if (powerGood_) value |= kPowerGoodBit;
            if (fpgaPllLocked()) value |= kFpgaPllBit;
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
        case kStrobes:  // the strobes read 0
            value = 0;
            break;
        default:
            break;
    }
    // Runs after the switch, so a flag has the last word over its bit: kStatusBit12 sets or clears
    // 0x1000 whatever the case computed.
    for (const FlagBit& f : kFlagBits) {
        if (f.reg != reg) continue;
        const uint64_t bit = uint64_t{1} << f.bit;
        value = flags_[f.flag] ? value | bit : value & ~bit;
    }
    return value;
}

uint64_t PublicStatusModel::read(uint64_t offset) {
    const uint64_t reg = kFirst + offset;
    // Runs even when a hold covers the whole register, so countdowns move on behind the hold.
    uint64_t value = board(reg);
    if (const auto held = holds_.find(reg); held != holds_.end()) {
        value = (value & ~held->second.mask) | (held->second.bits & held->second.mask);
    }
    if (const auto delayed = delays_.find(reg); delayed != delays_.end()) {
        // Delays come after holds, so a delayed bit reads 0 even where a hold sets it. With 2
        // reads left, this read and the next are masked.
        value &= ~delayed->second.mask;
        if (--delayed->second.reads == 0) delays_.erase(delayed);
    }
    return value;
}

// The link needs an order of writes: setting and then clearing bit 2 of kControl starts the
// data-clock PLL, bit 4 of kStrobes resets the transceivers, and a later kControl write with bits
// 2 to 5 clear, such as 0, releases the link. Clearing those bits before the pulse does not
// release it.
void PublicStatusModel::write(uint64_t offset, uint64_t value) {
    const uint64_t reg = kFirst + offset;
    window_.write(windowBase_ + reg, value);
    switch (reg) {
        case kControl:
            if ((value & kResetBit) != 0) {
                // Data-clock PLL held in reset; transceivers and link reset too.
                dataPllInReset_ = true;
                dataPllCounting_ = false;
                transceiversReset_ = false;
                linkReleased_ = false;
            } else if (dataPllInReset_) {
                // Only the first write after the reset gets here, so later control writes do not
                // restart the lock.
                dataPllInReset_ = false;
                dataPllCounting_ = true;
                dataPllStart_ = now_();
                dataPllReads_ = 0;
            }
            if ((value & kControlResetBits) == 0 && transceiversReset_) linkReleased_ = true;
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
            if ((value & kTransceiverPulse) != 0) transceiversReset_ = true;
            break;
        default:
            break;
    }
}

void PublicStatusModel::setFlag(Flag flag, bool on) {
    flags_[flag] = on;
}

// Latches at once, so an overload that ends before the next status read is still caught. Switching
// it off clears no latch.
void PublicStatusModel::setInputOverload(unsigned channel, bool on) {
    if (channel >= inputOverload_.size()) return;
    inputOverload_[channel] = on;
    latchOverloads();
}

// Takes the full register number, kFirst included, not the offset read() gets. A second hold on a
// register replaces the first.
void PublicStatusModel::hold(uint64_t reg, uint64_t mask, uint64_t bits) {
    holds_[reg] = Forced{mask, bits, 0};
}

void PublicStatusModel::release(uint64_t reg) {
    holds_.erase(reg);
}

void PublicStatusModel::delay(uint64_t reg, uint64_t mask, uint64_t reads) {
    // read() decrements before it tests for 0, so an entry starting at 0 would not expire at its
    // first read; 0 cancels the delay instead.
    if (reads == 0) {
        delays_.erase(reg);
        return;
    }
    delays_[reg] = Forced{mask, 0, reads};
}

}  // namespace vufpgamodel
