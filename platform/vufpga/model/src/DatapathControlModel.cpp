/*
 * Decodes the control word into a point layout: 0x0504 gives a group of 4 with channels 0 and 2
 * enabled.
 */
#include "vufpgamodel/DatapathControlModel.h"

namespace vufpgamodel {

std::optional<PointLayout> DatapathControlModel::layout() const {
    const uint64_t group = value() & 0xFF;
    if (!written() || group == 0) return std::nullopt;
    return PointLayout::enabled(group, static_cast<uint16_t>(value() >> 8));
}

}  // namespace vufpgamodel
