#include "vuumbraconfig/Utilities.h"

#include "codes/DeviceStatusCodes.h"
#include "vuKestrelUtilities/UmbraUtilities.h"

namespace vuumbraconfig {

namespace {

constexpr const char* kSource = "Utilities";
// The raise site of an invalid impedance, as its error context names it.
constexpr uint32_t kInvalidImpedanceLine = 19;

}  // namespace

int32_t varnRangeGroup(int32_t impedance, int32_t verticalRangeSetting, bool forced) {
    if (impedance == 1 || forced) return 2;
    if (impedance == 2) {
        return UmbraUtilities::verticalRangeSettingToFrontEndStage(
            static_cast<uint32_t>(verticalRangeSetting));
    }
    vucodes::raise(vucodes::kInvalidImpedance, kSource, kInvalidImpedanceLine,
                   [](vuxlator::json1::OrderedDataWriter&) {});
}

}  // namespace vuumbraconfig
