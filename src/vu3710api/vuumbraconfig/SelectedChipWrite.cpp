/*
 * Serves the level translator and offset DAC primitives, whose chips share one serial link and
 * must each be selected before a write.
 */
#include "vuumbraconfig/SelectedChipWrite.h"

namespace vuumbraconfig {

void writeSelectedChip(CPLDPrimitive& cpld, uint8_t device, arm::RegisterMap& map,
                       const arm::FieldRef& reg, uint64_t value) {
    cpld.selectSpiDevice(device);
    nVUAPALS100::tStatus status;
    map.setAndWrite(reg, value, false, status);
    nVUAPALS100::tStatus::throwOnError(status);
    cpld.selectSpiDevice(kSpiNone);
}

}  // namespace vuumbraconfig
