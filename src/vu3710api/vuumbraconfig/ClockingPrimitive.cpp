/*
 * Turns clock settings into CPLD, public-register and clock-chip writes, and synchronises the
 * chip's outputs. A commit asserts the sync hold, routes the source, programs the chip and runs a
 * first sync; the hold stays on until the caller finishes the commit with a separate call. The
 * register maps keep a shadow: set changes it, write sends the register. The clock chip sits
 * behind the CPLD's serial link, so it must be selected on the CPLD before its map is written.
 */
#include "vuumbraconfig/ClockingPrimitive.h"

#include <iterator>

#include "codes/DeviceStatusCodes.h"
#include "hsaiKestrel/ClockSettings.h"
#include "support/vuapal/ApalStatus.h"
#include "vuifw/Context.h"
#include "vuifw/MapBinding.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"
#include "vuumbraconfig/CPLDPrimitive.h"
#include "vuumbraconfig/ClockingPrimitiveSource.h"

namespace vuumbraconfig {

namespace {

using Chip = umbraRegMaps::tLmk04828RegMap;
using Public = umbraRegMaps::tRsPublicRegs;
using nVUAPALS100::tStatus;

// Fixed location values handed to raise with kClockingSource; moving code does not change what an
// error reports.
constexpr uint32_t kTooOldLine = 68;
constexpr uint32_t kTooNewLine = 72;
constexpr uint32_t kReferenceSourceLine = 283;
constexpr uint32_t kExternalSourceLine = 295;

// Bytes of register 0x8208 beside its hold bit.
constexpr uint64_t kSyncByte3 = 0x85;
constexpr uint64_t kSyncByte2 = 0x7A;
constexpr uint64_t kSyncByte1 = 0x40;

// CPLD clock-select codes with a public-register route bit.
constexpr int32_t kPxiClockCode = 2;
constexpr int32_t kDStarCode = 6;
constexpr int32_t kOnboardCode = 1;

vuifw::Context& lookUpClockChipSpace(vuifw::Context& context) {
    tStatus status;
    vuifw::Context* space = context.findSubsystem(ClockingPrimitive::kClockChipSpace, 0, status);
    tStatus::throwOnError(status);
    return *space;
}

}  // namespace

// The header declares addressSpace_, accessor_ and clockChipMap_ in that order, and construction
// depends on it: the accessor uses the looked-up space and the chip map is given the accessor's
// address.
ClockingPrimitive::ClockingPrimitive(vuifw::FIFORegBus& bus, vuifw::Context& context,
                                     CPLDPrimitive* cpld, umbraRegMaps::tRsPublicRegs* publicRegisters)
    : addressSpace_(&lookUpClockChipSpace(context)),
      accessor_(bus, *addressSpace_),
      clockChipMap_(freshChipMap()),
      cpld_(cpld),
      publicRegisters_(publicRegisters) {
    try {
        const vuifw::VersionFit fit = vuifw::checkMapVersion(*addressSpace_, 0, 0);
        if (fit.targetTooOld) {
            vucodes::raise(vucodes::kAddressSpaceTooOld, kClockingSource, kTooOldLine,
                           [](vuxlator::json1::OrderedDataWriter& writer) {
                               writer.addStringMember(nullptr, vuifw::kTargetTooOldText);
                           });
        }
        if (fit.targetTooNew) {
            vucodes::raise(vucodes::kAddressSpaceTooNew, kClockingSource, kTooNewLine,
                           [](vuxlator::json1::OrderedDataWriter& writer) {
                               writer.addStringMember(nullptr, vuifw::kTargetTooNewText);
                           });
        }
    } catch (...) {
        // A constructor that throws never reaches its destructor, so the raw map pointer has to be
        // freed here before the error goes on.
        delete clockChipMap_;
        throw;
    }
}

ClockingPrimitive::~ClockingPrimitive() {
    delete clockChipMap_;
}

ClockingPrimitive::ChipMap* ClockingPrimitive::freshChipMap() {
    return new ChipMap(&accessor_, 0, 0, 0xFFFFFFFFu);
}

// Returns with the sync hold still asserted, so the caller must follow with finishClockSettings.
// An invalid source throws from routeClockSource, after the hold was set but before the clock tree
// is programmed.
uint8_t ClockingPrimitive::applyClockSettings(const hsaiKestrel::ClockSettings& settings) {
    applySyncControl(false);
    routeClockSource(settings.clockType, settings.referenceClockSource,
                     settings.externalSampleClockSource);
    programClockTree(settings);
    runInitialSync();
    // Both tests are needed because the reference source counts only for clock type 0: type 1 with
    // a reference source of 2 still configures the output.
    if (settings.clockType == 0 && settings.referenceClockSource == 2) return 0;
    return cpld_->configureClockOutput(false);
}

// To hold, pairs 2/3 and 4/5 go down, the sync flags are cleared, pair 2/3 comes back up and the
// hold bit becomes 1; pair 4/5 stays down. To release, pair 4/5 comes up, the flags are set and
// the hold bit becomes 0. The flags are thus cleared while both pairs are down.
void ClockingPrimitive::applySyncControl(bool release) {
    if (!release) setOutputPairPowerDown(true, false, true);
    setOutputPairPowerDown(false, true, !release);
    tStatus status;
    setSyncFlags(release, status);
    tStatus::throwOnError(status);
    if (!release) setOutputPairPowerDown(true, false, false);
    publicRegisters_->set(Public::kR8208_F24, kSyncByte3, status);
    publicRegisters_->set(Public::kR8208_F16, kSyncByte2, status);
    publicRegisters_->set(Public::kR8208_F8, kSyncByte1, status);
    publicRegisters_->set(Public::kR8208_F0, !release, status);
    publicRegisters_->write(Public::kR8208, false, status);
    tStatus::throwOnError(status);
}

void ClockingPrimitive::setSyncFlags(bool on, tStatus& status) {
    for (const arm::FieldRef* flag :
         {&Public::kR8200_F0, &Public::kR8200_F1, &Public::kR8200_F2, &Public::kR8200_F3}) {
        publicRegisters_->set(*flag, on, status);
    }
    publicRegisters_->write(Public::kR8200, false, status);
}

void ClockingPrimitive::setOutputPairPowerDown(bool pair2_3, bool pair4_5, bool powerDown) {
    cpld_->selectSpiDevice(kSpiClockChip);
    tStatus status;
    if (pair2_3) setPairPowerDown(false, powerDown, status);
    if (pair4_5) setPairPowerDown(true, powerDown, status);
    tStatus::throwOnError(status);
}

void ClockingPrimitive::setPairPowerDown(bool pair4_5, bool powerDown, tStatus& status) {
    // SDCLKoutY_PD, SDCLKoutY_DIS_MODE, DCLKoutX_Y_PD, DCLKoutX_ADLY_PD,
    // DCLKoutX_ADLYg_PD, DCLKoutX_HSg_PD, DCLKoutX_DDLY_PD of the pair.
    struct PairFields {
        const arm::FieldRef* fields[7];
        uint64_t delayPowerDown;
    };
    static const PairFields kPairs[] = {
        {{&Chip::kSDCLKout3_PD, &Chip::kSDCLKout3_DIS_MODE, &Chip::kDCLKout2_3_PD,
          &Chip::kDCLKout2_ADLY_PD, &Chip::kDCLKout2_ADLYg_PD, &Chip::kDCLKout2_HSg_PD,
          &Chip::kDCLKout2_DDLY_PD},
         1},
        {{&Chip::kSDCLKout5_PD, &Chip::kSDCLKout5_DIS_MODE, &Chip::kDCLKout4_5_PD,
          &Chip::kDCLKout4_ADLY_PD, &Chip::kDCLKout4_ADLYg_PD, &Chip::kDCLKout4_HSg_PD,
          &Chip::kDCLKout4_DDLY_PD},
         0},
    };
    const PairFields& pair = kPairs[pair4_5 ? 1 : 0];
    // Values follow the order of the fields array; only the third, the pair's own power-down,
    // depends on the argument. The last keeps the digital delay powered for pair 4/5 but not for
    // pair 2/3.
    const uint64_t values[7] = {0, 0, powerDown, 1, 1, 1, pair.delayPowerDown};
    for (size_t i = 0; i < 7; ++i) clockChipMap_->set(*pair.fields[i], values[i], status);
    clockChipMap_->write(*pair.fields[2], false, status);
}

// A nonzero clockType looks only at the external source, zero only at the reference source. For
// example, type 0 with reference 2 gives code 2, and type 1 with external 1 gives code 6.
int32_t ClockingPrimitive::clockSelectCode(uint32_t clockType, uint32_t referenceClockSource,
                                           uint32_t externalClockSource) {
    static constexpr int32_t kExternalCodes[] = {8, 6};
    static constexpr int32_t kReferenceCodes[] = {kOnboardCode, 4, kPxiClockCode, 3};
    if (clockType != 0) {
        if (externalClockSource >= std::size(kExternalCodes)) {
            vucodes::raise(vucodes::kInvalidExternalSampleClockSource, kClockingSource,
                           kExternalSourceLine, [](vuxlator::json1::OrderedDataWriter&) {});
        }
        return kExternalCodes[externalClockSource];
    }
    if (referenceClockSource >= std::size(kReferenceCodes)) {
        vucodes::raise(vucodes::kInvalidReferenceClockSource, kClockingSource,
                       kReferenceSourceLine, [](vuxlator::json1::OrderedDataWriter&) {});
    }
    return kReferenceCodes[referenceClockSource];
}

void ClockingPrimitive::routeClockSource(uint32_t clockType, uint32_t referenceClockSource,
                                         uint32_t externalClockSource) {
    // Resolved before any access, so an invalid source leaves the CPLD and the route bits as they
    // were.
    const int32_t code = clockSelectCode(clockType, referenceClockSource, externalClockSource);
    cpld_->selectSpiDevice(kSpiNone);
    cpld_->writeClockSelect(static_cast<uint8_t>(code), 0);
    tStatus status;
    // At most one route bit ends up set: code 2 sets F0, code 6 sets F4, and a code such as 8
    // clears both, which also removes the route of an earlier source.
    publicRegisters_->set(Public::kR8400_F0, code == kPxiClockCode, status);
    publicRegisters_->set(Public::kR8400_F4, code == kDStarCode, status);
    publicRegisters_->write(Public::kR8400, false, status);
    tStatus::throwOnError(status);
}

// Sets the hold bit and clears the sync flags before powering down pairs 0/1 and 4/5.
// synchronizeOutputs powers the pairs up again but touches neither the hold bit nor the flags.
void ClockingPrimitive::prepareSync() {
    tStatus status;
    publicRegisters_->setAndWrite(Public::kR8208_F0, 1, false, status);
    setSyncFlags(false, status);
    cpld_->selectSpiDevice(kSpiClockChip);
    tStatus::throwOnError(status);
    clockChipMap_->setAndWrite(Chip::kDCLKout0_1_PD, 1, false, status);
    clockChipMap_->setAndWrite(Chip::kDCLKout4_5_PD, 1, false, status);
    tStatus::throwOnError(status);
}

void ClockingPrimitive::synchronizeOutputs() {
    cpld_->selectSpiDevice(kSpiClockChip);
    // Pairs 0/1, 2/3 and 4/5 on, SYSREF output off: 0x73 each. A failed
    // transfer leaves its register dirty for the next synchronisation.
    for (const arm::FieldRef* pair : {&Chip::kR418, &Chip::kR438, &Chip::kR458}) {
        // A new status for each pair lets the remaining pairs be tried after a failure, and keeps
        // that failure out of the status thrown at the end.
        tStatus pairStatus;
        clockChipMap_->setAndWrite(*pair, 0x73, false, pairStatus);
    }
    tStatus status;
    clockChipMap_->set(Chip::kSYSREF_PLSR_PD, 1, status);
    clockChipMap_->set(Chip::kSYSREF_DDLY_PD, 1, status);
    clockChipMap_->set(Chip::kSYSREF_PD, 1, status);
    clockChipMap_->set(Chip::kSYSREF_GBL_PD, 1, status);
    clockChipMap_->set(Chip::kOSCin_PD, 0, status);
    clockChipMap_->set(Chip::kVCO_PD, 0, status);
    clockChipMap_->set(Chip::kVCO_LDO_PD, 0, status);
    clockChipMap_->set(Chip::kPLL1_PD, 0, status);
    // The eight fields above were changed only in the shadow; this one write sends them together,
    // with SYSREF down and the oscillator input, VCO and PLL1 up.
    clockChipMap_->write(Chip::kPLL1_PD, false, status);
    tStatus::throwOnError(status);
}

// A count of 3 makes three separate writes, since one transfer requests one step. Zero returns
// before the serial link is touched, and the first error ends the loop, so fewer steps than asked
// may have been made when this throws.
void ClockingPrimitive::issueLmkPulses(uint16_t count) {
    if (count == 0) return;
    cpld_->selectSpiDevice(kSpiClockChip);
    tStatus status;
    for (uint16_t i = 0; i < count && !status.isError(); ++i) {
        // The step count is a strobe: the shadow reads 0 again after the write.
        clockChipMap_->setAndWrite(Chip::kDDLYd_STEP_CNT, 1, false, status);
    }
    tStatus::throwOnError(status);
}

}  // namespace vuumbraconfig
