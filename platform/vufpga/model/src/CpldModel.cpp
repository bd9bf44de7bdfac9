/*
 * Models the CPLD as a small file of byte registers with two overload latches for each of two
 * channels. Bus writes store bytes and may clear a latch, while the model side sets latches and
 * the revision date directly.
 */
#include "vufpgamodel/CpldModel.h"

namespace vufpgamodel {

namespace {

constexpr uint64_t kOverloadReset0 = 2;
constexpr uint64_t kOverloadReset1 = 3;
constexpr uint64_t kFirstDateRegister = 12;
constexpr uint64_t kLastDateRegister = 15;

bool isDate(uint64_t offset) {
    return offset >= kFirstDateRegister && offset <= kLastDateRegister;
}

}  // namespace

uint64_t CpldModel::read(uint64_t offset) {
    // The select register is write-only: the bus reads nothing back from it.
    if (offset >= kRegisters || offset == kSpiSelect) return 0;
    return bytes_[offset];
}

void CpldModel::write(uint64_t offset, uint64_t value) {
    // The date registers are read-only from the bus; setRevisionDate() fills them instead.
    if (offset >= kRegisters || isDate(offset)) return;
    const auto byte = static_cast<uint8_t>(value);
    bytes_[offset] = byte;
    // Acts on the level of bit 0, not on an edge: two writes of 1 in a row count as two resets.
    if ((offset == kOverloadReset0 || offset == kOverloadReset1) && (byte & 1u) != 0) {
        const auto channel = static_cast<unsigned>(offset - kOverloadReset0);
        overload_[channel][0] = false;  // the 1 Mohm latch is the front-end chip's to clear
        ++resets_[channel];
    }
}

void CpldModel::setRevisionDate(uint8_t year, uint8_t month, uint8_t day, uint8_t hour) {
    bytes_[12] = year;
    bytes_[13] = month;
    bytes_[14] = day;
    bytes_[15] = hour;
}

// Index 0 is the 50 ohm path and index 1 the other; channels above 1 are ignored.
void CpldModel::clearOverload(unsigned channel, bool fiftyOhmPath) {
    if (channel < 2) overload_[channel][fiftyOhmPath ? 0 : 1] = false;
}

void CpldModel::latchOverload(unsigned channel, bool fiftyOhmPath) {
    if (channel < 2) overload_[channel][fiftyOhmPath ? 0 : 1] = true;
}

}  // namespace vufpgamodel
