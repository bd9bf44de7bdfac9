// The records of the canonical test blobs: revisions {101,3,3}, {102,5,5} and
// {103,3,3}, every valid flag set, and an entry for every key the hardware
// asks for on channels 0 and 1. Each value is derived from its key, so a test
// can tell which entry a lookup found.
#pragma once

#include <cstdint>
#include <vector>

#include "vu3710api/vuUmbraCalData/CalBlobWriter.h"

namespace vutest::cal {

using vuUmbraCalData::tDeviceConfigurationKey;

// Both channels get the same set of keys, so each test can compare channel 0 with channel 1.
inline constexpr uint32_t kChannels = 2;
// Differs from secondTimebaseCode below (0x4321), so a getter that reads the wrong field shows up.
inline constexpr uint16_t kTimebaseCode = 0x1234;
// Lowest power first: 1 + 2x, which is 4 at x = 1.5.
inline const std::vector<double> kTdcCoefficients{1.0, 2.0};
// Also lowest power first: 100 + 10w, so a wrapped phase of 1 gives code 110.
inline const std::vector<double> kPhaseCoefficients{100.0, 10.0};

// Ranges a channel accepts at an impedance (1 50 Ohm, 2 1 MOhm) and offset path.
inline bool validRange(uint32_t impedance, uint32_t range, uint32_t extendedOffsetPath) {
    if (range < 1 || range > 9) return false;
    // 50 Ohm has ranges 1 to 5 and no extended path, so (1, 5, 0) is valid but (1, 6, 0) and (1,
    // 4, 1) are not.
    if (impedance == 1) return range <= 5 && extendedOffsetPath == 0;
    // Any impedance other than 1 lands here. The extended path starts at range 4: (2, 4, 1) is
    // valid, (2, 3, 1) is not.
    return extendedOffsetPath == 0 || range >= 4;
}

// A distinct number per key.
inline double keyValue(const tDeviceConfigurationKey& k) {
    // Each field fills its own decimal digit, so {1, 2, 0, 9, 0, 2} gives 120902. Numbers stay
    // distinct only while every field after the channel is below 10.
    return k.channel * 100000.0 + k.impedance * 10000.0 + k.bandwidth * 1000.0 + k.range * 100.0 +
           k.extendedOffsetPath * 10.0 + k.frontEndStage;
}

// The step of 3 per channel matches the three stages, so codes never collide: 10 to 12 on channel
// 0, 13 to 15 on channel 1.
inline uint8_t bandwidthCode(uint32_t channel, uint32_t stage) {
    return static_cast<uint8_t>(10 + 3 * channel + stage);
}
// Gives 1000 to 1002 on channel 0 and 1010 to 1012 on channel 1, well apart from the bandwidth
// codes.
inline uint16_t acDacCode(uint32_t channel, uint32_t stage) {
    return static_cast<uint16_t>(1000 + 10 * channel + stage);
}

inline vuUmbraCalData::FactoryCalData canonicalFactoryRecord() {
    vuUmbraCalData::FactoryCalData record;
    for (uint32_t ch = 0; ch < kChannels; ++ch) {
        for (uint32_t stage = 0; stage < 3; ++stage) {
            // Key fields run channel, impedance, bandwidth, range, extended offset path, stage.
            // Only channel and stage vary here; a lookup must set the others to exactly these
            // fixed values.
            record.varnBandwidth.entries[{ch, 0, 1, 0, 0, stage}] = bandwidthCode(ch, stage);
        }
        const tDeviceConfigurationKey gainKey{ch, 2, 1, 0, 0, 2};
        record.temperatureGain.entries[gainKey] = 1.0 + ch;
    }
    // All these values are exact in binary, so tests may compare them with EXPECT_EQ, and all
    // differ, so swapped fields are noticed.
    auto& ioc = record.interleavingOffsetCorrection.configuration;
    ioc.controlWord = 7;
    ioc.fineCoefficient0 = 0.5;
    ioc.fineCoefficient1 = -0.25;
    ioc.coefficient0 = 1.5;
    ioc.coefficient1 = 2.5;
    ioc.coefficient2 = -3.5;
    record.iocValid = true;
    record.header.moduleInfo.moduleText = "module";
    record.header.reserved.entries[1] = 2;
    return record;
}

inline vuUmbraCalData::ExternalCalData canonicalExternalRecord() {
    vuUmbraCalData::ExternalCalData record;
    auto& dc = record.dcCompAttn;
    auto& eq = record.equalization;
    for (uint32_t ch = 0; ch < kChannels; ++ch) {
        for (uint32_t stage = 0; stage < 3; ++stage) {
            dc.varnAcDacCode.entries[{ch, 0, 1, 0, 0, stage}] = acDacCode(ch, stage);
        }
        dc.calDac.entries[{ch, 0, 1, 0, 0, 2}].gain = 3.0 + ch;
        for (uint32_t range = 1; range <= 9; ++range) {
            for (uint32_t path = 0; path < 2; ++path) {
                // The entries carry impedance 0 but take their ranges from 1 MOhm, which accepts
                // every range and path that 50 Ohm does and more.
                if (!validRange(2, range, path)) continue;
                const tDeviceConfigurationKey k{ch, 0, 1, range, path, 2};
                auto& pair = dc.offsetDac.entries[k];
                // Gain depends on the range alone, for instance 1310.72 at range 5; the offset
                // carries the whole key.
                pair.gain = 6553.6 / range;
                pair.offset = 32768.0 + keyValue(k) / 1000.0;
            }
            for (uint32_t impedance = 1; impedance <= 2; ++impedance) {
                // Filters exist for the normal path only, so a query on the extended path has to
                // look under path 0.
                if (!validRange(impedance, range, 0)) continue;
                for (uint32_t bandwidth = 0; bandwidth < 2; ++bandwidth) {
                    const tDeviceConfigurationKey k{ch, impedance, bandwidth, range, 0, 2};
                    auto& filter = eq.equalizationFilter.entries[k];
                    // The leading coefficient identifies the entry; the other two are the same
                    // everywhere.
                    filter.coefficients = {keyValue(k), 0.5, -0.25};
                    filter.auxiliaryValue = 1.5f;
                }
            }
        }
        auto& response = eq.analogResponse.entries[{ch, 2, 1, 1, 0, 2}];
        response.value = 2.0f;
        response.points = {{1.0f, -1.0f}, {0.5f, 0.25f}};
    }
    record.timebase.timebaseCalCode = kTimebaseCode;
    record.timebase.timebaseCalValid = true;
    record.timebase.secondTimebaseCode = 0x4321;
    record.timebase.secondTimebaseValid = true;
    record.text = "external";
    return record;
}

inline vuUmbraCalData::SelfCalData canonicalSelfRecord() {
    vuUmbraCalData::SelfCalData record;
    for (uint32_t ch = 0; ch < kChannels; ++ch) {
        for (uint32_t impedance = 1; impedance <= 2; ++impedance) {
            for (uint32_t range = 1; range <= 9; ++range) {
                for (uint32_t path = 0; path < 2; ++path) {
                    if (!validRange(impedance, range, path)) continue;
                    // Bandwidth is fixed at 1, so queries with either bandwidth setting must
                    // arrive at the same entry.
                    const tDeviceConfigurationKey k{ch, impedance, 1, range, path, 2};
                    auto& entry = record.gainAndOffset.entries[k];
                    entry.gain = 1.0 + keyValue(k) / 1e6;
                    // The two couplings get opposite signs, so a test sees at once which offset
                    // was picked.
                    entry.offsetDc = keyValue(k);
                    entry.offsetAc = -keyValue(k);
                }
            }
        }
        auto& offsets = record.adcCalData.entries[{ch, 0, 1, 0, 0, 2}];
        // The subtraction is unsigned and wraps; the cast brings it back to -1 for channel 0 and
        // -2 for channel 1.
        offsets.coreOffset0 = static_cast<int16_t>(-1 - ch);
        offsets.coreOffset1 = static_cast<int16_t>(2 + ch);
        offsets.coreOffset2 = -300;
        offsets.coreOffset3 = 300;
    }
    record.tdcCalibration = kTdcCoefficients;
    record.tdcCalibrationValid = true;
    record.phaseCalibration = kPhaseCoefficients;
    record.phaseCalibrationValid = true;
    return record;
}

inline Bytes canonicalFactoryBlob() {
    return factoryBlob(canonicalFactoryRecord());
}
inline Bytes canonicalExternalBlob() {
    return externalBlob(canonicalExternalRecord());
}
inline Bytes canonicalSelfBlob() {
    return selfBlob(canonicalSelfRecord());
}

}  // namespace vutest::cal
