/*
 * Fills the capability tables from which KestrelDevCaps answers. The constructor of the 1 GS/s
 * class writes the full set, and the low-bandwidth constructor, which runs after it, overwrites
 * just the entries that differ. A value changed in initializeTables() therefore reaches both
 * modules unless the variant replaces it. Range settings run from 1 to 9 and are the common key of
 * the volts and offset tables.
 */
#include "vuKestrelDevCaps/3710/Umbra1GSpsDevCaps.h"

#include "vuKestrelUtilities/UmbraUtilities.h"

namespace hsaiKestrel {

namespace {

constexpr uint32_t kRangeSettings = 9;

}  // namespace

Umbra1GSpsDevCaps::Umbra1GSpsDevCaps() {
    // The qualified name calls this class's version without virtual dispatch; during construction
    // no further derived override could be reached anyway.
    Umbra1GSpsDevCaps::initializeTables();
}

void Umbra1GSpsDevCaps::initializeTables() {
    modelKind = 7;
    numberOfChannels = 2;
    adcResolutionBits = 14;
    for (uint32_t setting = 1; setting <= kRangeSettings; ++setting) {
        rangeVolts[static_cast<int32_t>(setting)] =
            UmbraUtilities::verticalRangeSettingToVolts(setting);
    }
    maxRange50Ohm = 5.0;
    maxRange1MOhm = 100.0;
    rangeSettingCount = static_cast<int32_t>(kRangeSettings);
    allowedCouplings = {1, 2};
    defaultCoupling = 1;
    allowedImpedances = {kImpedance50Ohm, kImpedance1MOhm};
    defaultImpedance = kImpedance1MOhm;
    // The full-bandwidth entries repeat fullBandwidth50Ohm and fullBandwidth1MOhm below:
    // getBandwidth reads the maps, verifyBandwidth the single values, so the two must agree.
    bandwidths50Ohm = {{kBandwidthSettingLimited, 150e6}, {kBandwidthSettingFull, 400e6}};
    bandwidths1MOhm = {{kBandwidthSettingLimited, 150e6}, {kBandwidthSettingFull, 300e6}};
    fullBandwidth50Ohm = 400e6;
    fullBandwidth1MOhm = 300e6;
    // With both limits at zero, verifyVerticalOffset accepts no offset but 0 V at 50 ohm.
    minOffset50Ohm = 0.0;
    maxOffset50Ohm = 0.0;
    // Offset limits at 1 MOhm and of the primary path, by range setting.
    constexpr double kOffset1MOhm[kRangeSettings] = {5.0,   5.0,   5.0,   248.75, 247.5,
                                                     245.0, 237.5, 225.0, 200.0};
    constexpr double kPrimaryPathLimit[kRangeSettings] = {5.0,  5.0,  5.0,  10.0, 10.0,
                                                          10.0, 25.0, 25.0, 25.0};
    for (uint32_t index = 0; index < kRangeSettings; ++index) {
        // The arrays count from 0 and the settings from 1: index 3 fills setting 4 with -248.75
        // and 248.75 V and a primary path limit of 10.0.
        const auto setting = static_cast<int32_t>(index + 1);
        minOffset1MOhm[setting] = -kOffset1MOhm[index];
        maxOffset1MOhm[setting] = kOffset1MOhm[index];
        primaryPathOffsetLimit[setting] = kPrimaryPathLimit[index];
    }
    // Equal bounds admit exactly one rate, since verifyRate compares without a tolerance; the
    // external clock rate below works the same way.
    minReferenceClockRate = 10e6;
    maxReferenceClockRate = 10e6;
    allowedReferenceClockSources = {0, 1, 2, 3};
    allowedExternalClockSources = {0, 1};
    minExternalClockRate = 1e9;
    maxExternalClockRate = 1e9;
    onboardSampleClockRate = 1e9;
    fpgaClockRate = 125e6;
    allowedExportedClocks = {0, 2};
    allowedOutputTerminals = {0, 1, 2};
    dacCodeLimits = {65535, 0, 65535, 0, 2047, 0, 4095, 0, 4095, 0};
    clockSettleTime = 750000;
    onboardRefPhaseDacSettleTime = 10000;
    overloadResetWait = 10;
    settlingParameter0 = 100000;
    settlingParameter1 = 75000;
    settlingParameter2 = 1;
    impedanceSettlingParameter = {{kImpedance50Ohm, 50000}, {kImpedance1MOhm, 100000}};
    hardwareInitParameter = 50000;
    settlingConstant1 = 1250000;
    settlingConstant2 = 200000;
    settlingStartValue = 500000;
    maximumSampleRate = 1e9;
    commitTimeout = 100;
    integerParameter = 50;
    tdcClockPeriod = 4e-9;
    timebaseAdjustmentResolution = 1e-9;
    ioConnectorAnalogDelay = 1.2372e-6;
    frontEndControlFlag = false;
    auxClockWord = 920;
    onboardSampleClockParameter = 0;
    timebaseAdjustmentScale = 2;
    clockSettingsTailParameter = 8;
    externalRefClockParameter = 3000;
    onboardRefClockParameter = 25;
    externalSampleClockParameter = 1;
    externalRefPhaseDacCode = 2048;
    defaultOnboardPhaseDacCode = 2703;
}

Umbra1GSpsLowBWDevCaps::Umbra1GSpsLowBWDevCaps() {
    modelKind = 8;
    // Limits and map entries change together here, so that getBandwidth and verifyBandwidth both
    // use 200 MHz; the limited bandwidth stays at the inherited 150 MHz.
    fullBandwidth50Ohm = 200e6;
    fullBandwidth1MOhm = 200e6;
    bandwidths50Ohm[kBandwidthSettingFull] = 200e6;
    bandwidths1MOhm[kBandwidthSettingFull] = 200e6;
    impedanceSettlingParameter[kImpedance1MOhm] = 75000;
    settlingConstant2 = 75000;
    ioConnectorAnalogDelay = 1.2387976e-6;
}

}  // namespace hsaiKestrel
