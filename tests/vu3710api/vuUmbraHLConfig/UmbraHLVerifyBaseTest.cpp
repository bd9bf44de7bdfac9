// The high-level verify: channel settings, scaling and digital-correction
// coefficients (with the faults of hostile calibration values refused), clock
// settings, settling defaults and the device-status check.
#include "vuUmbraHLConfig/UmbraHLVerifyBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "vu3710api/vuUmbraHLConfig/VerifyTesting.h"
#include "vuKestrelUtilities/UmbraUtilities.h"

namespace {

using devcaps_test::captureRaised;
using devcaps_test::text;
using namespace verify_test;

// NaN compares unequal even to itself, so the coefficient table, which also uses it as a marker,
// has to test for it with std::isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kSoftwareFault = static_cast<int32_t>(0xBFFA9178u);
constexpr int32_t kConfigNotFound = static_cast<int32_t>(0xBFFA8313u);
constexpr int32_t kTimebaseInvalid = static_cast<int32_t>(0xBFFA8311u);
constexpr int32_t kDcPower = static_cast<int32_t>(0xBFFA830Cu);
constexpr int32_t kWarmUp = static_cast<int32_t>(0xBFFA830Eu);

// The code a call raises, 0 when it raises none.
template <typename Call>
int32_t codeOf(Call&& call) {
    try {
        // Other exception types are not caught here and fail the test. Callers read 0 as accepted,
        // which works because the refusal codes they expect are nonzero.
        call();
    } catch (const vuerr::ExceptionBase& error) {
        return error.code();
    }
    return 0;
}

// A 1 MOhm, 1 V (range setting 3) request of channel 0 at offset 0.
hsaiKestrel::ChannelSettings oneVoltAt1MOhm(vuUmbraHLConfig::UmbraHLVerifyBase& verify) {
    // With no offset the request stays on the primary path, so offsetDacKey(3) and selfCalKey(2,
    // 3) name the entries behind the results. The tests that alter entries depend on that match.
    return verify.computeChannelSettings(0, 1, 2, 300e6, 1.0, 0.0);
}

TEST(UmbraHLVerifyChannel, FiftyOhmNeedsNoOffsetDacCalibration) {
    CalRecords records;
    // Emptying the table shows that the 50 Ohm path takes its offset code, the midpoint 0x8000 of
    // the 16-bit range, without a calibration entry.
    records.external.dcCompAttn.offsetDac.entries.clear();
    auto verify = makeVerify(records);
    const auto settings = verify->computeChannelSettings(1, 2, 1, 400e6, 2.5, 0.0);
    EXPECT_EQ(settings.channel, 1u);
    EXPECT_EQ(settings.coupling, 2u);
    EXPECT_EQ(settings.impedance, 1u);
    EXPECT_EQ(settings.bandwidthSetting, 1u);
    EXPECT_EQ(settings.verticalRangeSetting, 4);
    EXPECT_EQ(settings.offsetBeyondRange, 0u);
    EXPECT_EQ(settings.offsetDacCode, 0x8000);
    // The calibration look-ups key on the fields already set.
    EXPECT_EQ(settings.varnBandwidthCode, vutest::cal::bandwidthCode(1, 1));
    EXPECT_EQ(settings.varnAcDacCode, vutest::cal::acDacCode(1, 1));
    EXPECT_EQ(settings.adcCoreOffsets.coreOffset0, -2);
    // The first coefficient is derived from the whole key, including channel 1, impedance 1, range
    // setting 4 and primary path 0, so a look-up made before one of these was filled in would use
    // another key.
    EXPECT_EQ(settings.equalizationFilter.coefficients,
              (std::vector<double>{vutest::cal::keyValue({1, 1, 1, 4, 0, 2}), 0.5, -0.25}));
    EXPECT_EQ(settings.interleavingOffsetCorrection.controlWord, 7u);
    EXPECT_EQ(settings.varnControlSetting, 0);
    EXPECT_FALSE(settings.shortOffsetDacSettling);
}

TEST(UmbraHLVerifyChannel, ZeroCouplingAndImpedanceTakeTheDeviceDefaults) {
    // Impedance 0 has to become 2 before the range is checked: at impedance 1 even 5.5 V is
    // refused, while 10 V is accepted here.
    const auto settings = makeVerify()->computeChannelSettings(0, 0, 0, 100e6, 10.0, 0.0);
    EXPECT_EQ(settings.coupling, 1u);
    EXPECT_EQ(settings.impedance, 2u);
    EXPECT_EQ(settings.bandwidthSetting, 0u);
    EXPECT_EQ(settings.verticalRangeSetting, 6);
}

TEST(UmbraHLVerifyChannel, OneMegohmOffsetDacCodeFromTheCalibration) {
    // Offset 12 V at 10 V (setting 6) is beyond the primary path's 10 V.
    const auto settings = makeVerify()->computeChannelSettings(0, 1, 2, 300e6, 10.0, 12.0);
    EXPECT_EQ(settings.offsetBeyondRange, 1u);
    // Codes per volt at range setting 6. A positive offset lowers the code: 12 V takes 12 * 6553.6
    // / 6 = 13107.2 off the calibrated offset, and the result is floored.
    const double gain = 6553.6 / 6;
    const double offset = 32768.0 + vutest::cal::keyValue({0, 0, 1, 6, 1, 2}) / 1000.0;
    EXPECT_EQ(settings.offsetDacCode, static_cast<uint16_t>(std::floor(offset - 12.0 * gain)));
}

TEST(UmbraHLVerifyChannel, OffsetDacCodeMustFloorIntoSixteenBits) {
    struct Case {
        double calibratedOffset;
        double gain;
        int64_t code;  // -1: refused
    };
    // The request has offset 0 V, so the code is the floor of the calibrated offset alone: 65535.5
    // still gives 65535 and 0.75 gives 0, but -0.5 floors to -1 and 65536 needs a seventeenth bit.
    // A NaN gain still spoils the result because 0 * NaN is NaN. The range check must come before
    // the conversion to an integer, since NaN, infinity and 1e300 fit no integer type.
    for (const Case c : {Case{65535.0, 1.0, 65535},
                         {65535.5, 1.0, 65535},
                         {0.0, 1.0, 0},
                         {0.75, 1.0, 0},
                         {-0.5, 1.0, -1},
                         {65536.0, 1.0, -1},
                         {kNaN, 1.0, -1},
                         {kInf, 1.0, -1},
                         {-kInf, 1.0, -1},
                         {100.0, kNaN, -1},
                         {1e300, 1.0, -1}}) {
        CalRecords records;
        auto& entry = records.external.dcCompAttn.offsetDac.entries[offsetDacKey(3)];
        entry.offset = c.calibratedOffset;
        entry.gain = c.gain;
        // Built outside the capture: a bad entry must load without raising and be refused only
        // once a request uses it.
        auto verify = makeVerify(records);
        if (c.code >= 0) {
            EXPECT_EQ(oneVoltAt1MOhm(*verify).offsetDacCode, c.code) << c.calibratedOffset;
            continue;
        }
        const auto raised = captureRaised([&] { oneVoltAt1MOhm(*verify); });
        EXPECT_EQ(raised.code, kSoftwareFault) << c.calibratedOffset << " " << c.gain;
        EXPECT_EQ(raised.errorConstant, "vumxl::kErrorSoftwareFault");
        EXPECT_EQ(raised.entries, (std::vector<std::string>{text("")}));
    }
}

TEST(UmbraHLVerifyChannel, CapabilityAndCalibrationFailuresPassThrough) {
    auto verify = makeVerify();
    EXPECT_EQ(captureRaised([&] { verify->computeChannelSettings(2, 1, 2, 1e8, 1.0, 0.0); }).code,
              devcaps_test::kInvalidChannel);
    EXPECT_EQ(captureRaised([&] { verify->computeChannelSettings(0, 3, 2, 1e8, 1.0, 0.0); }).code,
              devcaps_test::kInvalidCoupling);
    EXPECT_EQ(captureRaised([&] { verify->computeChannelSettings(0, 1, -1, 1e8, 1.0, 0.0); }).code,
              devcaps_test::kInvalidImpedance);
    EXPECT_EQ(captureRaised([&] { verify->computeChannelSettings(0, 1, 1, 1e8, 5.5, 0.0); }).code,
              devcaps_test::kInvalidRange);
    EXPECT_EQ(captureRaised([&] { verify->computeChannelSettings(0, 1, 1, 1e8, 1.0, 0.5); }).code,
              devcaps_test::kInvalidOffset);
    CalRecords records;
    records.factory.iocValid = false;
    EXPECT_EQ(captureRaised([&] { oneVoltAt1MOhm(*makeVerify(records)); }).code,
              static_cast<int32_t>(0xBFFA8314u));
}

TEST(UmbraHLVerifyChannel, CopiesOwnTheirCoefficients) {
    // The temporary verify is destroyed at the end of this statement, so the settings must hold
    // their own coefficients and not refer back to it.
    auto settings = oneVoltAt1MOhm(*makeVerify());
    const auto copy = settings;
    settings.equalizationFilter.coefficients[0] = -7.0;
    EXPECT_EQ(copy.equalizationFilter.coefficients[0], vutest::cal::keyValue({0, 2, 1, 3, 0, 2}));
}

TEST(UmbraHLVerifyScaling, FormulasWithAndWithoutDigitalCorrection) {
    auto verify = makeVerify();
    const auto settings = oneVoltAt1MOhm(*verify);
    // Half of the 1 V range. With range adjust k, the two computations split the work: when the
    // correction is on, scaling multiplies by h / k and the digital correction by k / G, which
    // together give the h / G that scaling applies alone when it is off.
    const double h = 0.5;
    const double key = vutest::cal::keyValue(selfCalKey(2, 3));
    // The canonical self-calibration gain carries the key in millionths above 1, so a wrong entry
    // alters the result; a key value of 500 would give 1.0005.
    const double G = 1.0 + key / 1e6;
    const double O = key;
    auto on = verify->computeScalingCoefficients(settings, true, 0.25, 1.0);
    EXPECT_DOUBLE_EQ(on.gain, h);
    EXPECT_DOUBLE_EQ(on.offset, 0.25);
    // 0.5 / 0.5 = 1.0, which is 2 * h. The self calibration does not enter the scaling while the
    // correction is on.
    EXPECT_DOUBLE_EQ(verify->computeScalingCoefficients(settings, true, 0.25, 0.5).gain, 2 * h);
    const auto off = verify->computeScalingCoefficients(settings, false, 0.25, 1.0);
    EXPECT_DOUBLE_EQ(off.gain, (1 / G) * h);
    EXPECT_DOUBLE_EQ(off.offset, 0.25 - h * (O / G));
}

TEST(UmbraHLVerifyCorrection, FormulasAtBothImpedances) {
    auto verify = makeVerify();
    // A negative range adjust is valid and flips the sign of both results.
    const double k = -0.5;
    const auto fifty = verify->computeChannelSettings(0, 1, 1, 400e6, 1.0, 0.0);
    double key = vutest::cal::keyValue(selfCalKey(1, 3));
    double G = 1.0 + key / 1e6;
    auto dc = verify->computeDigitalCorrectionSettings(fifty, true, 0.0, k);
    EXPECT_DOUBLE_EQ(dc.gain, k / G);
    EXPECT_DOUBLE_EQ(dc.offset, -(key / G) * k);

    const auto megohm = oneVoltAt1MOhm(*verify);
    key = vutest::cal::keyValue(selfCalKey(2, 3));
    G = 1.0 + key / 1e6;
    const double Gd = 6553.6 / 3;
    const double Od = 32768.0 + vutest::cal::keyValue(offsetDacKey(3)) / 1000.0;
    // The DAC code was floored, so turning it back into volts leaves a small error: floor(Od) - Od
    // lies above -1 and at most at 0, which at Gd = 2184.53 codes per volt is less than 0.46 mV.
    // The trailing 0.0 is the requested offset, which would cancel the part of the code that it
    // caused.
    const double residual = (megohm.offsetDacCode - Od) / Gd + 0.0;
    dc = verify->computeDigitalCorrectionSettings(megohm, true, 0.0, k);
    EXPECT_DOUBLE_EQ(dc.gain, k / G);
    // The factor 2 / range turns the residual from volts into a fraction of half the range, so
    // that it can be combined with key / G before both are multiplied by k.
    EXPECT_DOUBLE_EQ(dc.offset, ((2.0 / 1.0) * residual - key / G) * k);

    dc = verify->computeDigitalCorrectionSettings(megohm, false, 0.0, k);
    EXPECT_EQ(dc.gain, 1.0);
    EXPECT_EQ(dc.offset, 0.0);
}

// Range adjust, then the self calibration, then the computation's own checks.
TEST(UmbraHLVerifyCoefficients, RefusalsInBothComputations) {
    using Compute = std::function<void(vuUmbraHLConfig::UmbraHLVerifyBase&,
                                       const hsaiKestrel::ChannelSettings&, bool, double)>;
    const Compute scaling = [](auto& v, const auto& s, bool on, double k) {
        v.computeScalingCoefficients(s, on, 0.0, k);
    };
    const Compute correction = [](auto& v, const auto& s, bool on, double k) {
        v.computeDigitalCorrectionSettings(s, on, 0.0, k);
    };
    struct Case {
        const char* name;
        double selfGain;   // NaN here means: keep the canonical entry
        bool removeSelf;   // the configuration is missing from the self calibration
        double rangeAdjust;
        bool correctionOn;
        int32_t scalingCode;     // 0: accepted
        int32_t correctionCode;  // 0: accepted
    };
    const int32_t kAdjust = devcaps_test::kInvalidRangeAdjust;
    // The correction flag decides which computation divides by the self-calibration gain G:
    // scaling when it is off, the digital correction when it is on. The other one ignores a bad G
    // and accepts. An infinite gain is refused although k / G would be a finite 0. The tiny values
    // are nonzero, yet 0.5 / 1e-320 exceeds the largest double and becomes infinite, so testing
    // the divisor against zero is not enough. The entry is looked up even when the correction is
    // off, which is why a missing one fails in both.
    const Case cases[] = {
        {"range adjust 1.5 before any look-up", kNaN, true, 1.5, true, kAdjust, kAdjust},
        {"range adjust -1.5", kNaN, true, -1.5, false, kAdjust, kAdjust},
        {"range adjust NaN", kNaN, false, kNaN, false, kAdjust, kAdjust},
        {"missing configuration, correction off", kNaN, true, 1.0, false, kConfigNotFound,
         kConfigNotFound},
        {"missing configuration, correction on", kNaN, true, 1.0, true, kConfigNotFound,
         kConfigNotFound},
        {"range adjust 0, correction on", kNaN, false, 0.0, true, kAdjust, kAdjust},
        {"range adjust 0, correction off", kNaN, false, 0.0, false, 0, 0},
        {"zero gain, correction off", 0.0, false, 1.0, false, kSoftwareFault, 0},
        {"zero gain, correction on", 0.0, false, 1.0, true, 0, kSoftwareFault},
        {"infinite gain", kInf, false, 1.0, true, 0, kSoftwareFault},
        {"infinite gain, correction off", -kInf, false, 1.0, false, kSoftwareFault, 0},
        {"tiny gain", 1e-320, false, 1.0, false, kSoftwareFault, 0},
        {"tiny range adjust", kNaN, false, 1e-320, true, kSoftwareFault, 0},
    };
    for (const Case& c : cases) {
        CalRecords records;
        auto& self = records.self.gainAndOffset.entries;
        if (!std::isnan(c.selfGain)) self[selfCalKey(1, 3)].gain = c.selfGain;
        auto verify = makeVerify(records);
        // Computed before the entry is removed, so a missing configuration can only be met in the
        // two computations under test.
        const auto settings = verify->computeChannelSettings(0, 1, 1, 400e6, 1.0, 0.0);
        if (c.removeSelf) {
            CalRecords without;
            without.self.gainAndOffset.entries.erase(selfCalKey(1, 3));
            verify = makeVerify(without);
        }
        for (const auto& [compute, code] :
             {std::pair{scaling, c.scalingCode}, std::pair{correction, c.correctionCode}}) {
            EXPECT_EQ(codeOf([&] { compute(*verify, settings, c.correctionOn, c.rangeAdjust); }),
                      code)
                << c.name;
        }
    }
}

TEST(UmbraHLVerifyCoefficients, OffsetDacGainMustBePositive) {
    for (const double gain : {0.0, -1.0, kNaN}) {
        auto verify = makeVerify();
        // The channel settings use the canonical gain because computeChannelSettings itself
        // refuses a NaN gain; only the digital correction then meets the altered entry.
        const auto settings = oneVoltAt1MOhm(*verify);
        CalRecords records;
        records.external.dcCompAttn.offsetDac.entries[offsetDacKey(3)].gain = gain;
        verify = makeVerify(records);
        EXPECT_EQ(captureRaised([&] {
                      verify->computeDigitalCorrectionSettings(settings, true, 0.0, 1.0);
                  }).code,
                  kSoftwareFault)
            << gain;
        // With the correction off the DAC gain is not used, so the same entries are accepted.
        EXPECT_NO_THROW(verify->computeDigitalCorrectionSettings(settings, false, 0.0, 1.0));
    }
}

TEST(UmbraHLVerifyClock, SettingsPerClocking) {
    struct Case {
        const char* name;
        uint32_t clockType, reference, externalSource;
        bool calibrated;
        double referenceRate, sampleRate;
        hsaiKestrel::ClockSettings expected;
    };
    const auto record = [](uint32_t type, uint32_t reference, double referenceRate,
                           uint32_t externalSource, double externalRate, double dataRate,
                           double sampleRate, uint32_t phaseCode, uint32_t config,
                           uint32_t ticks) {
        hsaiKestrel::ClockSettings s;
        s.clockType = type;
        s.referenceClockSource = reference;
        s.referenceClockRate = referenceRate;
        s.externalSampleClockSource = externalSource;
        s.externalSampleClockRate = externalRate;
        s.dataClockRate = dataRate;
        s.sampleClockRate = sampleRate;
        s.phaseDacCode = phaseCode;
        s.clockConfigValue = config;
        s.phaseDacSettlingTicks = ticks;
        // These two are the same in all rows. The divider ties the rates together: 1e9 / 8 =
        // 125e6, the data clock rate of each row.
        s.clockDividerSelect = 0;
        s.dataClockDivider = 8;
        return s;
    };
    // Arguments that the chosen clocking does not use must not matter: the external row passes
    // reference 3 and rate 5.0 and gets 0 for both, and the PXI row passes rate 123.0 and gets
    // 1e7. The calibrated flag makes a difference for the onboard clock, where it replaces the
    // fixed code 2703 with the calibrated one.
    const Case cases[] = {
        {"external sample clock", 1, 3, 1, true, 5.0, 1e9,
         record(1, 0, 0.0, 1, 1e9, 1e9 / 8, 1e9, 0, 1, 750000)},
        {"PXI reference", 0, 2, 1, false, 123.0, 7.0,
         record(0, 2, 1e7, 0, 0.0, 125e6, 1e9, 2048, 3000, 750000)},
        {"CLK IN reference", 0, 1, 0, true, 1e7, 0.0,
         record(0, 1, 1e7, 0, 0.0, 125e6, 1e9, 2048, 3000, 750000)},
        {"onboard, uncalibrated", 0, 0, 0, false, 5.0, 0.0,
         record(0, 0, 0.0, 0, 0.0, 125e6, 1e9, 2703, 25, 10000)},
        {"onboard, calibrated", 0, 0, 0, true, 5.0, 0.0,
         record(0, 0, 0.0, 0, 0.0, 125e6, 1e9, vutest::cal::kTimebaseCode, 25, 10000)},
    };
    auto verify = makeVerify();
    for (const Case& c : cases) {
        const auto s = verify->computeClockSettings(c.clockType, c.reference, c.externalSource,
                                                    c.calibrated, c.referenceRate, c.sampleRate);
        const auto& e = c.expected;
        EXPECT_EQ(s.clockType, e.clockType) << c.name;
        EXPECT_EQ(s.referenceClockSource, e.referenceClockSource) << c.name;
        EXPECT_EQ(s.referenceClockRate, e.referenceClockRate) << c.name;
        EXPECT_EQ(s.externalSampleClockSource, e.externalSampleClockSource) << c.name;
        EXPECT_EQ(s.externalSampleClockRate, e.externalSampleClockRate) << c.name;
        EXPECT_EQ(s.dataClockRate, e.dataClockRate) << c.name;
        EXPECT_EQ(s.sampleClockRate, e.sampleClockRate) << c.name;
        EXPECT_EQ(s.phaseDacCode, e.phaseDacCode) << c.name;
        EXPECT_EQ(s.clockConfigValue, e.clockConfigValue) << c.name;
        EXPECT_EQ(s.phaseDacSettlingTicks, e.phaseDacSettlingTicks) << c.name;
        EXPECT_EQ(s.clockDividerSelect, e.clockDividerSelect) << c.name;
        EXPECT_EQ(s.dataClockDivider, e.dataClockDivider) << c.name;
    }
}

TEST(UmbraHLVerifyClock, Refusals) {
    auto verify = makeVerify();
    EXPECT_EQ(captureRaised([&] { verify->computeClockSettings(0, 4, 0, false, 0, 0); }).code,
              devcaps_test::kInvalidReferenceSource);
    EXPECT_EQ(captureRaised([&] { verify->computeClockSettings(0, 1, 0, false, 2e7, 0); }).code,
              devcaps_test::kInvalidReferenceRate);
    EXPECT_EQ(captureRaised([&] { verify->computeClockSettings(1, 0, 2, false, 0, 1e9); }).code,
              devcaps_test::kInvalidExternalSource);
    EXPECT_EQ(captureRaised([&] { verify->computeClockSettings(1, 0, 0, false, 0, 5e8); }).code,
              devcaps_test::kInvalidExternalRate);
    CalRecords records;
    // Only a calibrated onboard request needs the timebase calibration, so the same verify still
    // answers the uncalibrated one with the fixed code 2703.
    records.external.timebase.timebaseCalValid = false;
    verify = makeVerify(records);
    EXPECT_EQ(captureRaised([&] { verify->computeClockSettings(0, 0, 0, true, 0, 0); }).code,
              kTimebaseInvalid);
    EXPECT_EQ(verify->computeClockSettings(0, 0, 0, false, 0, 0).phaseDacCode, 2703u);
}

TEST(UmbraHLVerifyClock, DefaultSettingsUseTheCalibratedTimebase) {
    auto verify = makeVerify();
    auto s = verify->computeDefaultClockSettings(false, 0, false, 0.0, 0.0);
    EXPECT_EQ(s.phaseDacCode, vutest::cal::kTimebaseCode);
    // An external sample clock overrides the reference: the 2 passed here comes back as source 0.
    s = verify->computeDefaultClockSettings(true, 2, true, 0.0, 1e9);
    EXPECT_EQ(s.clockType, 1u);
    EXPECT_EQ(s.externalSampleClockSource, 1u);
    EXPECT_EQ(s.referenceClockSource, 0u);
}

TEST(UmbraHLVerifySettling, DefaultsFromTheCapabilities) {
    const auto d = makeVerify()->computeDefaultSettings();
    // The call takes no arguments, so these numbers belong to the kind7 capabilities that
    // makeVerify passes in.
    EXPECT_EQ(d.settlingValueA, 100000u);
    EXPECT_EQ(d.settlingValueB, 75000u);
    EXPECT_EQ(d.settlingValueC, 1u);
    EXPECT_EQ(d.settlingValueD, 100000u);
    EXPECT_EQ(d.settlingValueE, 50000u);
}

TEST(UmbraHLVerifyStatus, WarmUpFirstThenDcPower) {
    struct Case {
        uint32_t word;
        int32_t code;
        const char* constant;
        const char* message;
    };
    // Bit 0x080 means the warm-up is done and bit 0x004 that DC power is bad. Word 0x004 fails
    // both checks and reports the warm-up, which fixes their order; 0x084 passes the first and
    // fails the second. 0x1FB sets the low nine bits except 0x004 and is accepted.
    const Case cases[] = {
        {0x004, kWarmUp, "hsaiConfigErrors::kErrorDeviceInitialization", "Warm-up not done"},
        {0x000, kWarmUp, "hsaiConfigErrors::kErrorDeviceInitialization", "Warm-up not done"},
        {0x084, kDcPower, "hsaiConfigErrors::kErrorDcPower", "DC power not good"},
        // The other flags are not examined.
        {0x1FB, 0, "", ""},
        {0x080, 0, "", ""},
    };
    auto verify = makeVerify();
    for (const Case& c : cases) {
        const auto check = [&] {
            verify->checkDeviceStatus(hsaiKestrel::DeviceStatus::fromWord(c.word));
        };
        if (c.code == 0) {
            EXPECT_EQ(codeOf(check), 0) << c.word;
            continue;
        }
        const auto raised = captureRaised(check);
        EXPECT_EQ(raised.code, c.code) << c.word;
        EXPECT_EQ(raised.errorConstant, c.constant);
        EXPECT_EQ(raised.component, "vu3710api");
        EXPECT_EQ(raised.entries, (std::vector<std::string>{text(c.message)}));
    }
}

TEST(UmbraHLVerify, KeepsItsReferencesAlive) {
    auto caps = devcaps_test::kind7();
    auto cal = std::make_shared<vuUmbraCalData::UmbraCalData>(
        vutest::cal::canonicalFactoryBlob(), vutest::cal::canonicalExternalBlob(),
        vutest::cal::canonicalSelfBlob());
    // A weak pointer adds no ownership, so it tells whether the verify still holds the data once
    // the local pointers are gone.
    const std::weak_ptr<vuUmbraCalData::UmbraCalData> weakCal = cal;
    auto verify = vuUmbraHLConfig::makeUmbraHLVerify(caps, cal);
    cal.reset();
    caps.reset();
    EXPECT_FALSE(weakCal.expired());
    EXPECT_EQ(verify->computeChannelSettings(0, 1, 2, 1e8, 1.0, 0.0).verticalRangeSetting, 3);
    verify.reset();
    // Expiry now shows that the verify was the last owner and that nothing else keeps the
    // calibration data alive.
    EXPECT_TRUE(weakCal.expired());
}

}  // namespace
