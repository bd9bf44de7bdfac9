/*
 * Picks the thresholds that belong to the current trigger type, turns each into a hardware code
 * and reports back the voltage that code really stands for. resolve chooses the attributes and the
 * roles of low and high, while quantizeTriggerLevel does the arithmetic for one threshold against
 * the actual range and resolution. Both codes and the hysteresis are written on every resolve,
 * whatever the type; of the threshold attributes, only those of the selected type get a coerced
 * value.
 */
#include "vusdo/builders/AnalogTriggerLevelBuilder.h"

#include "fixedPoint/Quantize.h"
#include "fixedPoint/Resize.h"

namespace vusdo {

AnalogTriggerLevelBuilder::AnalogTriggerLevelBuilder(midt::Dependency& root, const Wiring& wiring)
    : BuilderBase(root, "Analog Trigger Level Builder"),
      triggerType(self, wiring.triggerType),
      slope(self, wiring.slope),
      hysteresis(self, wiring.hysteresis),
      actualRange(self, wiring.actualRange),
      resolutionBits(self, wiring.resolutionBits),
      level(self, wiring.level),
      hysteresisAttribute(self, wiring.hysteresisAttribute),
      windowLowLevel(self, wiring.windowLowLevel),
      windowHighLevel(self, wiring.windowHighLevel),
      runtLowThreshold(self, wiring.runtLowThreshold),
      runtHighThreshold(self, wiring.runtHighThreshold),
      lowLevelCode(self, wiring.lowLevelCode),
      highLevelCode(self, wiring.highLevelCode) {}

AnalogTriggerLevelBuilder::Quantized AnalogTriggerLevelBuilder::quantizeTriggerLevel(
    double volts) const {
    const unsigned int bits = resolutionBits.get();
    const Interval range = actualRange.get();
    // Centre and half width map the range onto -1 to 1. With a range of -5 to 5 and 8 bits, 2.5 V
    // becomes 0.5, word 64 and code 0x40000000; 5 V would be 1.0, which saturates at 127/128 and
    // is reported as 4.9609375 V.
    const double centre = 0.5 * (range.minimum + range.maximum);
    // The word has one integer bit: full scale is [-1, 1).
    const double scale = (range.maximum - range.minimum) / 2;

    FixedPoint::Format format;
    format.set(true, static_cast<uint8_t>(bits), 1);
    FixedPoint::Value value;
    double represented = 0.0;
    FixedPoint::quantize(format, value, represented, FixedPoint::kRoundTowardZero,
                         (volts - centre) / scale);

    // The low `bits` bits of the word, moved to the top of 32 bits.
    const uint64_t mask = bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    // A negative word may carry sign bits above its own width; the mask drops them before the
    // shift. At 8 bits, -64 becomes 0xC0 and then 0xC0000000, which is negative again as a signed
    // 32-bit code.
    const uint64_t word = value.bits & mask;
    const uint32_t code =
        bits >= 32 ? static_cast<uint32_t>(word) : static_cast<uint32_t>(word << (32 - bits));
    // Undoes the mapping on the rounded value, so the voltage returned matches the code and not
    // the request.
    return {static_cast<int32_t>(code), represented * scale + centre};
}

void AnalogTriggerLevelBuilder::resolve() {
    // These zeros are what gets written for a trigger type that sets no threshold; the hysteresis
    // also stays zero for types with independent or single thresholds.
    int32_t lowCode = 0;
    int32_t highCode = 0;
    double realisedHysteresis = 0.0;
    // A low and a high threshold attribute, each realised on its own.
    auto realiseThresholdPair = [&](midt::AttributeCoercedWriterAccessor<double>& lowThreshold,
                                    midt::AttributeCoercedWriterAccessor<double>& highThreshold) {
        const Quantized low = quantizeTriggerLevel(lowThreshold.getDesired());
        const Quantized high = quantizeTriggerLevel(highThreshold.getDesired());
        lowThreshold.setCoerced(low.volts);
        highThreshold.setCoerced(high.volts);
        lowCode = low.code;
        highCode = high.code;
    };
    switch (triggerType.get()) {
        case TriggerType::Edge:
        case TriggerType::Hysteresis: {
            const double desired = level.getDesired();
            const double width = hysteresis.get();
            Quantized high;
            Quantized low;
            // On a positive slope the level is the upper threshold and the hysteresis lies below
            // it; otherwise the level is the lower one and the hysteresis lies above. Level 1 with
            // width 0.25 gives 0.75 and 1, or 1 and 1.25.
            if (slope.get() == TriggerSlope::Positive) {
                high = quantizeTriggerLevel(desired);
                low = quantizeTriggerLevel(desired - width);
                level.setCoerced(high.volts);
            } else {
                high = quantizeTriggerLevel(desired + width);
                low = quantizeTriggerLevel(desired);
                level.setCoerced(low.volts);
            }
            lowCode = low.code;
            highCode = high.code;
            // Taken from the realised voltages, since each threshold is rounded separately: at 8
            // bits over -5 to 5, thresholds 1 and 0.75 become 0.9765625 and 0.7421875, so 0.234375
            // is reported instead of 0.25.
            realisedHysteresis = high.volts - low.volts;
            break;
        }
        case TriggerType::Width:
        case TriggerType::Glitch: {
            // One threshold serves both codes, so they are equal.
            const Quantized single = quantizeTriggerLevel(level.getDesired());
            level.setCoerced(single.volts);
            lowCode = single.code;
            highCode = single.code;
            break;
        }
        case TriggerType::Runt:
            realiseThresholdPair(runtLowThreshold, runtHighThreshold);
            break;
        case TriggerType::Window:
            realiseThresholdPair(windowLowLevel, windowHighLevel);
            break;
        default:
            break;
    }
    lowLevelCode.set(lowCode);
    highLevelCode.set(highCode);
    hysteresisAttribute.setCoerced(realisedHysteresis);
}

}  // namespace vusdo
