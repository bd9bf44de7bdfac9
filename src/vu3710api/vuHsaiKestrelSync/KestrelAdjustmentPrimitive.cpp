/*
 * Shifts the sample clock's timebase, either finely through the phase DAC or coarsely by clock
 * pulses. The fine path checks the clock configuration, has the calibration compute a DAC code,
 * writes it, and then records the new phase, which serves as the base of the next relative
 * adjustment. Both paths finish with a JESD check once something has moved, and report hands the
 * applied amount back to the caller.
 */
#include "vuHsaiKestrelSync/KestrelAdjustmentPrimitive.h"

#include "codes/DeviceStatusCodes.h"
#include "hsaiCommon/iHsaiSyncCalData.h"
#include "vu3710API/hardware/HighLevelCommit.h"
#include "vuKestrelDevCaps/KestrelDevCaps.h"

namespace vuHsaiKestrelSync {

namespace {

constexpr const char* kSource = "vuHsaiKestrelSync/KestrelAdjustmentPrimitive";

// Each output is optional, so null pointers are skipped; the flag, when given, is set to false.
template <typename T>
void report(T applied, T* appliedA, T* appliedB, bool* flag) {
    if (appliedB != nullptr) *appliedB = applied;
    if (appliedA != nullptr) *appliedA = applied;
    if (flag != nullptr) *flag = false;
}

}  // namespace

void KestrelAdjustmentPrimitive::applyFineAdjustment(bool absolute, double* appliedA,
                                                     double* appliedB, bool* flag, double value) {
    int32_t referenceClockSource = 0;
    int32_t clockType = 0;
    bool committed = false;
    hlCommit->readClockCommitState(referenceClockSource, clockType, committed);
    deviceCapabilities->checkPhaseDacUsable(referenceClockSource, clockType, committed);

    // An absolute adjustment starts from phase 0, a relative one from the phase recorded by the
    // previous call.
    const double base = absolute ? 0.0 : hlCommit->readFpgaPhaseValue();
    const double period = deviceCapabilities->getTimebaseAdjustmentResolution();
    double applied = 0.0;
    const uint32_t code = calibration->computePhaseDacCode(&applied, base, value, period);
    // The DAC keeps only 12 bits: a larger code would set another phase.
    if (code > kMaximumDacCode) {
        vucodes::raise(vucodes::kSoftwareFault, kSource, __LINE__,
                       [](vuxlator::json1::OrderedDataWriter& writer) {
                           writer.addStringMember(
                               nullptr, "The phase calibration gives no 12-bit phase DAC code.");
                       });
    }
    hlCommit->writePhaseDacA(static_cast<uint16_t>(code), deviceCapabilities->getClockSettleTime(),
                             true);

    const double phase = base + applied;
    // Read before the new phase is stored; afterwards the comparison below could no longer detect
    // a change.
    const double stored = hlCommit->readFpgaPhaseValue();
    // Recorded right after the DAC write and before the wait, so that a failing wait or link check
    // still leaves the recorded phase in step with the DAC.
    hlCommit->writeFpgaPhaseValue(phase);
    // Written so that a NaN on either side counts as a change.
    if (!(phase == stored)) {
        hlCommit->settleThenReadIoc(kSettleTimeLimitMs);
        hlCommit->checkJesdSync();
    }
    report(applied, appliedA, appliedB, flag);
}

void KestrelAdjustmentPrimitive::applyCoarseAdjustment(int32_t steps, bool absolute,
                                                       int32_t* appliedA, int32_t* appliedB,
                                                       bool* flag) {
    // Tested before the absolute flag, so an absolute request of 0 steps succeeds and reports 0.
    if (steps == 0) {
        report(0, appliedA, appliedB, flag);
        return;
    }
    if (absolute) {
        vucodes::raise(vucodes::StatusCode{vuerr::kFeatureUnsupported,
                                           "nVUAPALS100_tStatus_kFeatureUnsupported"},
                       kSource, __LINE__, [](vuxlator::json1::OrderedDataWriter& writer) {
                           writer.addStringMember(
                               nullptr,
                               "Absolute coarse sample clock timebase adjustments not supported.");
                       });
    }
    // At a scale of 2, 3 steps issue 6 pulses.
    hlCommit->issueClockPulses(pulsesFor(steps, deviceCapabilities->getTimebaseAdjustmentScale()));
    hlCommit->checkJesdSync();
    // Reports the requested steps, not the pulse count.
    report(steps, appliedA, appliedB, flag);
}

}  // namespace vuHsaiKestrelSync
