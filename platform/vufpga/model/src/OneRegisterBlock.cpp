/*
 * Holds a single register that can optionally be backed by a register window, which then answers
 * all reads.
 */
#include "vufpgamodel/OneRegisterBlock.h"

#include "vufpgamodel/RegisterWindow.h"

namespace vufpgamodel {

uint64_t OneRegisterBlock::read(uint64_t offset) {
    if (window_ != nullptr) return window_->read(base_ + offset);
    return offset == 0 ? value_ : 0;
}

void OneRegisterBlock::write(uint64_t offset, uint64_t value) {
    if (window_ != nullptr) window_->write(base_ + offset, value);
    if (offset != 0) return;
    // Offset 0 is mirrored here even with a window.
    value_ = value;
    written_ = true;
}

}  // namespace vufpgamodel
