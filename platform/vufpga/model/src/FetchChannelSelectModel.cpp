/*
 * Reports bits 16 to 31 of the register as the slot mask, or nothing before the first write.
 */
#include "vufpgamodel/FetchChannelSelectModel.h"

namespace vufpgamodel {

std::optional<uint16_t> FetchChannelSelectModel::slotMask() const {
    if (!written()) return std::nullopt;
    return static_cast<uint16_t>(value() >> 16);
}

}  // namespace vufpgamodel
