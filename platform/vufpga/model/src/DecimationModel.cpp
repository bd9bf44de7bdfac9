#include "vufpgamodel/DecimationModel.h"

#include "vufpgamodel/RegisterWindow.h"

namespace vufpgamodel {

uint64_t DecimationModel::read(uint64_t offset) {
    if (window_ != nullptr) return window_->read(base_ + offset);
    return offset == 0 ? value_ : 0;
}

void DecimationModel::write(uint64_t offset, uint64_t value) {
    if (window_ != nullptr) window_->write(base_ + offset, value);
    if (offset == 0) value_ = value;
}

uint64_t DecimationModel::factor() const {
    const uint64_t factor = value_ & 0xFFFF;
    return factor == 0 ? 1 : factor;
}

}  // namespace vufpgamodel
