/*
 * Keeps correction settings per channel behind a select register. A write to the select register
 * decides which channel the following accesses reach, so it has to come first. When the selection
 * matches no channel, channel registers read 0 and writes to them are dropped.
 */
#include "vufpgamodel/DigitalCorrectionModel.h"

namespace vufpgamodel {

uint64_t DigitalCorrectionModel::read(uint64_t offset) {
    const Channel* c = selected();
    switch (offset) {
        case kChannelSelect: return select_;
        case kGain: return c != nullptr ? c->gain : 0;
        case kOffset: return c != nullptr ? c->offset : 0;
        case kControl: return c != nullptr ? c->control : 0;
        case kStatus: return status_;
        default: return 0;
    }
}

void DigitalCorrectionModel::write(uint64_t offset, uint64_t value) {
    if (offset == kChannelSelect) {
        // Keeps the low byte only, so 0x101 selects the same channel as 0x01.
        select_ = static_cast<uint8_t>(value);
        return;
    }
    Channel* c = selected();
    if (c == nullptr) return;
    switch (offset) {
        case kGain: c->gain = static_cast<uint16_t>(value); break;
        case kOffset: c->offset = static_cast<uint32_t>(value); break;
        case kControl: c->control = static_cast<uint8_t>(value); break;
        default: break;
    }
}

}  // namespace vufpgamodel
