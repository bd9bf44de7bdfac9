/*
 * Checks trigger attributes against each other and converts delays and pulse times into hardware
 * counts. The check functions first look at the trigger type or modifier and return at once when
 * their rule does not apply, so settings of an inactive trigger raise nothing here. Violations are
 * raised as errors that carry the offending attributes and their desired values. The coercions
 * validate before they write, so a refused value leaves their output nodes as they were.
 */
#include "vusdo/builders/TriggerBuilders.h"

#include <cmath>
#include <limits>

#include "atat/ranges/DefaultComparison.h"
#include "codes/DeviceStatusCodes.h"
#include "vusdo/builders/CoercionCodes.h"
#include "vusdo/builders/CoercionError.h"
#include "vusdo/builders/NumericCast.h"
#include "vusdo/builders/utilities.h"

namespace vusdo {

namespace {

using Comparison = atat::DefaultComparison<double>;

// Goes into the errors raised directly in this code, together with a number that differs from one
// raising place to the next.
constexpr const char* kSource = "vusdo/builders/TriggerBuilders";

// 2^51 - 1 FPGA clocks: the longest trigger delay.
constexpr double kMaximumDelayClocks = 2251799813685247.0;
// 2^36 - 1 samples: the longest time-qualified pulse.
constexpr uint64_t kMaximumQualifierSamples = 68719476735;

// Common body of the six level checks. The type is compared first, so a level outside the nominal
// range goes unchecked while another trigger type is active.
void checkLevelIf(TriggerType checkedType, midt::CoercedReaderAccessor<TriggerType>& triggerType,
                  midt::CoercedReaderAccessor<Interval>& nominalRange,
                  midt::AttributeDesiredReaderAccessor<double>& level) {
    if (triggerType.get() == checkedType) checkRangeInInterval(level, nominalRange);
}

// The text as boost::lexical_cast<unsigned int> reads it: decimal digits with
// an optional sign, a minus giving the two's complement; 0 when the text is
// not such a number or its magnitude does not fit 32 bits.
uint32_t parseUnsigned(const std::string& text) {
    // Results for typical texts: "3" and "+3" give 3, "-1" gives 4294967295, and "4294967296"
    // gives 0. A caller cannot tell a rejected text from a real "0".
    size_t position = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        position = 1;
    }
    // Catches both the empty text and a lone sign, which would otherwise pass through the loop as
    // zero digits.
    if (position == text.size()) return 0;
    uint64_t magnitude = 0;
    for (; position < text.size(); ++position) {
        const char digit = text[position];
        if (digit < '0' || digit > '9') return 0;
        magnitude = magnitude * 10 + static_cast<uint64_t>(digit - '0');
        // Testing after each digit keeps the 64-bit accumulator from wrapping: before a step it is
        // at most 2^32 - 1, and ten times that plus 9 still fits. Long digit strings therefore
        // stop early.
        if (magnitude > std::numeric_limits<uint32_t>::max()) return 0;
    }
    const auto value = static_cast<uint32_t>(magnitude);
    // Unsigned subtraction from 0 wraps modulo 2^32, which is the two's complement the sign asks
    // for.
    return negative ? 0u - value : value;
}

// The minimum and maximum times' identities and desired values.
void addBothTimes(vuerr::ElaborationList& list,
                  midt::AttributeCoercedWriterAccessor<double>& minimumTime, double minimum,
                  midt::AttributeCoercedWriterAccessor<double>& maximumTime, double maximum) {
    list.addAttributeInfo(minimumTime)
        .addUsageDouble("kUsageTypeInvalidValue", minimum)
        .addAttributeInfo(maximumTime)
        .addUsageDouble("kUsageTypeInvalidValue", maximum);
}

}  // namespace

// This and the five functions below differ only in the trigger type they bind, which gives each
// the same three-accessor signature.
void checkTriggerLevelIfEdge(midt::CoercedReaderAccessor<TriggerType>& triggerType,
                             midt::CoercedReaderAccessor<Interval>& nominalRange,
                             midt::AttributeDesiredReaderAccessor<double>& level) {
    checkLevelIf(TriggerType::Edge, triggerType, nominalRange, level);
}

