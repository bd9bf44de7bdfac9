/*
 * Simulates the serial chips of the analog front end and the FPGA windows that reach them. A word
 * written to a window goes to the chip whose device number the CPLD currently selects, so the CPLD
 * must be set before the write. Words that reach a window without a matching selection are counted
 * as misrouted. The front-end chips also share their overload latch with the CPLD once attach()
 * has bound them.
 */
#include "vufpgamodel/FrontEndChips.h"

#include <initializer_list>
#include <utility>

#include "vufpgamodel/BusEngine.h"
#include "vufpgamodel/CpldModel.h"
#include "vufpgamodel/DiscoveryTable.h"

namespace vufpgamodel {

namespace {

// AD5623 commands.
constexpr uint32_t kWriteAndUpdate = 3;
constexpr uint32_t kPower = 4;
constexpr uint32_t kSoftwareReset = 5;
constexpr uint32_t kReference = 7;
constexpr uint32_t kBothDacs = 7;

}  // namespace

// Decodes one DAC word: command in bits 19 to 21, address in bits 16 to 18, a 12-bit code in bits
// 4 to 15. For example 0x1F8000 is command 3, address 7 and code 0x800, so both DACs are set to
// 0x800.
void PhaseDacModel::take(uint32_t word) {
    const uint32_t command = (word >> 19) & 7u;
    const uint32_t address = (word >> 16) & 7u;
    const auto code = static_cast<uint16_t>((word >> 4) & 0xFFFu);
    switch (command) {
        case kWriteAndUpdate:
            for (unsigned dac = 0; dac < 2; ++dac) {
                if (address == dac || address == kBothDacs) {
                    codes_[dac] = code;
                    updated_[dac] = true;
                }
            }
            break;
        case kPower: {
            // Bits 4-5: the power-down mode, 0 for normal operation.
            const bool on = ((word >> 4) & 3u) == 0;
            for (unsigned dac = 0; dac < 2; ++dac) {
                // Bits 0 and 1 pick the DACs the mode applies to; a DAC that is not picked keeps
                // its state. 0x200003 powers up both.
                if ((word >> dac) & 1u) powered_[dac] = on;
            }
            break;
        }
        case kSoftwareReset:
            // The reset also clears the power and reference flags, so both have to be commanded
            // again afterwards.
            codes_ = {};
            powered_ = {};
            updated_ = {};
            reference_ = false;
            ++resets_;
            break;
        case kReference:
            reference_ = (word & 1u) != 0;
            break;
        default:
            ++unknown_;
            break;
    }
}

// Once bound, the latch lives in the CPLD model and the local flag is unused, so both models
// report the same state. The false argument names the path other than 50 ohm.
void FrontEndChipModel::latchOverload() {
    if (cpld_ != nullptr)
        cpld_->latchOverload(channel_, false);
    else
        overload_ = true;
}

bool FrontEndChipModel::overloadLatched() const {
    return cpld_ != nullptr ? cpld_->overloadLatched(channel_, false) : overload_;
}

void FrontEndChipModel::take(uint32_t word) {
    const uint32_t next = word & 0xFFFFFFu;
    // The latch clears on the falling edge of the reset bit: the bit has to be written as 1 and
    // then as 0. Holding it high clears nothing.
    if ((word_ & kOverloadReset) != 0 && (next & kOverloadReset) == 0) {
        if (cpld_ != nullptr)
            cpld_->clearOverload(channel_, false);
        else
            overload_ = false;
        ++resets_;
    }
    // Stored last, because the edge test above needs the previous word.
    word_ = next;
}

// One FPGA window of the serial link: register 0 carries a word to whichever
// of its chips the CPLD selects.
class FrontEndChips::Window : public iBlock {
  public:
    struct Route {
        uint8_t device;
        SpiChip* chip;
    };

    // Keeps references to the CPLD and the chip set, and the routes hold raw pointers to chips, so
    // all of them must outlive the window.
    Window(const CpldModel& cpld, FrontEndChips& chips, uint64_t space, uint64_t instance,
           std::vector<Route> routes)
        : cpld_(cpld),
          chips_(chips),
          space_(space),
          instance_(instance),
          routes_(std::move(routes)) {}

    uint64_t read(uint64_t offset) override {
        if (offset != 0) return 0;
        SpiChip* chip = selected();
        return chip != nullptr ? chip->readBack() : 0;
    }

    void write(uint64_t offset, uint64_t value) override {
        if (offset != 0) return;
        const auto word = static_cast<uint32_t>(value);
        if (SpiChip* chip = selected()) {
            chip->receive(word);
        } else {
            // The count always advances; the details are kept only while recording, which stops
            // the list from growing otherwise.
            ++chips_.misroutedCount_;
            if (chips_.recording_) {
                chips_.misrouted_.push_back(
                    Misrouted{space_, instance_, cpld_.selectedDevice(), word});
            }
        }
    }

  private:
    // Resolved on each access, so a CPLD write between two words redirects the second. The first
    // matching route wins.
    SpiChip* selected() const {
        for (const Route& route : routes_) {
            if (cpld_.selects(route.device)) return route.chip;
        }
        return nullptr;
    }

    const CpldModel& cpld_;
    FrontEndChips& chips_;
    uint64_t space_;
    uint64_t instance_;
    std::vector<Route> routes_;
};

void FrontEndChips::setRecording(bool on) {
    recording_ = on;
    for (SpiChip* chip : std::initializer_list<SpiChip*>{
             &phaseDac_, &offsetDacs_[0], &offsetDacs_[1], &calibrationDac_,
             &levelTranslators_[0], &levelTranslators_[1], &frontEnds_[0], &frontEnds_[1]}) {
        chip->setRecording(on);
    }
}

// Binds the front-end chips to the CPLD and puts one window on the bus for each serial space. The
// discovery table must already be in place, since it supplies the base addresses.
void FrontEndChips::attach(BusEngine& bus, CpldModel& cpld) {
    for (unsigned channel = 0; channel < frontEnds_.size(); ++channel)
        frontEnds_[channel].bind(&cpld, channel);
    struct Placement {
        uint64_t space;
        uint64_t instance;
        std::vector<Window::Route> routes;
    };
    // Each row gives space, instance and the device numbers reachable there. Space 509 serves two
    // level translators, told apart only by the CPLD selection of 3 or 4.
    const Placement placements[] = {
        {505, 0, {{5, &offsetDacs_[0]}}},
        {505, 1, {{6, &offsetDacs_[1]}}},
        {506, 0, {{7, &calibrationDac_}}},
        {507, 0, {{8, &frontEnds_[0]}}},
        {507, 1, {{9, &frontEnds_[1]}}},
        {508, 0, {{2, &phaseDac_}}},
        {509, 0, {{3, &levelTranslators_[0]}, {4, &levelTranslators_[1]}}},
    };
    for (const Placement& placement : placements) {
        const SubsystemEntry* entry =
            bus.discovery().table().find(placement.space, placement.instance);
        // A space removed from the table gets no window, which allows boards that lack it.
        if (entry == nullptr) continue;
        bus.attach(static_cast<uint8_t>(DiscoveryTable::kBoardTarget), entry->base, 1,
                   std::make_shared<Window>(cpld, *this, placement.space,
                                            placement.instance, placement.routes));
    }
}

}  // namespace vufpgamodel
