// The lock and JESD link checks of the clocking primitive: the FPGA's
// data-clock PLL and transceiver PLL, the transceiver reset and the JESD204B
// link from the ADC, polled in the FPGA's public registers.
#include <iterator>

#include "codes/DeviceStatusCodes.h"
#include "support/vuapal/ApalStatus.h"
#include "vuapal/Clock.h"
#include "vuapal/ClockScale.h"
#include "vuapal/TimeoutTimer.h"
#include "vuumbraconfig/ClockingPrimitive.h"
#include "vuumbraconfig/ClockingPrimitiveSource.h"
#include "vuumbraconfig/ThrowIfStatusFailed.h"

namespace vuumbraconfig {

namespace {

using Public = umbraRegMaps::tRsPublicRegs;
using nVUAPALS100::tStatus;

// Bounds the whole sequence in waitForJesdSync; the limits below apply to single waits inside one
// try.
constexpr int kSyncTries = 20;
constexpr int64_t kNanosecondsPerMs = 1000000;
constexpr int32_t kSyncRequestLimitMs = 500;
constexpr int32_t kDataClockLockLimitMs = 500;
constexpr int32_t kTransceiverIdleLimitMs = 10;
constexpr int32_t kQpllLockLimitMs = 250;
constexpr int32_t kTransceiverResetLimitMs = 2500;
constexpr int32_t kLinkUpLimitMs = 450;
constexpr int64_t kLinkSettleMs = 20;
constexpr int64_t kSyncStartMs = 1;

// Register 0x8000.
constexpr uint32_t kControlBit0 = 1u << 0;
constexpr uint32_t kControlBit2 = 1u << 2;
constexpr uint32_t kControlBit3 = 1u << 3;
constexpr uint32_t kControlBit4 = 1u << 4;
constexpr uint32_t kSyncRequest = 1u << 5;
// Set by the FPGA as its answer to the request, so writeControl strips it from each value it
// sends.
constexpr uint32_t kSyncAnswered = 1u << 31;
// GtxStatus.
constexpr uint32_t kQpllLocked = 1u << 0;
constexpr uint32_t kTransceiversReset = 1u << 1;
constexpr uint32_t kLinkUp = 1u << 2;
// Two bits, mask 0x30; the transceivers count as idle only when both read 0.
constexpr uint32_t kTransceiversBusy = (1u << 4) | (1u << 5);
constexpr uint32_t kLinkError = 1u << 31;
// Pulse bits of 0x8408.
constexpr unsigned kDataClockPulse = 3;
// A bit position passed to pulse, not a mask like the constants above.
constexpr unsigned kTransceiverPulse = 4;

[[noreturn]] void raiseWithComment(const vucodes::StatusCode& code, uint32_t line,
                                   const char* comment) {
    vucodes::raise(code, kClockingSource, line,
                   [comment](vuxlator::json1::OrderedDataWriter& writer) {
                       writer.addComment(comment);
                   });
}

}  // namespace

// Polls until the masked bits equal expected and returns false on timeout; a failed read throws
// instead. The time is taken before each read, so a timeout is declared only after a read that
// began at or past the limit. With a limit of 10 ms, a pass that began at 9 ms is followed by
// another read even if the thread was held up until 12 ms.
bool ClockingPrimitive::waitForBits(const arm::FieldRef& reg, uint32_t mask, uint32_t expected,
                                    int32_t limitMs) {
    nVUAPAL000::tTimeoutTimer timer;
    timer.begin(static_cast<uint64_t>(limitMs), nVUAPAL000::kTimeUnitMillisecond);
    for (;;) {
        const uint64_t elapsed = timer.elapsed();
        tStatus status;
        const uint64_t value = publicRegisters_->read(reg, status);
        throwIfStatusFailed(status);
        if ((value & mask) == expected) return true;
        nVUAPAL000::yieldProcessor();
        if (elapsed >= static_cast<uint64_t>(limitMs)) return false;
    }
}

// Works on the shadow value, not on a fresh read. Clearing precedes setting, so a bit named in
// both masks ends up set. For example, a shadow of 0x1C with clear 0x24 and set 0x18 gives 0x18:
// only bit 2 falls.
void ClockingPrimitive::writeControl(uint32_t clear, uint32_t set) {
    tStatus status;
    const uint64_t value = (publicRegisters_->get(Public::kR8000) & ~uint64_t{clear | kSyncAnswered}) | set;
    publicRegisters_->set(Public::kR8000, value, status);
    publicRegisters_->write(Public::kR8000, false, status);
    throwIfStatusFailed(status);
}

// Sets the chosen field to 1 and the other four to 0, so one write raises exactly one pulse. bit
// must be 0 to 4; a larger number matches no field.
void ClockingPrimitive::pulse(unsigned bit) {
    static constexpr const arm::FieldRef* kPulses[] = {&Public::kR8408_F0, &Public::kR8408_F1,
                                                       &Public::kR8408_F2, &Public::kR8408_F3,
                                                       &Public::kR8408_F4};
    tStatus status;
    for (unsigned i = 0; i < std::size(kPulses); ++i) publicRegisters_->set(*kPulses[i], i == bit, status);
    // The pulse bits read 0 in the shadow again after the write.
    publicRegisters_->write(Public::kR8408, false, status);
    throwIfStatusFailed(status);
}

// Raises control bit 2 and lowers it again while bits 3 and 4 stay high, then waits for the lock.
// The sync flags are off during this time and return only after the lock and the pulse, so a lock
// failure, which throws, leaves them off.
void ClockingPrimitive::resetDataClockPll() {
    writeControl(kSyncRequest, kControlBit2 | kControlBit3 | kControlBit4);
    tStatus status;
    setSyncFlags(false, status);
    throwIfStatusFailed(status);
    writeControl(kControlBit2 | kSyncRequest, kControlBit3 | kControlBit4);
    if (!waitForBits(Public::kDataClkPllStatus, 1, 1, kDataClockLockLimitMs)) {
        raiseWithComment(vucodes::kFpgaPllUnlocked, __LINE__, "DataClkPllStatus.DataClkPllLocked");
    }
    pulse(kDataClockPulse);
    setSyncFlags(true, status);
    throwIfStatusFailed(status);
}

// True means failure here, as in the other bool steps below except waitForBits: no answer came
// within 500 ms.
bool ClockingPrimitive::requestJesdSync() {
    writeControl(kControlBit2 | kControlBit3 | kControlBit4, kSyncRequest);
    return !waitForBits(Public::kR8000, kSyncAnswered, kSyncAnswered, kSyncRequestLimitMs);
}

// Has three outcomes: false when the reset completed, true when the transceivers stayed busy or
// did not finish the reset, which a caller may retry, and an exception when the QPLL does not
// lock.
bool ClockingPrimitive::lockQpllAndResetTransceivers(bool controlBit0) {
    if (!waitForBits(Public::kGtxStatus, kTransceiversBusy, 0, kTransceiverIdleLimitMs)) return true;
    if (!waitForBits(Public::kGtxStatus, kQpllLocked, kQpllLocked, kQpllLockLimitMs)) {
        raiseWithComment(vucodes::kFpgaPllUnlocked, __LINE__, "GtxStatus.QpllLock");
    }
    pulse(kTransceiverPulse);
    writeControl(kControlBit0 | kControlBit2 | kControlBit3 | kSyncRequest,
                 kControlBit4 | (controlBit0 ? kControlBit0 : 0));
    const bool reset = waitForBits(Public::kGtxStatus, kTransceiversReset, kTransceiversReset,
                                   kTransceiverResetLimitMs);
    // Bit 0 is lowered whether or not the reset finished, so a later try starts with it low.
    writeControl(kControlBit0, 0);
    return !reset;
}

// Clears both 0x8004 fields before the transceiver reset, a step that checkJesdLink leaves out
// when it runs the reset itself.
bool ClockingPrimitive::resetLinkAndLockQpll(bool controlBit0) {
    tStatus status;
    publicRegisters_->set(Public::kR8004_F0, 0, status);
    publicRegisters_->set(Public::kR8004_F1, 0, status);
    publicRegisters_->write(Public::kR8004, false, status);
    throwIfStatusFailed(status);
    return lockQpllAndResetTransceivers(controlBit0);
}

// True means the link is bad. The skip flag is for a caller that has just reset the transceivers;
// otherwise the check performs that reset itself and so interrupts a running link.
bool ClockingPrimitive::checkJesdLink(bool skipTransceiverReset) {
    if (!skipTransceiverReset) {
        writeControl(kSyncRequest | kControlBit0, kControlBit2 | kControlBit3 | kControlBit4);
        writeControl(kControlBit2, 0);
        if (lockQpllAndResetTransceivers(false)) return true;
    }
    writeControl(kControlBit2 | kControlBit3 | kControlBit4 | kSyncRequest, 0);
    if (!waitForBits(Public::kGtxStatus, kLinkUp, kLinkUp, kLinkUpLimitMs)) return true;
    // The status is read afresh 20 ms after the link came up, so an error that shows only shortly
    // after link-up still fails the check.
    nVUAPAL000::sleepNanoseconds(kLinkSettleMs * kNanosecondsPerMs);
    tStatus status;
    const uint64_t gtx = publicRegisters_->read(Public::kGtxStatus, status);
    throwIfStatusFailed(status);
    return (gtx & kLinkError) != 0;
}

// Each try runs request, data-clock PLL, transceivers and link check in that order, and a step
// that returns true starts the next try from the request. Only those results are retried: a PLL
// that does not lock throws and ends the loop at once.
void ClockingPrimitive::waitForJesdSync() {
    nVUAPAL000::sleepNanoseconds(kSyncStartMs * kNanosecondsPerMs);
    for (int attempt = 0; attempt < kSyncTries; ++attempt) {
        if (requestJesdSync()) continue;
        resetDataClockPll();
        if (resetLinkAndLockQpll(true)) continue;
        // Passes true because resetLinkAndLockQpll has just reset the transceivers in this same
        // try.
        if (!checkJesdLink(true)) return;
    }
    raiseWithComment(vucodes::kAdcConfig, __LINE__, "JESD sync error");
}

// Makes a single pass with a transceiver reset and no retries, so one failed link check is enough
// to throw.
bool ClockingPrimitive::checkJesdSync() {
    if (checkJesdLink(false)) raiseWithComment(vucodes::kAdcConfig, __LINE__, "JESD sync error");
    return false;
}

}  // namespace vuumbraconfig
