/*
 * Operates the generator by setting fields in a register map and writing them over the register
 * bus. The constructor refuses a context of another subsystem or an incompatible map version. Each
 * method gathers the outcome of its register calls in a local status and throws from it, and the
 * coarse adjustment then polls the block until it reports completion.
 */
#include "vusyncidl/BasicLockstepGenerator.h"

#include "support/vuapal/ApalStatus.h"
#include "vuapal/Clock.h"
#include "vuifw/Context.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"
#include "vusyncidl/SubsystemCheck.h"

namespace vusyncidl {

namespace {

constexpr const char* kSource = "vusyncidl/BasicLockstepGenerator";
constexpr uint32_t kTimeoutLine = 56;
constexpr uint32_t kAdjustmentTimedOutLine = 81;
constexpr int64_t kNanosecondsPerMillisecond = 1000000;

using Status = nVUAPALS100::tStatus;

}  // namespace

// The map keeps working through access, so access is declared, and thus built, before it.
BasicLockstepGenerator::BasicLockstepGenerator(vuifw::Context& subsystem, vuifw::FIFORegBus& bus)
    : access(&bus, &subsystem, true), map(&access) {
    checkSubsystem(subsystem, getSubsystemId(), Map::getVersionNumber(),
                   Map::getOldestCompatibleVersionNumber(), kSource,
                   "Basic Lockstep Generator context and UID mismatch");
}

void BasicLockstepGenerator::configure(uint32_t high, uint32_t low) {
    Status status;
    map.set(Map::kConfiguration_configurationLow, low, status);
    map.set(Map::kConfiguration_configurationHigh, high, status);
    // Both halves are set first and then go out in one register write, skipped when neither
    // changed.
    map.write(Map::kConfiguration, false, status);
    Status::throwOnError(status);
}

void BasicLockstepGenerator::setEnabled(bool enable) {
    Status status;
    map.setAndWrite(Map::kEnable_enable, enable ? 1 : 0, true, status);
    Status::throwOnError(status);
}

void BasicLockstepGenerator::reset() {
    Status status;
    map.setAndWrite(Map::kReset_reset, 1, false, status);
    Status::throwOnError(status);
}

void BasicLockstepGenerator::adjustCoarse(int32_t amount, int32_t timeoutMs) {
    if (amount == 0) return;
    if (timeoutMs < -1) {
        raiseSyncError(vucodes::kApalInvalidParameter, kSource, kTimeoutLine,
                       "Timeout value cannot be less than -1");
    }
    Status status;
    // The amount must be in its register before the start strobe. It is written even if unchanged,
    // and a negative amount goes out as two's complement, so -1 becomes 0xFFFFFFFF.
    map.setAndWrite(Map::kCoarseAdjustment_coarseAdjustment, static_cast<uint32_t>(amount), true,
                    status);
    map.setAndWrite(Map::kCoarseAdjustmentStart_start, 1, false, status);
    Status::throwOnError(status);
    if (status.isError()) return;  // unwinding another exception

    // Widening before the multiplication matters: 5000 ms is 5000000000 ns, beyond 32 bits. For -1
    // the limit is negative but goes unused.
    const int64_t limit = int64_t{timeoutMs} * kNanosecondsPerMillisecond;
    const int64_t start = nVUAPAL000::monotonicNanoseconds();
    for (;;) {
        // The clock is sampled before the status is read, so a thread that was suspended past the
        // deadline still sees a finished adjustment as done instead of timing out.
        const bool timedOut =
            timeoutMs != -1 && nVUAPAL000::monotonicNanoseconds() - start > limit;
        const uint64_t done = map.read(Map::kCoarseAdjustmentStatus_done, status);
        Status::throwOnError(status);
        if (status.isError() || done != 0) return;
        nVUAPAL000::yieldProcessor();
        if (timedOut) {
            raiseSyncError(vucodes::kCoarseLockstepAdjustmentTimedOut, kSource,
                           kAdjustmentTimedOutLine, "Coarse Lockstep adjustment timed out");
        }
    }
}

}  // namespace vusyncidl
