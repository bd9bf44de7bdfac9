/*
 * Turns bits of a shared register map into flags and packed status words, and writes the control
 * strobes. A query passes one local status through its reads: once that holds an error, later
 * reads skip the hardware and give shadow values, and the failure is thrown before a result is
 * returned. The waits poll through the same read helper against the monotonic clock. Some entry
 * points deselect the serial link first; the others leave the selection as it is.
 */
#include "vuumbraconfig/StatusPrimitive.h"

#include "support/status/Exception.h"
#include "support/status/Status.h"
#include "vuapal/Clock.h"
#include "vuumbraconfig/CPLDPrimitive.h"

namespace vuumbraconfig {

namespace {

using Map = umbraRegMaps::tRsPublicRegs;
using nVUAPALS100::tStatus;

constexpr int64_t kNanosecondsPerMs = 1000000;
constexpr int32_t kImpedance50Ohm = 1;
constexpr uint64_t kOverloadMask = 0x3;

// Reads the status bits fail with their exception even while another one
// propagates.
void throwFailure(const tStatus& status) {
    // Only negative codes are failures; zero and positive codes (warnings) return without
    // throwing.
    if (status.code >= 0) return;
    vuerr::Status error;
    tStatus::toErrorStatus(status, error);
    vuerr::Exception exception(error);
    error.release();
    throw exception;
}

uint16_t bitOf(uint64_t value, unsigned bit) {
    return static_cast<uint16_t>((value >> bit) & 1u);
}

}  // namespace

void StatusPrimitive::deselect() {
    cpld_->selectSpiDevice(kSpiNone);
}

// Callers can chain reads without checking in between, but must check status before they use the
// value.
uint64_t StatusPrimitive::readRegister(const arm::FieldRef& reg, Status& status) {
    if (!status.isError()) publicRegs_->read(reg, status);
    return publicRegs_->get(reg);
}

bool StatusPrimitive::isDramReady() {
    deselect();
    Status status;
    const uint64_t value = readRegister(Map::kRA000, status);
    throwFailure(status);
    // Both low bits are required: a value of 0x1 or 0x2 still means not ready.
    return (value & 0x3) == 0x3;
}

uint32_t StatusPrimitive::readFpgaStatus() {
    Status status;
    const uint64_t value = readRegister(Map::kR8008, status);
    tStatus::throwOnError(status);
    return static_cast<uint32_t>(value);
}

uint8_t StatusPrimitive::readChannelOverload(const std::vector<int32_t>& impedances,
                                             uint8_t mask) {
    Status status;
    uint64_t result = 0;
    for (size_t i = 0; i < impedances.size(); ++i) {
        // The guard keeps the shift below 64, where it would be undefined; channels from 2 up get
        // an empty mask anyway.
        const uint64_t channelMask = i < 64 ? ((uint64_t{1} << i) & mask & kOverloadMask) : 0;
        const uint64_t value = readRegister(Map::kR8404, status);
        // Bits 0-1 hold the 50 ohm flags and bits 2-3 the others. Channel 1 with impedance 2 and
        // mask 3 has channelMask 2, so a value of 0x8 shifts to 0x2 and counts. Each channel adds
        // only its own bit, so the sum never carries.
        result += impedances[i] == kImpedance50Ohm ? (value & channelMask)
                                                   : ((value >> 2) & channelMask);
    }
    throwFailure(status);
    return static_cast<uint8_t>(result & kOverloadMask);
}

uint16_t StatusPrimitive::readDeviceStatus(const std::vector<int32_t>& impedances, uint8_t mask) {
    // Fills bits 0 and 1 and throws its own failure, so the reads below start with a fresh status.
    uint16_t word = readChannelOverload(impedances, mask);
    Status status;
    // Each line moves one register bit to its place in the word, for example bit 20 to bit 5
    // (0x20).
    word |= static_cast<uint16_t>(bitOf(readRegister(Map::kR8404, status), 8) << 2);
    word |= static_cast<uint16_t>(bitOf(readRegister(Map::kR8404, status), 12) << 3);
    word |= static_cast<uint16_t>(bitOf(readRegister(Map::kR8404, status), 16) << 4);
    word |= static_cast<uint16_t>(bitOf(readRegister(Map::kR8404, status), 20) << 5);
    word |= static_cast<uint16_t>(bitOf(readRegister(Map::kR8204, status), 3) << 6);
    // The wait's final read is the warm-up bit of the word.
    word |= static_cast<uint16_t>(
        static_cast<uint16_t>(waitForBit(Map::kR840C, 0, kWarmUpLimitMs, status)) << 7);
    word |= static_cast<uint16_t>(bitOf(readRegister(Map::kR8008, status), 31) << 8);
    throwFailure(status);
    return word;
}

bool StatusPrimitive::waitForBit(const arm::FieldRef& reg, unsigned bit, uint32_t limitMs,
                                 Status& status) {
    const int64_t start = nVUAPAL000::activeClock().monotonicNanoseconds();
    // Widened before the multiplication: 3000 ms is 3000000000 ns, too large for a signed 32-bit
    // value.
    const int64_t limit = static_cast<int64_t>(limitMs) * kNanosecondsPerMs;
    for (;;) {
        // The time is taken before the read, so the bit is still polled once after the limit has
        // passed, and a limit of 0 polls once too.
        const int64_t elapsed = nVUAPAL000::activeClock().monotonicNanoseconds() - start;
        if (bitOf(readRegister(reg, status), bit) != 0 || elapsed >= limit) break;
        nVUAPAL000::activeClock().yield();
    }
    return bitOf(readRegister(reg, status), bit) != 0;
}

bool StatusPrimitive::waitForDcPowerGood(uint32_t limitMs) {
    deselect();
    Status status;
    const bool good = waitForBit(Map::kR8404, 9, limitMs, status);
    throwFailure(status);
    return good;
}

bool StatusPrimitive::waitForFpgaPllLock(uint32_t limitMs) {
    deselect();
    Status status;
    const bool locked = waitForBit(Map::kR8404, 13, limitMs, status);
    throwFailure(status);
    return locked;
}

void StatusPrimitive::strobe(const arm::FieldRef& bit) {
    Status status;
    publicRegs_->setAndWrite(bit, 1, false, status);
    tStatus::throwOnError(status);
}

void StatusPrimitive::strobeControlBit0() {
    deselect();
    strobe(Map::kR8408_F0);
}

void StatusPrimitive::strobeControlBit1() {
    strobe(Map::kR8408_F1);
}

void StatusPrimitive::strobeControlBit2() {
    strobe(Map::kR8408_F2);
}

}  // namespace vuumbraconfig
