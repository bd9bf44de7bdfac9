// The high-level commit's clock commit with its fallback, clock phase and
// synchronisation, settling, status and sensor operations.
#include <vu3710u.h>

#include "codes/DeviceStatusCodes.h"
#include "vuUmbraHLConfig/UmbraHLCommitHardware.h"
#include "vuapal/Clock.h"

namespace vuUmbraHLConfig {

namespace {

// Error source and line numbers that the raise calls here pass on. The lines are fixed constants,
// so a report keeps naming the same place when this code moves.
constexpr const char* kSource = "UmbraHLCommitHardware";
constexpr const char* kLibraryCodeConstant = "error____code_____";
constexpr uint32_t kExportLine = 454;
// Entries follow the order of the reads in readPower, not the rail number: index 0 belongs to rail
// 2, index 1 to rail 0 and index 2 to rail 1.
constexpr uint32_t kPowerLines[] = {618, 619, 620};  // kind 1: p2, p0, p1
constexpr uint32_t kPowerRail2Line = 623;
constexpr uint32_t kPowerRail2Kind4Line = 628;
constexpr uint32_t kPowerRail0Line = 632;
constexpr uint32_t kPowerRail1Line = 633;
constexpr uint32_t kTemperatureKind1Lines[] = {646, 647};  // sensor 1, sensor 4
constexpr uint32_t kTemperatureKind2Line = 650;
constexpr uint32_t kTemperatureKind3Line = 653;
constexpr uint32_t kTemperatureOtherLine = 657;
constexpr uint32_t kClockingStatusLine = 665;
constexpr uint32_t kClockFaultLine = 668;
constexpr double kFixedPowerWatts = 38.25;
// Mask 0x0008, which readDeviceStatus clears from the status word once an external sample clock is
// committed.
constexpr uint16_t kStatusClockUnlockedBit = 1u << 3;
constexpr uint16_t kStatusWordBits = 0x1FF;
constexpr int64_t kNanosecondsPerMillisecond = 1000000;

// A failed device-utility call, its code thrown unchanged.
[[noreturn]] void raiseLibraryCode(int32_t code, uint32_t line) {
    vucodes::raise(vucodes::StatusCode{code, kLibraryCodeConstant}, kSource, line);
}

bool bit(uint32_t word, unsigned n) {
    return ((word >> n) & 1u) != 0;
}

}  // namespace

// The clock sequence used by the fallback in commitClockSettings, which runs the same steps inline
// for the requested clock. The committed flag is set last, so an exception in any earlier step
// leaves it as it was.
void UmbraHLCommitHardware::runClockCommit(const hsaiKestrel::ClockSettings& settings,
                                           int32_t mirrorSource, int32_t mirrorType) {
    configPrimitives_.applyClockSettings(settings);
    configPrimitives_.initializeAdc();
    configPrimitives_.waitForJesdSync();
    configPrimitives_.synchronizeAdcAndClock();
    configPrimitives_.writeClockConfigurationMirror(mirrorSource, mirrorType);
    configPrimitives_.setClockCommitted(true);
}

// Chooses the phase DAC code, marks the clock uncommitted, writes the DAC, applies the clock and
// then initializes and synchronizes the ADC. When a step throws, the caller gets the exception;
// the flag is then false unless the onboard fallback completed.
void UmbraHLCommitHardware::commitClockSettings(const hsaiKestrel::ClockSettings& settings) {
    bool writePhase = settings.clockType == 0;
    uint16_t code = static_cast<uint16_t>(settings.phaseDacCode & 0xFFFF);
    bool mirror = false;
    const uint32_t reference = settings.referenceClockSource;
    // For reference sources 1 to 3, a phase state already enabled in the FPGA wins over the code
    // in settings, and the DAC is then written even when clockType is not 0. With phaseDacCode
    // 0x8000 and an enabled FPGA code of 0x7000, 0x7000 is written.
    if (reference >= 1 && reference <= 3) {
        int16_t fpgaCode = 0;
        bool enabled = false;
        configPrimitives_.readFpgaPhaseDacState(fpgaCode, enabled);
        if (enabled) {
            code = static_cast<uint16_t>(fpgaCode);
            writePhase = true;
        }
        // Mirroring is requested just when the code comes from settings; a code that was read from
        // the FPGA is not sent back to it.
        mirror = !enabled;
    }
    // Cleared before the first write below, so a failure halfway cannot leave the earlier commit
    // looking valid.
    configPrimitives_.setClockCommitted(false);
    const auto ticks = static_cast<int32_t>(settings.phaseDacSettlingTicks);
    if (writePhase) {
        // Reference source 0 goes through DAC B, any other source through DAC A. Only the DAC A
        // call takes the mirror flag.
        if (reference != 0) {
            configPrimitives_.writePhaseDacA(code, ticks, mirror);
        } else {
            configPrimitives_.writePhaseDacB(code, ticks);
        }
    }
    // Only applying the settings is guarded. An exception from the ADC initialization or the
    // synchronization further down goes straight to the caller without a fallback.
    try {
        configPrimitives_.applyClockSettings(settings);
    } catch (const vuerr::Exception& error) {
        // A referenced onboard clock that failed falls back to the onboard
        // timebase without reference, then reports the first error.
        if (settings.clockType == 0 && reference != 0) {
            hsaiKestrel::ClockSettings onboard = settings;
            onboard.clockType = 0;
            onboard.referenceClockSource = 0;
            onboard.referenceClockRate = 0.0;
            // Mirror values 0, 0 record the onboard clock without reference. When this succeeds
            // the flag is true although the caller still gets an exception. When it throws, its
            // own error leaves the handler and the first one is not reported.
            runClockCommit(onboard, 0, 0);
        }
        throw vuerr::Exception(error);
    }
    configPrimitives_.initializeAdc();
    configPrimitives_.waitForJesdSync();
    configPrimitives_.synchronizeAdcAndClock();
    configPrimitives_.writeClockConfigurationMirror(static_cast<int32_t>(reference),
                                                    static_cast<int32_t>(settings.clockType));
    configPrimitives_.setClockCommitted(true);
}

// The committed flag is both stored in the out parameter and returned. The source and type are
// filled in even when it is false, so check it before relying on them.
bool UmbraHLCommitHardware::readClockCommitState(int32_t& referenceClockSource,
                                                 int32_t& clockType, bool& committed) {
    configPrimitives_.readClockConfigurationMirror(referenceClockSource, clockType);
    committed = configPrimitives_.isClockCommitted();
    return committed;
}

void UmbraHLCommitHardware::prepareClockSync() {
    configPrimitives_.prepareClockSync();
}

bool UmbraHLCommitHardware::checkJesdSync() {
    return configPrimitives_.checkJesdSync();
}

double UmbraHLCommitHardware::readFpgaPhaseValue() {
    return configPrimitives_.readFpgaPhaseValue();
}

void UmbraHLCommitHardware::writeFpgaPhaseValue(double value) {
    configPrimitives_.writeFpgaPhaseValue(value);
}

void UmbraHLCommitHardware::writePhaseDacA(uint16_t code, int32_t settlingTicks, bool mirror) {
    configPrimitives_.writePhaseDacA(code, settlingTicks, mirror);
}

void UmbraHLCommitHardware::writePhaseDacB(uint16_t code, int32_t settlingTicks) {
    configPrimitives_.writePhaseDacB(code, settlingTicks);
}

void UmbraHLCommitHardware::issueClockPulses(uint16_t count) {
    configPrimitives_.issueClockPulses(count);
}

// A 0 in either argument switches the output off, whatever the other holds: (1, 0) is accepted as
// off, (2, 1) and (2, 2) switch it on, and (1, 1) or (2, 3) throws.
void UmbraHLCommitHardware::configureExportClock(int32_t exportedClock, uint32_t destination) {
    if (exportedClock == 0 || destination == 0) {
        configPrimitives_.configureClockOutput(false);
    } else if (exportedClock == 2 && (destination == 1 || destination == 2)) {
        configPrimitives_.configureClockOutput(true);
    } else {
        vucodes::raise(vucodes::kInvalidExportedClock, kSource, kExportLine,
                       [](vuxlator::json1::OrderedDataWriter& writer) {
                           writer.addComment("Invalid Export Clock configuration");
                       });
    }
}

void UmbraHLCommitHardware::configureCalDacSettling(
    int32_t calDacSettlingTicks, const vuUmbraHLConfig::SettlingDefaults& settling) {
    configPrimitives_.configureSettling(settling);
    configPrimitives_.setCalDacSettlingTicks(calDacSettlingTicks);
}

bool UmbraHLCommitHardware::isDramReady() {
    return configPrimitives_.isDramReady();
}

// Polls the ready state and yields the processor between reads. The memory is read at least once,
// so a limit of 0 makes a single check. With a limit of 5 ms, a pass that starts after 5.1 ms
// still reads once more before giving up.
bool UmbraHLCommitHardware::waitForDramReady(uint32_t timeLimitMs) {
    // Widened before the multiplication, because 5000 ms is already 5,000,000,000 ns, more than 32
    // bits hold.
    const int64_t limit = static_cast<int64_t>(timeLimitMs) * kNanosecondsPerMillisecond;
    const int64_t start = nVUAPAL000::monotonicNanoseconds();
    for (;;) {
        // The limit is judged on the time before the read: a ready read wins.
        const int64_t elapsed = nVUAPAL000::monotonicNanoseconds() - start;
        if (configPrimitives_.isDramReady()) return true;
        nVUAPAL000::yieldProcessor();
        if (elapsed >= limit) return false;
    }
}

void UmbraHLCommitHardware::writeInterleavingOffsetCorrection(uint8_t channel, uint8_t enable,
                                                              bool remember) {
    configPrimitives_.writeInterleavingOffsetCorrection(channel, enable, 0, remember);
}

void UmbraHLCommitHardware::startSettlingTimer(int32_t ticks) {
    configPrimitives_.startSettlingTimer(ticks);
}

// Waits for settling, then for both channels writes enable 0, reads the correction state and
// writes the final enable. Both zero writes and the default write pass remember as false, so only
// a state reported as valid is remembered.
void UmbraHLCommitHardware::settleThenReadIoc(int32_t timeLimitMs) {
    configPrimitives_.waitForSettling(timeLimitMs);
    for (uint8_t channel = 0; channel < 2; ++channel) {
        writeInterleavingOffsetCorrection(channel, 0, false);
        uint8_t enable = 0;
        uint8_t valid = 0;
        configPrimitives_.readIocState(channel, enable, valid);
        // A valid state is written back as read, so enable 0 stays off. Without a valid state the
        // value read is ignored and the correction is switched on.
        if (valid != 0) {
            writeInterleavingOffsetCorrection(channel, enable, true);
        } else {
            writeInterleavingOffsetCorrection(channel, 1, false);
        }
    }
}

uint16_t UmbraHLCommitHardware::readDeviceStatus() {
    int32_t reference = 0;
    int32_t clockType = 0;
    bool committed = false;
    readClockCommitState(reference, clockType, committed);
    uint16_t word = configPrimitives_.readDeviceStatus();
    // Bit 3 is dropped only for a committed clock of type 1: 0x000A becomes 0x0002. While a commit
    // is unfinished, or with the onboard clock, the bit is passed on.
    if (committed && clockType == 1) word &= static_cast<uint16_t>(~kStatusClockUnlockedBit);
    // Keeps bits 0 to 8, so 0x0E08 is returned as 0x0008.
    return word & kStatusWordBits;
}

void UmbraHLCommitHardware::strobeAdcRegister68() {
    configPrimitives_.strobeAdcRegister68();
}

void UmbraHLCommitHardware::setAdcRegister68Bit2() {
    configPrimitives_.setAdcRegister68Bit2();
}

void UmbraHLCommitHardware::clearAdcRegister68Bit2() {
    configPrimitives_.clearAdcRegister68Bit2();
}

void UmbraHLCommitHardware::clearEqualizationFilterMask() {
    configPrimitives_.clearEqualizationFilterMask();
}

// All flags come from one register read and so belong to the same moment. Bits without a field,
// such as bit 3, are dropped; 0x80000001 sets bit0 and bit31.
FpgaStatusFlags UmbraHLCommitHardware::readFpgaStatusRegister() {
    const uint32_t word = configPrimitives_.readFpgaStatus();
    FpgaStatusFlags flags;
    flags.bit0 = bit(word, 0);
    flags.bit1 = bit(word, 1);
    flags.bit2 = bit(word, 2);
    flags.bit4 = bit(word, 4);
    flags.bit5 = bit(word, 5);
    flags.bit6 = bit(word, 6);
    flags.bit7 = bit(word, 7);
    flags.bit16 = bit(word, 16);
    flags.bit24 = bit(word, 24);
    flags.bit25 = bit(word, 25);
    flags.bit26 = bit(word, 26);
    flags.bit27 = bit(word, 27);
    flags.bit28 = bit(word, 28);
    flags.bit31 = bit(word, 31);
    return flags;
}

std::vector<int32_t> UmbraHLCommitHardware::readCommittedImpedances() {
    return configPrimitives_.readCommittedImpedances();
}

std::vector<int32_t> UmbraHLCommitHardware::readCommittedVerticalRanges() {
    return configPrimitives_.readCommittedVerticalRanges();
}

std::vector<int32_t> UmbraHLCommitHardware::readCommittedCouplings() {
    return configPrimitives_.readCommittedCouplings();
}

// Shared call path for the power and temperature reads, which have the same signature. Only
// negative codes throw; with a zero or positive code the value is returned. The line tells apart
// reads of the same sensor made for different kinds.
double UmbraHLCommitHardware::sensor(int32_t (*read)(const char*, int32_t, double*),
                                     int32_t number, uint32_t line) {
    double value = 0.0;
    const int32_t code = read(resourceName_.c_str(), number, &value);
    if (code < 0) raiseLibraryCode(code, line);
    return value;
}

double UmbraHLCommitHardware::readPower(uint32_t kind) {
    switch (kind) {
        case 1: {
            const double p2 = sensor(vu3710u_readPower, 2, kPowerLines[0]);
            const double p0 = sensor(vu3710u_readPower, 0, kPowerLines[1]);
            const double p1 = sensor(vu3710u_readPower, 1, kPowerLines[2]);
            // What rail 2 carries beyond rails 0 and 1: readings of 30, 10 and 5 give 15. The
            // three values are read one after another, so a changing load can shift the result.
            return p2 - (p0 + p1);
        }
        case 2: return sensor(vu3710u_readPower, 2, kPowerRail2Line);
        case 3: return kFixedPowerWatts;
        case 4: return sensor(vu3710u_readPower, 2, kPowerRail2Kind4Line);
        // Kind 0 and every kind above 4 end here and give the sum of rails 0 and 1.
        default: {
            const double p0 = sensor(vu3710u_readPower, 0, kPowerRail0Line);
            const double p1 = sensor(vu3710u_readPower, 1, kPowerRail1Line);
            return p0 + p1;
        }
    }
}

double UmbraHLCommitHardware::readTemperature(uint32_t kind) {
    switch (kind) {
        case 1: {
            const double t1 = sensor(vu3710u_readTemperature, 1, kTemperatureKind1Lines[0]);
            const double t4 = sensor(vu3710u_readTemperature, 4, kTemperatureKind1Lines[1]);
            // A difference, not a temperature: sensor 4 at 60 and sensor 1 at 45 give 15, and the
            // result is negative when sensor 1 is the warmer.
            return t4 - t1;
        }
        case 2: return sensor(vu3710u_readTemperature, 1, kTemperatureKind2Line);
        case 3: return sensor(vu3710u_readTemperature, 4, kTemperatureKind3Line);
        default: return sensor(vu3710u_readTemperature, 0, kTemperatureOtherLine);
    }
}

// Separates two failures: a negative return code means the call itself failed and is thrown
// unchanged, while a successful call with a non-zero status raises the clock fault.
void UmbraHLCommitHardware::readClockingStatus() {
    int32_t status = 0;
    const int32_t code = vu3710u_readClockingStatus(resourceName_.c_str(), &status);
    if (code < 0) raiseLibraryCode(code, kClockingStatusLine);
    if (status != 0) vucodes::raise(vucodes::kClockFault, kSource, kClockFaultLine);
}

void UmbraHLCommitHardware::readIocState(uint8_t channel, uint8_t& enable, uint8_t& valid) {
    configPrimitives_.readIocState(channel, enable, valid);
}

void UmbraHLCommitHardware::readCpldRevisionDate(uint8_t& year, uint8_t& month, uint8_t& day,
                                                 uint8_t& hour) {
    configPrimitives_.readCpldRevisionDate(year, month, day, hour);
}

}  // namespace vuUmbraHLConfig
