/*
 * Translates channel settings into small integer codes.
 */
#include "vu3710API/hardware/Conversion.h"

#include "atat/ranges/DefaultComparison.h"
#include "codes/DeviceStatusCodes.h"

namespace vu3710API {

int32_t impedanceToCode(double impedance) noexcept {
    // The comparison tolerates rounding; 1000000.0 gives 2, and so does 75.0, since no impedance
    // is rejected here.
    return atat::DefaultComparison<double>::equals(impedance, 50.0) ? 1 : 2;
}

int32_t couplingToCode(int32_t coupling) {
    if (coupling == 0) return 2;
    if (coupling == 1) return 1;
    // Reached for values such as -1 or 2; raise() throws.
    vucodes::raise(vucodes::kInvalidAttributeValue, "hardware/Conversion", __LINE__,
                   [](vuxlator::json1::OrderedDataWriter& writer) {
                       writer.addComment("Invalid vertical coupling");
                   });
}

}  // namespace vu3710API