void checkTriggerLevelIfWidth(midt::CoercedReaderAccessor<TriggerType>& triggerType,
                              midt::CoercedReaderAccessor<Interval>& nominalRange,
                              midt::AttributeDesiredReaderAccessor<double>& level) {
    checkLevelIf(TriggerType::Width, triggerType, nominalRange, level);
}

void checkTriggerLevelIfRunt(midt::CoercedReaderAccessor<TriggerType>& triggerType,
                             midt::CoercedReaderAccessor<Interval>& nominalRange,
                             midt::AttributeDesiredReaderAccessor<double>& level) {
    checkLevelIf(TriggerType::Runt, triggerType, nominalRange, level);
}

void checkTriggerLevelIfGlitch(midt::CoercedReaderAccessor<TriggerType>& triggerType,
                               midt::CoercedReaderAccessor<Interval>& nominalRange,
                               midt::AttributeDesiredReaderAccessor<double>& level) {
    checkLevelIf(TriggerType::Glitch, triggerType, nominalRange, level);
}

void checkTriggerLevelIfHysteresis(midt::CoercedReaderAccessor<TriggerType>& triggerType,
                                   midt::CoercedReaderAccessor<Interval>& nominalRange,
                                   midt::AttributeDesiredReaderAccessor<double>& level) {
    checkLevelIf(TriggerType::Hysteresis, triggerType, nominalRange, level);
}

void checkTriggerLevelIfWindow(midt::CoercedReaderAccessor<TriggerType>& triggerType,
                               midt::CoercedReaderAccessor<Interval>& nominalRange,
                               midt::AttributeDesiredReaderAccessor<double>& level) {
    checkLevelIf(TriggerType::Window, triggerType, nominalRange, level);
}

// The largest hysteresis depends on level and slope. With a range of -1 to 1 and a level of 0.25,
// a positive slope allows up to 1.25 and a negative one up to 0.75.
void checkTriggerHysteresis(midt::CoercedReaderAccessor<TriggerType>& triggerType,
                            midt::CoercedReaderAccessor<TriggerSlope>& slope,
                            midt::CoercedReaderAccessor<Interval>& nominalRange,
                            midt::AttributeDesiredReaderAccessor<double>& level,
                            midt::AttributeDesiredReaderAccessor<double>& hysteresis) {
    if (triggerType.get() != TriggerType::Hysteresis) return;
    const Interval range = nominalRange.get();
    const double levelValue = level.getDesired();
    // A positive slope leaves from below the level, a negative one from above.
    const double room = slope.get() == TriggerSlope::Positive ? levelValue - range.minimum
                                                              : range.maximum - levelValue;
    // The upper bound turns negative when the level itself lies outside the range. That case
    // belongs to checkTriggerLevelIfHysteresis; nothing here tests the level.
    checkRange(hysteresis, 0.0, room);
}

void checkWindowLevelOrder(midt::CoercedReaderAccessor<TriggerType>& triggerType,
                           midt::AttributeDesiredReaderAccessor<double>& lowLevel,
                           midt::AttributeDesiredReaderAccessor<double>& highLevel) {
    if (triggerType.get() != TriggerType::Window) return;
    const double low = lowLevel.getDesired();
    const double high = highLevel.getDesired();
    // NaN has no order relative to a number, so a pair containing one is left unjudged.
    if (std::isnan(low) || std::isnan(high)) return;
    // Equal levels pass, unlike the runt thresholds below. DefaultComparison decides what counts
    // as equal, and the error names the low level alone.
    if (Comparison::compare(low, high) > 0) {
        raiseInvalidValue(kSource, 100, [&](vuerr::ElaborationList& list) {
            list.addAttributeInfo(lowLevel).addUsageDouble("kUsageTypeInvalidValue", low);
        });
    }
}

