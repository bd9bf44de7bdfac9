/*
 * Works out the lower limit that a synchronised record puts on the holdoff and publishes the
 * larger of that limit and the holdoff read. The constructor binds each accessor to its node in
 * Wiring, while channelCount is a plain number fixed at construction. Samples are divided by the
 * sample rate and cycles by the FPGA clock rate, so the terms add up in one time unit.
 */
#include "vusdo/builders/LockstepRefToRefHoldoffBuilder.h"

namespace vusdo {

LockstepRefToRefHoldoffBuilder::LockstepRefToRefHoldoffBuilder(midt::Dependency& root,
                                                               const Wiring& wiring,
                                                               int32_t channelCount)
    : BuilderBase(root, "Lockstep Start Trigger To Reference Trigger Holdoff Builder"),
      sampleRate(self, wiring.sampleRate),
      fpgaClockRate(self, wiring.fpgaClockRate),
      triggerHoldoff(self, wiring.triggerHoldoff),
      lockstepPretriggerSamples(self, wiring.lockstepPretriggerSamples),
      lockstepPosttriggerSamples(self, wiring.lockstepPosttriggerSamples),
      readyForReferenceCycles(self, wiring.readyForReferenceCycles),
      deadTimeCycles(self, wiring.deadTimeCycles),
      lockstepHoldoff(self, wiring.lockstepHoldoff),
      channelCount(channelCount),
      samplesPerFpgaClockPerChannel(self, wiring.samplesPerFpgaClockPerChannel),
      interleaveFactor(self, wiring.interleaveFactor) {}

void LockstepRefToRefHoldoffBuilder::resolve() {
    double holdoff = triggerHoldoff.get();

    // The samples of one FPGA clock across the interleaved channels pad each
    // side of the record that has samples.
    uint32_t extra = 0;
    const uint32_t interleave = interleaveFactor.get();
    // A zero factor leaves the padding at 0 and keeps the integer division below from dividing by
    // zero.
    if (interleave != 0) {
        const uint32_t samplesPerClock = static_cast<uint32_t>(channelCount) *
                                         static_cast<uint32_t>(samplesPerFpgaClockPerChannel.get());
        // The remainder is dropped: 2 channels of 4 samples with factor 2 give 4 extra samples, 3
        // channels of 1 sample give 1.
        extra = samplesPerClock / interleave;
    }
    uint64_t pretrigger = lockstepPretriggerSamples.get();
    if (pretrigger != 0) pretrigger += extra;
    uint64_t posttrigger = lockstepPosttriggerSamples.get();
    if (posttrigger != 0) posttrigger += extra;

    const double clockRate = fpgaClockRate.get();
    // The counts become double before they are divided, so fractions survive. For example, 1000
    // samples at 1e9 per second plus 30 cycles in total at 1e8 give 1.0 + 0.3 = 1.3 microseconds.
    const double minimum = static_cast<double>(pretrigger + posttrigger) / sampleRate.get() +
                           static_cast<double>(deadTimeCycles.get()) / clockRate +
                           static_cast<double>(readyForReferenceCycles.get()) / clockRate;
    if (minimum > holdoff) holdoff = minimum;
    lockstepHoldoff.setCoerced(holdoff);
}

}  // namespace vusdo
