#include "vufpgamodel/FetchChannelSelectModel.h"

#include "vufpgamodel/RegisterWindow.h"

namespace vufpgamodel {

uint64_t FetchChannelSelectModel::read(uint64_t offset) {
    if (window_ != nullptr) return window_->read(base_ + offset);
    return offset == 0 ? value_ : 0;
}

void FetchChannelSelectModel::write(uint64_t offset, uint64_t value) {
    if (window_ != nullptr) window_->write(base_ + offset, value);
    if (offset != 0) return;
    value_ = static_cast<uint32_t>(value);
    written_ = true;
}

std::optional<uint16_t> FetchChannelSelectModel::slotMask() const {
    if (!written_) return std::nullopt;
    return static_cast<uint16_t>(value_ >> 16);
}

}  // namespace vufpgamodel