void checkRuntThresholdOrder(midt::CoercedReaderAccessor<TriggerType>& triggerType,
                             midt::AttributeDesiredReaderAccessor<double>& lowThreshold,
                             midt::AttributeDesiredReaderAccessor<double>& highThreshold) {
    if (triggerType.get() != TriggerType::Runt) return;
    const double low = lowThreshold.getDesired();
    const double high = highThreshold.getDesired();
    if (std::isnan(low) || std::isnan(high)) return;
    // Equality is refused here, because a runt needs a gap between its two thresholds. Both
    // attributes go into the error, since either could be changed to restore the order.
    if (Comparison::compare(low, high) >= 0) {
        raiseInvalidValue(kSource, 120, [&](vuerr::ElaborationList& list) {
            list.addAttributeInfo(lowThreshold)
                .addUsageDouble("kUsageTypeInvalidValue", low)
                .addAttributeInfo(highThreshold)
                .addUsageDouble("kUsageTypeInvalidValue", high);
        });
    }
}

// Whole clocks go to one node and the remainder to the other, so that together they give the
// requested delay. At 200 MHz a delay of 12 ns is 2.4 clocks: 2 clocks are set and 2 ns remain.
void coerceTriggerDelay(midt::AttributeDesiredReaderAccessor<double>& delay,
                        midt::CoercedWriterAccessor<unsigned long>& delayClocks,
                        midt::CoercedReaderAccessor<double>& fpgaClockRate,
                        midt::CoercedWriterAccessor<double>& residualDelay) {
    const double rate = fpgaClockRate.get();
    const double seconds = checkRange(delay, 0.0, kMaximumDelayClocks / rate);
    // Truncation, not rounding, keeps the residual from going negative, apart from floating-point
    // error.
    const uint64_t clocks = truncateToUInt64(seconds * rate);
    // The clock count stays below 2^53, so its conversion to double is exact and adds no error to
    // the residual.
    residualDelay.set(seconds - static_cast<double>(clocks) / rate);
    delayClocks.set(clocks);
}

// Text that is not a plain number ends up as channel 0, the same as the source "0", and no error
// is raised.
void triggerSourceToChannel(midt::CoercedReaderAccessor<std::string>& triggerSource,
                            midt::CoercedWriterAccessor<unsigned int>& channel) {
    channel.set(parseUnsigned(triggerSource.get()));
}

// The test is for a modifier other than None, not for a particular one. The record count must then
// be exactly 1, so 0 is refused as well as 2.
void checkTriggerModifierRecords(midt::AttributeCoercedReaderAccessor<TriggerModifier>& modifier,
                                 midt::AttributeDesiredReaderAccessor<long>& numberOfRecords) {
    const TriggerModifier value = modifier.getCoerced();
    if (value == TriggerModifier::None) return;
    const long records = numberOfRecords.getDesired();
    if (records == 1) return;
    raiseInvalidValue(kSource, 527, [&](vuerr::ElaborationList& list) {
        // The attribute's own id, narrowed to 32 bits, accompanies the value in the enum usage
        // entry.
        const auto enumId = static_cast<uint32_t>(modifier.errorInfo().getId());
        list.addAttributeInfo(modifier)
            .addEnumUsage("kUsageTypeInvalidValue", enumId, static_cast<int32_t>(value))
            .addAttributeInfo(numberOfRecords)
            .addUsageInt64("kUsageTypeInvalidValue", records)
            .addUsageInt32("kUsageTypeMaxValue", 1);
    });
}

