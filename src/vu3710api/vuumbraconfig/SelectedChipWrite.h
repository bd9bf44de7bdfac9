// A chip's one register written while the CPLD routes the serial link to the
// chip: select its device, write the register when its value changed or it
// is dirty, select no device. A failed write is thrown before the deselect,
// so the device stays selected, unless another exception propagates.
#pragma once

#include <cstdint>

#include "codegen/arm/RegisterMap.h"
#include "vuumbraconfig/CPLDPrimitive.h"

namespace vuumbraconfig {

void writeSelectedChip(CPLDPrimitive& cpld, uint8_t device, arm::RegisterMap& map,
                       const arm::FieldRef& reg, uint64_t value);

}  // namespace vuumbraconfig
