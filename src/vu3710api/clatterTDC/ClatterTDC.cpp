/*
 * Runs one interval measurement at a time through the block's register map and turns the counts
 * into seconds. reset brings the block to a configured, enabled state, start triggers a
 * measurement, and fetch waits for the busy field to clear before it reads the result;
 * fetchSeconds builds on fetch and applies the calibration at the stored clock rate. Failures are
 * thrown, but while another exception unwinds a failed register access cannot be, so the methods
 * that read return early instead.
 */
#include "clatterTDC/ClatterTDC.h"

#include <cmath>
#include <exception>
#include <limits>

#include "hsaiCommon/iHsaiSyncCalData.h"
#include "support/vuapal/ApalStatus.h"
#include "vuapal/Clock.h"
#include "vuapal/ClockScale.h"
#include "vuapal/TimeoutTimer.h"
#include "vuifw/Context.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"
#include "vusyncidl/SubsystemCheck.h"

namespace vuclattertdc {

namespace {

constexpr const char* kSource = "clatterTDC/ClatterTDC";
// These numbers are reported as the line of each error and are independent of positions in this
// file. The invalid flag and the coarse wrap share code and text, so only 152 against 158 tells
// them apart.
constexpr uint32_t kMismatchLine = 30;
constexpr uint32_t kResetTimeoutLine = 64;
constexpr uint32_t kClockRateLine = 85;
constexpr uint32_t kTimeoutValueLine = 117;
constexpr uint32_t kNullOutputLine = 121;
constexpr uint32_t kFetchTimedOutLine = 142;
constexpr uint32_t kInvalidLine = 152;
constexpr uint32_t kCoarseWrapLine = 158;
constexpr uint32_t kCorrectionLine = 181;

constexpr int32_t kResetTimeoutMs = 1000;
constexpr uint16_t kConfigWord = 2000;
// The largest coarse count the offset can be added to without wrapping.
constexpr uint32_t kLargestCoarseCount = UINT32_MAX - ClatterTDC::kCoarseOffset;

using Status = nVUAPALS100::tStatus;
using vusyncidl::raiseSyncError;

// Throws a failed status; true when it failed but could not be thrown
// because another exception is unwinding (the caller then returns).
bool failed(const Status& status) {
    Status::throwOnError(status);
    return status.isError();
}

}  // namespace

ClatterTDC::ClatterTDC(const hsaiCommon::iHsaiSyncCalData& calibration, vuifw::Context& subsystem,
                       vuifw::FIFORegBus& bus, double clockRate)
    : calibration(&calibration),
      clockRate_(clockRate),
      access(&bus, &subsystem, true),
      map(&access) {
    vusyncidl::checkSubsystem(
        subsystem, getUid(), Map::getVersionNumber(), Map::getOldestCompatibleVersionNumber(),
        kSource, "Clatter TDC Measurement Primitive context and UID mismatch", kMismatchLine);
    // A rate that is no positive number would turn every correction into a
    // calibration failure.
    setClockRate(clockRate);
}

void ClatterTDC::writeThrough(const arm::FieldRef& f, uint64_t value) {
    Status status;
    map.setAndWrite(f, value, false, status);
    Status::throwOnError(status);
}

bool ClatterTDC::pollUntil(const arm::FieldRef& f, uint64_t awaited, int32_t timeoutMs) {
    nVUAPAL000::tTimeoutTimer timer;
    // With -1 the timer is never started, and the loop below does not consult it.
    if (timeoutMs != -1) {
        timer.begin(static_cast<uint64_t>(timeoutMs), nVUAPAL000::kTimeUnitMillisecond);
    }
    for (;;) {
        // Expiry is sampled before the read, so a timeout is declared only after a read made past
        // the deadline. If the thread is held up from 999 ms to 1005 ms of a 1000 ms limit, the
        // read at 1005 ms can still succeed. A limit of 0 reads at least once.
        const bool timedOut = timeoutMs != -1 && timer.expired();
        Status status;
        const uint64_t value = map.read(f, status);
        // False also stands for a read that failed during unwinding, which is why callers look at
        // std::uncaught_exceptions before they report a timeout.
        if (failed(status)) return false;
        if (value == awaited) return true;
        nVUAPAL000::yieldProcessor();
        if (timedOut) return false;
    }
}

void ClatterTDC::reset() {
    writeThrough(Map::kEnable_enable, 0);
    writeThrough(Map::kReset_reset, 1);
    if (!pollUntil(Map::kResetDone_done, 1, kResetTimeoutMs)) {
        if (std::uncaught_exceptions() > 0) return;  // a failed poll while unwinding
        raiseSyncError(vucodes::kSynchronizationError, kSource, kResetTimeoutLine,
                       "Measurement primitive reset timeout");
    }
    // Reached only once the reset is seen done; the configuration word is written before the block
    // is enabled again.
    writeThrough(Map::kConfigWord_value, kConfigWord);
    writeThrough(Map::kEnable_enable, 1);
}

void ClatterTDC::start() {
    writeThrough(Map::kStart_start, 1);
}

void ClatterTDC::disable() {
    writeThrough(Map::kEnable_enable, 0);
}

void ClatterTDC::setConfigFlag(bool flag) {
    writeThrough(Map::kConfigFlag_flag, flag ? 1 : 0);
}

void ClatterTDC::setConfigByte(uint8_t value) {
    writeThrough(Map::kConfigByte_value, value);
}

void ClatterTDC::pulseAuxStrobe() {
    writeThrough(Map::kAuxStrobe_strobe, 1);
}

void ClatterTDC::setClockRate(double hz) {
    // Written so that a NaN is refused too.
    if (!(hz > 0)) {
        raiseSyncError(vucodes::kApalInvalidParameter, kSource, kClockRateLine,
                       "Invalid TDC measurement clock rate");
    }
    // Stored only after the check, so a refused rate leaves the earlier one in force. No register
    // is written: the rate only sets the period given to the calibration, 1e-8 s for 1e8 Hz.
    clockRate_ = hz;
}

void ClatterTDC::fetch(int32_t timeoutMs, uint32_t* coarse, uint16_t* fine) {
    if (timeoutMs < -1) {
        raiseSyncError(vucodes::kApalInvalidParameter, kSource, kTimeoutValueLine,
                       "Timeout value cannot be less than -1");
    }
    if (coarse == nullptr || fine == nullptr) {
        raiseSyncError(vucodes::kApalInvalidParameter, kSource, kNullOutputLine,
                       "Measurement output is null");
    }
    // Waiting for busy to read 0 keeps the fields below from being read while a measurement is
    // still running.
    if (!pollUntil(Map::kBusy_busy, 0, timeoutMs)) {
        if (std::uncaught_exceptions() > 0) return;
        raiseSyncError(vucodes::kSyncMeasurementTimedOut, kSource, kFetchTimedOutLine,
                       "Synchronization measurement Fetch timed out");
    }
    // Three reads of the measurement, one per field: the block holds it until
    // the next start.
    Status status;
    const uint64_t valid = map.read(Map::kMeasurement_valid, status);
    if (failed(status)) return;
    if (valid == 0) {
        raiseSyncError(vucodes::kSyncMeasurementInvalid, kSource, kInvalidLine,
                       "The fetched synchronization measurement is invalid");
    }
    const uint64_t coarseCount = map.read(Map::kMeasurement_coarseCount, status);
    if (failed(status)) return;
    // The limit is 0xFFFFFFF5: adding 10 gives 0xFFFFFFFF, while 0xFFFFFFF6 would wrap to 0. A
    // stored coarse count is therefore at least 10, which leaves 0 free for fetchSeconds to
    // recognise a fetch without a result.
    if (coarseCount > kLargestCoarseCount) {
        raiseSyncError(vucodes::kSyncMeasurementInvalid, kSource, kCoarseWrapLine,
                       "The fetched synchronization measurement is invalid");
    }
    // Both outputs are written only after this last read has succeeded, so a failure never leaves
    // one of them changed alone.
    const uint64_t fineCount = map.read(Map::kMeasurement_fineCount, status);
    if (failed(status)) return;
    *coarse = static_cast<uint32_t>(coarseCount) + kCoarseOffset;
    *fine = static_cast<uint16_t>(fineCount);
}

double ClatterTDC::fetchSeconds(int32_t timeoutMs) {
    uint32_t coarse = 0;
    uint16_t fine = 0;
    fetch(timeoutMs, &coarse, &fine);
    // No count: the fetch failed while another exception unwinds.
    if (coarse == 0) return std::numeric_limits<double>::quiet_NaN();
    const double correction = calibration->evaluateTdcCalibration(fine, 1.0 / clockRate_);
    // A reported count of 90 arrives here as 100, that is 1e-6 s, from which the correction is
    // subtracted.
    const double seconds = static_cast<double>(coarse) * kCoarsePeriodSeconds - correction;
    // Catches a NaN as well as an infinite correction, since either carries through the
    // subtraction.
    if (!std::isfinite(seconds)) {
        raiseSyncError(vucodes::kTdcCalibrationInvalid, kSource, kCorrectionLine,
                       "The TDC calibration gives no finite correction");
    }
    return seconds;
}

}  // namespace vuclattertdc