// Limits are checked in seconds, rounded up to samples, then checked again as counts under the
// rule of the condition. The caller may pass one accessor as both limits, as the glitch trigger
// does; m and n are then equal and both coerced writes store the same time.
void coerceTimeQualifier(uint32_t condition,
                         midt::AttributeCoercedWriterAccessor<double>& minimumTime,
                         midt::CoercedWriterAccessor<unsigned long>& minimumSamples,
                         midt::AttributeCoercedWriterAccessor<double>& maximumTime,
                         midt::CoercedWriterAccessor<unsigned long>& maximumSamples,
                         double sampleRate) {
    // Without a qualifier the limits are neither read nor checked, and their coerced values are
    // not written.
    if (condition == 0) {
        minimumSamples.set(0);
        maximumSamples.set(0);
        return;
    }
    const double longest = static_cast<double>(kMaximumQualifierSamples) / sampleRate;
    // Both limits must be in range even when the condition goes on to use just one of them.
    const double minimum = checkRange(minimumTime, 0.0, longest);
    const double maximum = checkRange(maximumTime, 0.0, longest);
    // Rounding up means a limit of 2.5 sample periods becomes 3 samples, and a positive time never
    // becomes 0 samples.
    const uint64_t m = truncateToUInt64(std::ceil(minimum * sampleRate));
    const uint64_t n = truncateToUInt64(std::ceil(maximum * sampleRate));
    // Still needed after the check in seconds: dividing by the rate and multiplying back can land
    // slightly above the limit, and ceil then adds a whole sample.
    if (m > kMaximumQualifierSamples) {
        raiseInvalidValue(kSource, 619, [&](vuerr::ElaborationList& list) {
            list.addAttributeInfo(minimumTime).addUsageDouble("kUsageTypeInvalidValue", minimum);
        });
    }
    if (n > kMaximumQualifierSamples) {
        raiseInvalidValue(kSource, 626, [&](vuerr::ElaborationList& list) {
            list.addAttributeInfo(maximumTime).addUsageDouble("kUsageTypeInvalidValue", maximum);
        });
    }

    // Separate copies, because a condition may zero the count it does not use while m and n are
    // still needed for the coerced times at the end.
    uint64_t minimumCount = m;
    uint64_t maximumCount = n;
    switch (condition) {
        case 1:  // greater than: only the maximum counts
            // At the largest count no longer pulse length is left that could be greater.
            if (n == kMaximumQualifierSamples) {
                raiseInvalidValue(kSource, 637, [&](vuerr::ElaborationList& list) {
                    list.addAttributeInfo(maximumTime)
                        .addUsageDouble("kUsageTypeInvalidValue", maximum);
                });
            }
            minimumCount = 0;
            break;
        case 2:  // less than: only the minimum counts
            // No pulse is shorter than 0 samples, so a zero limit could never be met.
            if (m == 0) {
                raiseInvalidValue(kSource, 649, [&](vuerr::ElaborationList& list) {
                    list.addAttributeInfo(minimumTime)
                        .addUsageDouble("kUsageTypeInvalidValue", minimum);
                });
            }
            maximumCount = 0;
            break;
        case 3:  // within
            // The order is judged on rounded counts, not on times. Limits of 2.1 and 2.9 sample
            // periods both become 3 and are refused, although the times differ.
            if (!(m < n)) {
                raiseInvalidValue(kSource, 663, [&](vuerr::ElaborationList& list) {
                    addBothTimes(list, minimumTime, minimum, maximumTime, maximum);
                });
            }
            break;
        case 4:  // outside
            // Equal counts are accepted here, unlike in the within case.
            if (m > n) {
                raiseInvalidValue(kSource, 677, [&](vuerr::ElaborationList& list) {
                    addBothTimes(list, minimumTime, minimum, maximumTime, maximum);
                });
            }
            // Limits that span the whole count range leave no pulse length outside them.
            if (m == 0 && n == kMaximumQualifierSamples) {
                raiseInvalidValue(kSource, 686, [&](vuerr::ElaborationList& list) {
                    addBothTimes(list, minimumTime, minimum, maximumTime, maximum);
                });
            }
            break;
        default:
            raiseCoercionError(vucodes::kSoftwareFault, kSource, 693,
                               [](vuerr::ElaborationList& list) {
                                   list.addComment("Invalid time qualifier condition");
                               });
    }
    // All outputs are written after the last check, so an error above leaves counts and coerced
    // limits unchanged.
    minimumSamples.set(minimumCount);
    maximumSamples.set(maximumCount);
    // Reports the time the rounded count represents: 2.5 sample periods read back as 3. It uses m
    // and n, so a limit whose count was zeroed still shows its own time.
    minimumTime.setCoerced(static_cast<double>(m) / sampleRate);
    maximumTime.setCoerced(static_cast<double>(n) / sampleRate);
}

}  // namespace vusdo
