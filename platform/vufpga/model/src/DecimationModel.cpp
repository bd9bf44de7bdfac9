/*
 * Yields the decimation factor from the low 16 bits, with 0 meaning 1.
 */
#include "vufpgamodel/DecimationModel.h"

namespace vufpgamodel {

uint64_t DecimationModel::factor() const {
    const uint64_t factor = value() & 0xFFFF;
    return factor == 0 ? 1 : factor;
}

}  // namespace vufpgamodel
