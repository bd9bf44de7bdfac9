/*
 * Turns one-based range settings into voltages and front-end stages, and bandwidth settings into
 * text. Both range conversions share one bounds test and raise kConfigInvalidValue before any
 * index arithmetic, whereas an unknown bandwidth setting yields empty text instead of an error.
 */
#include "vuKestrelUtilities/UmbraUtilities.h"

#include <array>

#include "codes/DeviceStatusCodes.h"
#include "vuKestrelDevCaps/CapabilityError.h"

namespace UmbraUtilities {

namespace {

constexpr const char* kInvalidSetting = "Invalid Vertical Range Setting";
// Ordered by setting, so index 0 belongs to setting 1; the array's size is also the upper bound
// that isRangeSetting accepts.
constexpr std::array<double, 9> kRangeVolts{0.25, 0.5, 1.0, 2.5, 5.0, 10.0, 25.0, 50.0, 100.0};

// Refusing 0 keeps the unsigned setting - 1 in both callers from wrapping round.
bool isRangeSetting(uint32_t setting) {
    return setting >= 1 && setting <= kRangeVolts.size();
}

}  // namespace

double verticalRangeSettingToVolts(uint32_t setting) {
    if (!isRangeSetting(setting)) {
        hsaiKestrel::raiseCapabilityError(vucodes::kConfigInvalidValue,
                                          {"vuKestrelUtilities/UmbraUtilities", __LINE__},
                                          kInvalidSetting);
    }
    return kRangeVolts[setting - 1];
}

int32_t verticalRangeSettingToFrontEndStage(uint32_t setting) {
    if (!isRangeSetting(setting)) {
        hsaiKestrel::raiseCapabilityError(vucodes::kConfigInvalidValue,
                                          {"vuKestrelUtilities/UmbraUtilities", __LINE__},
                                          kInvalidSetting);
    }
    // Integer division puts three settings in a stage: 4 gives 3 / 3 = 1, 9 gives 8 / 3 = 2.
    return static_cast<int32_t>((setting - 1) / 3);
}

int32_t checkFrontEndStage(int32_t stage) {
    if (stage < 0 || stage > 2) {
        hsaiKestrel::raiseCapabilityError(vucodes::kConfigInvalidValue,
                                          {"vuKestrelUtilities/Enum2BasicTypeConversion", __LINE__},
                                          kInvalidSetting);
    }
    return stage;
}

std::string bandwidthSettingToText(int32_t setting) {
    switch (setting) {
        case 0:
            return "150 MHz";
        case 1:
            return "Full Bandwidth";
        default:
            return {};
    }
}

}  // namespace UmbraUtilities
