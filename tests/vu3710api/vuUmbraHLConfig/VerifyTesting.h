// Test helper: a high-level verify over the first model kind's capabilities
// and calibration data built from the canonical records, which a test may
// change first.
#pragma once

#include <memory>

#include "vu3710api/vuKestrelDevCaps/CapabilityTesting.h"
#include "vu3710api/vuUmbraCalData/CanonicalCalRecords.h"
#include "vuUmbraHLConfig/UmbraHLVerifyBase.h"

namespace verify_test {

struct CalRecords {
    vuUmbraCalData::FactoryCalData factory = vutest::cal::canonicalFactoryRecord();
    vuUmbraCalData::ExternalCalData external = vutest::cal::canonicalExternalRecord();
    vuUmbraCalData::SelfCalData self = vutest::cal::canonicalSelfRecord();
};

inline std::unique_ptr<vuUmbraHLConfig::UmbraHLVerifyBase> makeVerify(
    const CalRecords& records = {}) {
    auto cal = std::make_shared<vuUmbraCalData::UmbraCalData>(
        vutest::cal::factoryBlob(records.factory), vutest::cal::externalBlob(records.external),
        vutest::cal::selfBlob(records.self));
    return std::make_unique<vuUmbraHLConfig::UmbraHLVerifyBase>(devcaps_test::kind7(), cal);
}

// The offset-DAC entry of a channel-0, primary-path 1 MOhm request at a range
// setting.
inline vuUmbraCalData::tDeviceConfigurationKey offsetDacKey(uint32_t rangeSetting) {
    return {0, 0, 1, rangeSetting, 0, 2};
}

// The self-calibration entry of a channel-0, primary-path request.
inline vuUmbraCalData::tDeviceConfigurationKey selfCalKey(uint32_t impedance,
                                                          uint32_t rangeSetting) {
    return {0, impedance, 1, rangeSetting, 0, 2};
}

}  // namespace verify_test
