// The default board's calibration: what a calibrated board holds, so that a
// session on it scales its samples into the configured range. Unit gains and
// no offsets (the offset DAC at mid-scale at zero volts), pass-through
// equalization, no interleaving correction, the timebase DAC at mid-scale,
// and the TDC and phase calibrations of the board model (10 ps per TDC count,
// phase DAC code 2048 + 2e12 x phase). The blobs are written by the
// calibration tests' record writer, so that the stand-in and the tests share
// one encoding.
#include "DefaultAreas.h"

#include "vu3710api/vuUmbraCalData/CanonicalCalRecords.h"
#include "vu3710u_testcontrol.h"

namespace vu3710u_standin {

namespace {

using vuUmbraCalData::tDeviceConfigurationKey;
using vutest::cal::kChannels;
using vutest::cal::validRange;

constexpr uint8_t kBandwidthCode = 64;
constexpr uint16_t kMidScale = 0x8000;

vuUmbraCalData::FactoryCalData factoryRecord() {
    vuUmbraCalData::FactoryCalData record;
    for (uint32_t ch = 0; ch < kChannels; ++ch) {
        for (uint32_t stage = 0; stage < 3; ++stage)
            record.varnBandwidth.entries[{ch, 0, 1, 0, 0, stage}] = kBandwidthCode;
        record.temperatureGain.entries[{ch, 2, 1, 0, 0, 2}] = 1.0;
    }
    record.iocValid = true;  // a zero correction
    record.header.moduleInfo.moduleText = "vu3710";
    return record;
}

vuUmbraCalData::ExternalCalData externalRecord() {
    vuUmbraCalData::ExternalCalData record;
    auto& dc = record.dcCompAttn;
    auto& eq = record.equalization;
    for (uint32_t ch = 0; ch < kChannels; ++ch) {
        for (uint32_t stage = 0; stage < 3; ++stage)
            dc.varnAcDacCode.entries[{ch, 0, 1, 0, 0, stage}] = kMidScale;
        dc.calDac.entries[{ch, 0, 1, 0, 0, 2}].gain = 1.0;
        for (uint32_t range = 1; range <= 9; ++range) {
            for (uint32_t path = 0; path < 2; ++path) {
                if (!validRange(2, range, path)) continue;
                auto& pair = dc.offsetDac.entries[{ch, 0, 1, range, path, 2}];
                pair.gain = 6553.6 / range;
                pair.offset = kMidScale;
            }
            for (uint32_t impedance = 1; impedance <= 2; ++impedance) {
                if (!validRange(impedance, range, 0)) continue;
                for (uint32_t bandwidth = 0; bandwidth < 2; ++bandwidth) {
                    auto& filter = eq.equalizationFilter.entries[{ch, impedance, bandwidth, range, 0, 2}];
                    filter.coefficients = {1.0, 0.0, 0.0};
                    filter.auxiliaryValue = 1.0f;
                }
            }
        }
        auto& response = eq.analogResponse.entries[{ch, 2, 1, 1, 0, 2}];
        response.value = 1.0f;
        response.points = {{1.0f, 0.0f}};
    }
    record.timebase.timebaseCalCode = kMidScale;
    record.timebase.timebaseCalValid = true;
    record.timebase.secondTimebaseCode = kMidScale;
    record.timebase.secondTimebaseValid = true;
    record.text = "external";
    return record;
}

vuUmbraCalData::SelfCalData selfRecord() {
    vuUmbraCalData::SelfCalData record;
    for (uint32_t ch = 0; ch < kChannels; ++ch) {
        for (uint32_t impedance = 1; impedance <= 2; ++impedance) {
            for (uint32_t range = 1; range <= 9; ++range) {
                for (uint32_t path = 0; path < 2; ++path) {
                    if (!validRange(impedance, range, path)) continue;
                    auto& entry = record.gainAndOffset.entries[{ch, impedance, 1, range, path, 2}];
                    entry.gain = 1.0;
                    entry.offsetDc = 0.0;
                    entry.offsetAc = 0.0;
                }
            }
        }
        record.adcCalData.entries[{ch, 0, 1, 0, 0, 2}] = {};
    }
    record.tdcCalibration = {0.0, 0.0025};
    record.tdcCalibrationValid = true;
    record.phaseCalibration = {2048.0, 2e12};
    record.phaseCalibrationValid = true;
    return record;
}

}  // namespace

std::vector<uint8_t> defaultArea(int area) {
    switch (area) {
        case VU3710U_FACTORY: return vutest::cal::factoryBlob(factoryRecord());
        case VU3710U_EXTERNAL: return vutest::cal::externalBlob(externalRecord());
        case VU3710U_SELF: return vutest::cal::selfBlob(selfRecord());
        default: return {};
    }
}

}  // namespace vu3710u_standin
