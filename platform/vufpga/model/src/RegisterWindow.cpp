/*
 * Keeps register words by offset, with unwritten ones reading 0, and lays forced status bits over
 * them only in read(), so written() still returns the last word written.
 */
#include "vufpgamodel/RegisterWindow.h"

namespace vufpgamodel {

uint64_t RegisterWindow::read(uint64_t offset) {
    const auto value = values_.find(offset);
    uint64_t result = value != values_.end() ? value->second : 0;
    const auto overlay = overlays_.find(offset);
    if (overlay != overlays_.end()) {
        // A stored 0xF0 with mask 0x3 and bits 0x1 reads 0xF1; overlay bits outside the mask have
        // no effect.
        result = (result & ~overlay->second.mask) | (overlay->second.bits & overlay->second.mask);
    }
    return result;
}

void RegisterWindow::write(uint64_t offset, uint64_t value) {
    values_[offset] = value;
    ++writeCounts_[offset];
}

void RegisterWindow::setStatusBits(uint64_t offset, uint64_t mask, uint64_t bits) {
    overlays_[offset] = Overlay{mask, bits};
}

void RegisterWindow::clearStatusBits(uint64_t offset) {
    overlays_.erase(offset);
}

uint64_t RegisterWindow::written(uint64_t offset) const {
    const auto value = values_.find(offset);
    return value != values_.end() ? value->second : 0;
}

uint64_t RegisterWindow::writeCount(uint64_t offset) const {
    const auto count = writeCounts_.find(offset);
    return count != writeCounts_.end() ? count->second : 0;
}

}  // namespace vufpgamodel
