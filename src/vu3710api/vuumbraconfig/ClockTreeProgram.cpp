// The clock-tree program of the clocking primitive: one of four fixed
// configurations of the LMK04828, written register by register into a freshly
// reset chip, and the initial SYNC/SYSREF sequence.
#include <array>
#include <initializer_list>
#include <iterator>

#include "codes/DeviceStatusCodes.h"
#include "hsaiKestrel/ClockSettings.h"
#include "support/vuapal/ApalStatus.h"
#include "vuumbraconfig/CPLDPrimitive.h"
#include "vuumbraconfig/ClockingPrimitive.h"
#include "vuumbraconfig/ClockingPrimitiveSource.h"

namespace vuumbraconfig {

namespace {

using Chip = umbraRegMaps::tLmk04828RegMap;
using nVUAPALS100::tStatus;

// Location values reported with the two configuration errors. Being constants, they stay the same
// when the code around them moves.
constexpr uint32_t kInvalidConfigurationLine = 446;
constexpr uint32_t kInvalidDividerLine = 524;

// The values that differ between the four configurations.
struct ClockConfiguration {
    const char* name;
    // Divider of pair 0/1; div4 is that of pair 4/5. Together with sysrefDivider they stand in the
    // ratio 1 : 8 : 256 in every row (2, 16, 512 or 1, 8, 256), so changing one alone breaks that
    // relation.
    uint32_t div0;
    uint32_t div4;
    // Goes to the mux field of every pair but 4/5, whose value is fixed at 0.
    uint32_t outputMux;
    // Used for pair 6/7; the formats of the other pairs are fixed in kPairFields.
    uint32_t dclkout6Format;
    uint32_t vcoMux;
    uint16_t sysrefDivider;
    bool pll1NClockMux;
    // True in the ExternalSampleClock row alone, as are pll1PowerDown and pll2PowerDown: that
    // configuration runs without the chip's own VCO and PLLs.
    bool vcoPowerDown;
    bool pll1PowerDown;
    bool clkin0Enable;
    uint32_t clkin1OutputMux;
    uint32_t clkinSelectMode;
    // 100 in the two rows that take a reference from an input, 10 in the other two.
    uint16_t pll1N;
    // Also controls the PLL2 prescaler, because programClockTree passes it for both power-down
    // arguments of programPll2.
    bool pll2PowerDown;
};

// These index kConfigurations, so the enumerators and the rows there must stay in the same order.
enum ConfigurationIndex { kOnboard, kExternalSampleClock, kReferenceOnInput0, kReferenceOnInput1 };

constexpr ClockConfiguration kConfigurations[] = {
    {"Onboard", 2, 16, 0, 0, 0, 512, false, false, false, true, 1, 0, 10, false},
    {"ExternalSampleClock", 1, 8, 1, 0, 2, 256, false, true, true, false, 0, 1, 10, true},
    {"ReferenceOnInput0", 2, 16, 0, 1, 0, 512, true, false, false, true, 0, 0, 100, false},
    {"ReferenceOnInput1", 2, 16, 0, 1, 0, 512, true, false, false, false, 2, 1, 100, false},
};

// Indexed by the settings' clockDividerSelect, 0 to 6. The entries go into the VCO1_DIV field as
// they stand.
constexpr uint32_t kVco1Dividers[] = {0, 5, 10, 20, 23, 27, 30};

// One field of the seven output pairs: its register (offset from the pair's
// first register), lowest bit, and value per pair. Negative values stand for
// an argument of programClockOutputs.
constexpr int kDiv0 = -1;
constexpr int kDiv4 = -2;
constexpr int kMux = -3;
constexpr int kFormat6 = -4;

// Rows with the same registerOffset must stay next to each other: programClockOutputs sets one
// such run of fields and then writes the register once. A split run would write it twice, the
// first time with only part of its fields updated.
struct PairField {
    uint8_t registerOffset;
    uint8_t bit;
    std::array<int, 7> values;  // pairs 0/1, 2/3, ..., 12/13
};

// In write order of the pair's registers: B+0, B+1, B+2, B+3, B+4, B+6, B+7.
constexpr PairField kPairFields[] = {
    {0, 0, {kDiv0, 10, kDiv4, 2, 10, 10, 10}},         // DCLKoutX_DIV
    {0, 5, {0, 0, 0, 0, 0, 0, 0}},                     // DCLKoutX_IDL
    {0, 6, {0, 0, 0, 0, 0, 0, 0}},                     // DCLKoutX_ODL
    {1, 4, {2, 5, 8, 5, 5, 5, 5}},                     // DCLKoutX_DDLY_CNTH
    {1, 0, {3, 5, 9, 5, 5, 5, 5}},                     // DCLKoutX_DDLY_CNTL
    {2, 4, {2, 5, 8, 5, 5, 5, 5}},                     // DCLKoutX_R2_HIGH
    {2, 0, {3, 5, 9, 5, 5, 5, 5}},                     // DCLKoutX_R2_LOW
    {3, 0, {kMux, kMux, 0, kMux, kMux, kMux, kMux}},   // DCLKoutX_MUX
    {3, 2, {0, 0, 0, 0, 0, 0, 0}},                     // DCLKoutX_ADLY_MUX
    {3, 3, {0, 0, 0, 0, 0, 0, 0}},                     // DCLKoutX_ADLY
    {4, 0, {1, 0, 0, 0, 0, 0, 0}},                     // SDCLKoutY_HS
    {4, 1, {3, 2, 0, 2, 2, 2, 2}},                     // SDCLKoutY_DDLY
    {4, 5, {1, 1, 1, 1, 1, 1, 1}},                     // SDCLKoutY_MUX
    {4, 6, {0, 0, 0, 0, 0, 0, 0}},                     // DCLKoutX_HS
    {6, 0, {0, 0, 0, 1, 1, 1, 1}},                     // SDCLKoutY_PD
    {6, 1, {0, 0, 0, 3, 0, 0, 1}},                     // SDCLKoutY_DIS_MODE
    {6, 3, {0, 0, 0, 0, 1, 1, 1}},                     // DCLKoutX_Y_PD
    {6, 4, {1, 1, 1, 1, 1, 1, 1}},                     // DCLKoutX_ADLY_PD
    {6, 5, {1, 1, 1, 1, 1, 1, 1}},                     // DCLKoutX_ADLYg_PD
    {6, 6, {1, 1, 1, 1, 1, 1, 1}},                     // DCLKoutX_HSg_PD
    {6, 7, {0, 1, 0, 1, 1, 1, 1}},                     // DCLKoutX_DDLY_PD
    {7, 0, {5, 0, 1, kFormat6, 0, 0, 0}},              // DCLKoutX_FMT
    {7, 3, {0, 0, 0, 0, 0, 0, 0}},                     // DCLKoutX_POL
    {7, 7, {0, 0, 0, 0, 0, 0, 0}},                     // SDCLKoutY_POL
    {7, 4, {1, 1, 1, 0, 0, 0, 0}},                     // SDCLKoutY_FMT
};

// Must equal the length of PairField::values, which is indexed by the pair number.
constexpr uint32_t kPairCount = 7;
constexpr uint32_t kFirstPairRegister = 0x100;
// Pair 12/13 has index 6, so its registers start at 0x100 + 6 * 8 = 0x130.
constexpr uint32_t kPairStride = 8;

// The map identifier of the field at bit of chip register chipRegister: the
// lowest bit position, bit-reversed, in bits 24-29 and the byte offset below.
uint32_t fieldId(uint32_t chipRegister, unsigned bit) {
    // Bit 4 is 000100 in six digits and becomes 001000, which is 8, so bit 4 of register 0x101 has
    // the identifier 0x08000404. The factor 4 makes a byte offset of the chip register address.
    uint32_t reversed = 0;
    for (unsigned i = 0; i < 6; ++i) {
        if ((bit >> i) & 1u) reversed |= 1u << (5 - i);
    }
    return (reversed << 24) | (chipRegister * 4);
}

// Holds a reference, so the field must outlive the update() call; the chip map's field constants
// do.
struct FieldValue {
    const arm::FieldRef& field;
    uint64_t value;
};

// Sets the fields of one register and writes it when changed or dirty.
void update(Chip& chip, std::initializer_list<FieldValue> fields, tStatus& status) {
    // The fields must all belong to one register, since only the register of the first is written.
    // A field of another register would change in the shadow and not reach the chip here.
    for (const FieldValue& f : fields) chip.set(f.field, f.value, status);
    // Reads the first element without a check, so the list must not be empty.
    chip.write(fields.begin()->field, false, status);
}

[[noreturn]] void raiseConfiguration(uint32_t line, const char* comment) {
    vucodes::raise(vucodes::kConfiguration, kClockingSource, line,
                   [comment](vuxlator::json1::OrderedDataWriter& writer) {
                       writer.addComment(comment);
                   });
}

// A clockType of 1 decides alone and the reference source is ignored. With clockType 0, source 1
// leads to input 1, while sources 2 and 3 share the row for input 0. All other combinations throw.
const ClockConfiguration& chooseConfiguration(const hsaiKestrel::ClockSettings& settings) {
    if (settings.clockType == 1) return kConfigurations[kExternalSampleClock];
    if (settings.clockType == 0) {
        switch (settings.referenceClockSource) {
            case 0: return kConfigurations[kOnboard];
            case 1: return kConfigurations[kReferenceOnInput1];
            case 2:
            case 3: return kConfigurations[kReferenceOnInput0];
            default: break;
        }
    }
    raiseConfiguration(kInvalidConfigurationLine, "Invalid clocking configuration");
}

}  // namespace

// The configuration is chosen first, so an invalid one throws before the chip is selected or
// reset. The reset must come before the other steps because it installs the chip map they write
// through. A failing step throws and leaves the later ones undone, with the chip programmed up to
// that point.
void ClockingPrimitive::programClockTree(const hsaiKestrel::ClockSettings& settings) {
    const ClockConfiguration& c = chooseConfiguration(settings);
    cpld_->selectSpiDevice(kSpiClockChip);
    resetClockChip();
    programClockOutputs(c.div0, c.div4, c.outputMux, c.dclkout6Format);
    programVcoSelection(0, false, c.vcoMux);
    programSysref(c.sysrefDivider, settings.dataClockDivider, c.pll1NClockMux, false,
                  c.vcoPowerDown, c.pll1PowerDown);
    programSyncAndDynamicDelay();
    programClockInputs(c.clkin0Enable, false, c.clkin1OutputMux, c.clkinSelectMode);
    programPll1(c.pll1N, false, 3, 1);
    // Looked up before programPll2 is entered, so an invalid selection throws before any PLL2
    // register is written.
    const uint32_t vco1Divider = vco1DividerForSelection(settings.clockDividerSelect);
    programPll2(vco1Divider, false, 3, 2, c.pll2PowerDown, c.pll2PowerDown);
}

// Pairs the chip reset with a new map, because the old map's shadow values no longer describe a
// chip that is back at its defaults. The primitive owns the map through a raw pointer, so each
// path here has to delete exactly one of the two maps. The chip must already be selected on the
// serial link.
void ClockingPrimitive::resetClockChip() {
    ChipMap* fresh = freshChipMap();
    tStatus status;
    // RESET is a strobe: it reads 0 and is clean again after its write.
    fresh->setAndWrite(Chip::kRESET, 1, false, status);
    // With the reset write failed, the new map is dropped and the previous one stays in use.
    if (status.isError()) {
        delete fresh;
        tStatus::throwOnError(status);
        // Reached when throwOnError stays silent because another exception is propagating. Without
        // this return the deleted map would be installed below.
        return;
    }
    ChipMap* previous = clockChipMap_;
    clockChipMap_ = fresh;
    fresh->setAndWrite(Chip::kSPI_3WIRE_DIS, 0, false, status);
    fresh->setAndWrite(Chip::kSDIO_RDBK_TYPE, 0, false, status);
    // Freed before the status is thrown, so a failure of the two writes above does not leak the
    // old map.
    delete previous;
    tStatus::throwOnError(status);
}

void ClockingPrimitive::programClockOutputs(uint32_t div0, uint32_t div4, uint32_t outputMux,
                                            uint32_t dclkout6Format) {
    // Fetched anew in each method: resetClockChip replaces the object, so a reference kept across
    // a reset would dangle.
    ChipMap& chip = *clockChipMap_;
    tStatus status;
    // For each pair the outer loop walks the table by register and the inner loop gathers that
    // register's fields. Pair 4/5 has index 2, so its registers start at 0x110 and its divider,
    // from kDiv4, lands in 0x110 itself.
    for (uint32_t pair = 0; pair < kPairCount; ++pair) {
        const uint32_t first = kFirstPairRegister + pair * kPairStride;
        size_t i = 0;
        while (i < std::size(kPairFields)) {
            const uint32_t reg = first + kPairFields[i].registerOffset;
            // The bound is tested before the row is read, since the last run ends at the end of
            // the table.
            for (; i < std::size(kPairFields) && first + kPairFields[i].registerOffset == reg; ++i) {
                const int v = kPairFields[i].values[pair];
                // Swaps the negative markers for the arguments. With the ExternalSampleClock row,
                // the mux field of pair 0/1 at register 0x103 becomes 1, while pair 4/5 keeps its
                // literal 0.
                const uint64_t value = v == kDiv0      ? div0
                                       : v == kDiv4    ? div4
                                       : v == kMux     ? outputMux
                                       : v == kFormat6 ? dclkout6Format
                                                       : static_cast<uint64_t>(v);
                chip.set(fieldId(reg, kPairFields[i].bit), value, status);
            }
            // Written once the whole run is set, so the chip gets the register's fields together
            // in a single write.
            chip.write(fieldId(reg, 0) | 0x80000000u, false, status);
        }
    }
    tStatus::throwOnError(status);
}

// The three fields share one register. programClockTree passes 0 and false for the OSCout fields,
// so just the VCO mux differs between configurations: 2 for the external sample clock, 0
// otherwise.
void ClockingPrimitive::programVcoSelection(uint32_t oscoutFormat, bool oscoutMux, uint32_t vcoMux) {
    tStatus status;
    update(*clockChipMap_,
           {{Chip::kOSCout_FMT, oscoutFormat}, {Chip::kOSCout_MUX, oscoutMux}, {Chip::kVCO_MUX, vcoMux}},
           status);
    tStatus::throwOnError(status);
}

void ClockingPrimitive::programSysref(uint16_t sysrefDivider, uint16_t sysrefDelay,
                                      bool pll1NClockMux, bool oscinPowerDown, bool vcoPowerDown,
                                      bool pll1PowerDown) {
    ChipMap& chip = *clockChipMap_;
    tStatus status;
    // Divider and delay are each wider than one chip register, so both are split and written as a
    // high and a low part.
    const auto [divHigh, divLow] = splitHighLow(sysrefDivider);
    const auto [delayHigh, delayLow] = splitHighLow(sysrefDelay);
    // runInitialSync later changes this mux from 2 to 3.
    update(chip, {{Chip::kSYSREF_MUX, 2}, {Chip::kSYSREF_CLKin0_MUX, 0}}, status);
    update(chip, {{Chip::kSYSREF_DIV_HIGH, divHigh}}, status);
    update(chip, {{Chip::kSYSREF_DIV_LOW, divLow}}, status);
    update(chip, {{Chip::kSYSREF_DDLY_LOW, delayLow}}, status);
    update(chip, {{Chip::kSYSREF_DDLY_HIGH, delayHigh}}, status);
    update(chip, {{Chip::kSYSREF_PULSE_CNT, 3}}, status);
    update(chip,
           {{Chip::kFB_MUX_EN, 1}, {Chip::kFB_MUX, 0}, {Chip::kPLL1_NCLK_MUX, pll1NClockMux},
            {Chip::kPLL2_NCLK_MUX, 0}},
           status);
    // The SYSREF blocks are kept powered in all configurations. Only VCO_PD and PLL1_PD follow the
    // configuration, as programClockTree passes false for oscinPowerDown.
    update(chip,
           {{Chip::kSYSREF_PLSR_PD, 0}, {Chip::kSYSREF_DDLY_PD, 0}, {Chip::kSYSREF_PD, 0},
            {Chip::kSYSREF_GBL_PD, 0}, {Chip::kOSCin_PD, oscinPowerDown},
            {Chip::kVCO_PD, vcoPowerDown}, {Chip::kVCO_LDO_PD, 0}, {Chip::kPLL1_PD, pll1PowerDown}},
           status);
    tStatus::throwOnError(status);
}

void ClockingPrimitive::programSyncAndDynamicDelay() {
    // Selects the chip itself, as runInitialSync does; the other programming steps rely on their
    // caller having done so.
    cpld_->selectSpiDevice(kSpiClockChip);
    ChipMap& chip = *clockChipMap_;
    tStatus status;
    // Dynamic delay is enabled for outputs 0 and 4 alone, the two whose dividers come from the
    // configuration.
    update(chip,
           {{Chip::kDDLYd0_EN, 1}, {Chip::kDDLYd4_EN, 1}, {Chip::kDDLYd2_EN, 0},
            {Chip::kDDLYd6_EN, 0}, {Chip::kDDLYd8_EN, 0}, {Chip::kDDLYd10_EN, 0},
            {Chip::kDDLYd12_EN, 0}, {Chip::kDDLYd_SYSREF_EN, 0}},
           status);
    update(chip, {{Chip::kDDLYd_STEP_CNT, 0}}, status);
    update(chip,
           {{Chip::kSYNC_MODE, 1}, {Chip::kSYNC_PLL1_DLD, 0}, {Chip::kSYNC_PLL2_DLD, 0},
            {Chip::kSYNC_EN, 1}, {Chip::kSYNC_POL, 0}, {Chip::kSYNC_1SHOT_EN, 0},
            {Chip::kSYSREF_CLR, 0}},
           status);
    // Clears every SYNC disable bit; runInitialSync sets them all later.
    chip.setAndWrite(Chip::kR510, 0x00, false, status);  // SYNC_DIS0..12, SYNC_DISSYSREF
    update(chip, {{Chip::kR145_VALUE, 0x7F}}, status);
    tStatus::throwOnError(status);
}

// CLKin2 is always disabled, and programClockTree passes false for CLKin1 too, so CLKin0 is the
// one enable that varies. The CLKin1 output mux and the select mode are still set per
// configuration.
void ClockingPrimitive::programClockInputs(bool clkin0Enable, bool clkin1Enable,
                                           uint32_t clkin1OutputMux, uint32_t clkinSelectMode) {
    ChipMap& chip = *clockChipMap_;
    tStatus status;
    update(chip,
           {{Chip::kCLKin0_TYPE, 0}, {Chip::kCLKin1_TYPE, 0}, {Chip::kCLKin2_TYPE, 0},
            {Chip::kCLKin0_EN, clkin0Enable}, {Chip::kCLKin1_EN, clkin1Enable},
            {Chip::kCLKin2_EN, 0}},
           status);
    update(chip,
           {{Chip::kCLKin0_OUT_MUX, 2}, {Chip::kCLKin1_OUT_MUX, clkin1OutputMux},
            {Chip::kCLKin_SEL_MODE, clkinSelectMode}, {Chip::kCLKin_SEL_POL, 0}},
           status);
    update(chip, {{Chip::kCLKin_SEL0_TYPE, 3}, {Chip::kCLKin_SEL0_MUX, 0}}, status);
    // SDIO_RDBK_TYPE shares this register and is set again to the 0 that resetClockChip gave it,
    // so the read-back type does not change here.
    update(chip,
           {{Chip::kCLKin_SEL1_TYPE, 3}, {Chip::kCLKin_SEL1_MUX, 0}, {Chip::kSDIO_RDBK_TYPE, 0}},
           status);
    update(chip,
           {{Chip::kMAN_DAC_HIGH, 0}, {Chip::kMAN_DAC_EN, 1}, {Chip::kHOLDOVER_FORCE, 0},
            {Chip::kTRACK_EN, 0}, {Chip::kLOS_EN, 0}, {Chip::kLOS_TIMEOUT, 0}},
           status);
    // Holdover is switched off, and the loss-of-signal, tuning-voltage and PLL1 detectors that
    // belong to it are off as well.
    update(chip,
           {{Chip::kHOLDOVER_EN, 0}, {Chip::kHOLDOVER_HITLESS_SWITCH, 1},
            {Chip::kHOLDOVER_VTUNE_DET, 0}, {Chip::kHOLDOVER_LOS_DET, 0},
            {Chip::kHOLDOVER_PLL1_DET, 0}, {Chip::kCLKin_OVERRIDE, 0}},
           status);
    update(chip, {{Chip::kHOLDOVER_DLD_CNT_HIGH, 0}}, status);
    update(chip, {{Chip::kHOLDOVER_DLD_CNT_LOW, 1}}, status);
    // High part 0 and low part 1 make an R value of 1 for CLKin0; CLKin1 gets the same below.
    update(chip, {{Chip::kCLKin0_R_HIGH, 0}}, status);
    update(chip, {{Chip::kCLKin0_R_LOW, 1}}, status);
    update(chip, {{Chip::kCLKin1_R_HIGH, 0}}, status);
    update(chip, {{Chip::kCLKin1_R_LOW, 1}}, status);
    tStatus::throwOnError(status);
}

void ClockingPrimitive::programPll1(uint16_t pll1N, bool chargePumpTriState,
                                   uint32_t lockDetectType, uint32_t lockDetectMux) {
    ChipMap& chip = *clockChipMap_;
    tStatus status;
    // Only N varies between configurations, 10 or 100; gain, polarity and window size are fixed
    // here.
    const auto [high, low] = splitHighLow(pll1N);
    update(chip, {{Chip::kPLL1_N_HIGH, high}}, status);
    update(chip, {{Chip::kPLL1_N_LOW, low}}, status);
    update(chip,
           {{Chip::kPLL1_CP_GAIN, 4}, {Chip::kPLL1_CP_POL, 0},
            {Chip::kPLL1_CP_TRI, chargePumpTriState}, {Chip::kPLL1_WND_SIZE, 3}},
           status);
    update(chip, {{Chip::kPLL1_LD_TYPE, lockDetectType}, {Chip::kPLL1_LD_MUX, lockDetectMux}},
           status);
    tStatus::throwOnError(status);
}

uint32_t ClockingPrimitive::vco1DividerForSelection(uint32_t selection) {
    // The selection is unsigned, so this one comparison covers all bad values: 2 returns 10, 7
    // throws.
    if (selection >= std::size(kVco1Dividers)) {
        raiseConfiguration(kInvalidDividerLine, "Invalid divider");
    }
    return kVco1Dividers[selection];
}

// Everything but the VCO1 divider and the two power-down bits is the same in all configurations
// when called from programClockTree. The registers are written even if PLL2 is to be powered down.
void ClockingPrimitive::programPll2(uint32_t vco1Divider, bool chargePumpTriState,
                                   uint32_t lockDetectType, uint32_t lockDetectMux,
                                   bool pll2PowerDown, bool prescalerPowerDown) {
    ChipMap& chip = *clockChipMap_;
    tStatus status;
    update(chip, {{Chip::kPLL2_R_HIGH, 0}}, status);
    update(chip, {{Chip::kPLL2_R_LOW, 1}}, status);
    update(chip,
           {{Chip::kPLL2_REF_2X_EN, 0}, {Chip::kPLL2_XTAL_EN, 0}, {Chip::kOSCin_FREQ, 1},
            {Chip::kPLL2_P, 2}},
           status);
    // The calibration N and the N written further down are both spread over three registers and
    // both hold 10; a change to one usually concerns the other.
    update(chip, {{Chip::kPLL2_N_CAL_TOP, 0}}, status);
    update(chip, {{Chip::kPLL2_N_CAL_MID, 0}}, status);
    update(chip, {{Chip::kPLL2_N_CAL_LOW, 10}}, status);
    update(chip, {{Chip::kVCO1_DIV, vco1Divider}}, status);
    update(chip, {{Chip::kPLL2_N_TOP, 0}}, status);
    update(chip, {{Chip::kPLL2_N_MID, 0}}, status);
    update(chip, {{Chip::kPLL2_N_LOW, 10}}, status);
    update(chip,
           {{Chip::kR169_BIT0, 1}, {Chip::kPLL2_CP_TRI, chargePumpTriState},
            {Chip::kPLL2_CP_POL, 0}, {Chip::kPLL2_CP_GAIN, 3}, {Chip::kPLL2_WND_SIZE, 2}},
           status);
    update(chip, {{Chip::kPLL2_LD_TYPE, lockDetectType}, {Chip::kPLL2_LD_MUX, lockDetectMux}},
           status);
    update(chip, {{Chip::kR171_VALUE, 0xAA}}, status);
    update(chip, {{Chip::kR172_VALUE, 0x02}}, status);
    // Comes last, so the power state is set after the other PLL2 registers have been written.
    update(chip, {{Chip::kPLL2_PRE_PD, prescalerPowerDown}, {Chip::kPLL2_PD, pll2PowerDown}},
           status);
    tStatus::throwOnError(status);
}

// Runs a fixed series of writes in which the order is the point. SYSREF_CLR is raised first and
// held while the SYNC disable bits, the SYSREF mux and SYNC mode 2 are written; it is released in
// the same write that returns the mode to 1. A pulse on the SYNC polarity ends the sequence.
void ClockingPrimitive::runInitialSync() {
    cpld_->selectSpiDevice(kSpiClockChip);
    ChipMap& chip = *clockChipMap_;
    tStatus status;
    update(chip,
           {{Chip::kSYSREF_CLR, 1}, {Chip::kSYNC_1SHOT_EN, 0}, {Chip::kSYNC_POL, 0},
            {Chip::kSYNC_EN, 1}, {Chip::kSYNC_PLL2_DLD, 0}, {Chip::kSYNC_PLL1_DLD, 0},
            {Chip::kSYNC_MODE, 1}},
           status);
    chip.setAndWrite(Chip::kR510, 0xFF, false, status);  // SYNC_DIS0..12, SYNC_DISSYSREF
    update(chip, {{Chip::kSYSREF_MUX, 3}, {Chip::kSYSREF_CLKin0_MUX, 0}}, status);
    // SYNC_MODE, SYSREF_CLR and SYNC_POL share one register, so each step needs its own update()
    // call. Merged into one call, the intermediate mode 2 would never reach the chip.
    update(chip, {{Chip::kSYNC_MODE, 2}}, status);
    update(chip, {{Chip::kSYNC_MODE, 1}, {Chip::kSYSREF_CLR, 0}}, status);
    // The pulse needs both writes: setting 1 and then 0 before a single write would leave the
    // chip's bit unchanged.
    update(chip, {{Chip::kSYNC_POL, 1}}, status);
    update(chip, {{Chip::kSYNC_POL, 0}}, status);
    tStatus::throwOnError(status);
}

}  // namespace vuumbraconfig
