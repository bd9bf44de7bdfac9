/*
 * Counts register writes and keeps 32-bit words for the few offsets that read back; the others
 * read 0.
 */
#include "vufpgamodel/SettlingModel.h"

namespace vufpgamodel {

namespace {

bool readsBack(uint64_t offset) {
    return (offset >= 16 && offset <= 20) || offset == 32 || offset == 33;
}

}  // namespace

uint64_t SettlingModel::read(uint64_t offset) {
    return readsBack(offset) ? values_[offset] : 0;
}

void SettlingModel::write(uint64_t offset, uint64_t value) {
    // Offsets from kRegisters up are dropped before the count.
    if (offset >= kRegisters) return;
    ++writes_[offset];
    const auto word = static_cast<uint32_t>(value);
    if (offset == kTimerStart && recording_) timerStarts_.push_back(word);
    if (offset == kWait) ++waits_;
    if (readsBack(offset)) values_[offset] = word;
}

bool SettlingModel::acknowledges(uint64_t offset) {
    // Only kWait can go unacknowledged, and only while neverSettles_ is set.
    return offset != kWait || !neverSettles_;
}

void SettlingModel::setRegister(uint64_t offset, uint32_t value) {
    if (readsBack(offset)) values_[offset] = value;
}

}  // namespace vufpgamodel
