/*
 * Writes the decimation factor through the register map and throws on failure.
 */
#include "vuDavuvFPGA_cpp/DecimationSubsystem.h"

namespace vuDavuvFPGA {

void DecimationSubsystem::setDecimationFactor(int32_t factor) {
    using Map = DecimationSubsystem_regmap::tDecimationSubsystem;
    Status status;
    // The mask keeps 16 bits: 65536 becomes 0 and -1 becomes 65535.
    map_.setAndWrite(Map::kDecimation_Factor, static_cast<uint32_t>(factor) & 0xFFFFu, false,
                     status);
    Status::throwOnError(status);
}

}  // namespace vuDavuvFPGA
