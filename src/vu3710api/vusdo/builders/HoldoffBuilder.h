// Turns a holdoff time in seconds into a whole number of sample clocks: the
// desired holdoff is range-checked, raised to the device minimum, converted at
// the sample rate and rounded up to a multiple of the sample clocks per FPGA
// clock. The coerced holdoff is the time those clocks take.
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

#include "midt/AttributeCoercedWriterAccessor.h"
#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"
#include "vusdo/builders/utilities.h"

namespace vusdo {

template <typename T, unsigned Bits>
class HoldoffBuilder : public midt::BuilderBase {
    static_assert(std::is_unsigned_v<T> && std::numeric_limits<T>::digits == static_cast<int>(Bits),
                  "the clock count is an unsigned integer of Bits bits");

  public:
    // Note the order: the minimum holdoff comes first here but is read second.
    HoldoffBuilder(midt::Dependency& root,
                   midt::CoercedReaderRecruiterInterface<double>& minimumHoldoff,
                   midt::CoercedReaderRecruiterInterface<double>& sampleRate,
                   midt::CoercedReaderRecruiterInterface<int>& clockRatio,
                   midt::CoercedWriterAttributeRecruiterInterface<double>& holdoff,
                   midt::CoercedWriterRecruiterInterface<T>& output)
        : BuilderBase(root, "HoldoffBuilder"),
          sampleRate(self, sampleRate),
          minimumHoldoff(self, minimumHoldoff),
          clockRatio(self, clockRatio),
          holdoff(self, holdoff),
          output(self, output) {}

    void resolve() override {
        const double rate = sampleRate.get();
        // No holdoff converts at a rate that is not a positive finite number
        // (a rate of 0 would give a NaN coerced holdoff): nothing is valid then.
        if (!(rate > 0.0) || !std::isfinite(rate)) {
            raiseRangeError(holdoff.errorInfo(), holdoff.getDesired(), 0.0, 0.0);
        }
        // A ratio below 1 would leave nothing to round to.
        const int ratioValue = clockRatio.get();
        const T ratio = ratioValue > 0 ? static_cast<T>(ratioValue) : T{1};

        // The largest count that still fits once rounded up to the ratio, and
        // the longest holdoff it allows at this rate.
        const T maximumClocks = std::numeric_limits<T>::max() / ratio * ratio;
        const double maximumClocksValue = largestDoubleNotAbove(maximumClocks);
        const double maximum = maximumClocksValue / rate;

        const double desired = checkRange(holdoff, 0.0, maximum);
        const double minimum = minimumHoldoff.get();
        const double effective = minimum > desired ? minimum : desired;

        // The tolerance of the range check (or a large device minimum) can
        // still push the count past what fits: refuse rather than wrap,
        // naming the holdoff that failed (the device minimum when it applies).
        const double clocksValue = effective * rate;
        if (!(clocksValue >= 0.0 && clocksValue <= maximumClocksValue)) {
            raiseRangeError(holdoff.errorInfo(), effective, 0.0, maximum);
        }
        T clocks = static_cast<T>(clocksValue);
        const T remainder = clocks % ratio;
        if (remainder != 0) clocks += ratio - remainder;

        holdoff.setCoerced(static_cast<double>(clocks) / rate);
        output.set(clocks);
    }

  private:
    static double largestDoubleNotAbove(T count) {
        const double limit = std::ldexp(1.0, static_cast<int>(Bits));
        double value = static_cast<double>(count);
        while (value >= limit || static_cast<T>(value) > count) value = std::nextafter(value, 0.0);
        return value;
    }

    midt::CoercedReaderAccessor<double> sampleRate;
    midt::CoercedReaderAccessor<double> minimumHoldoff;
    midt::CoercedReaderAccessor<int> clockRatio;
    midt::AttributeCoercedWriterAccessor<double> holdoff;
    midt::CoercedWriterAccessor<T> output;
};

}  // namespace vusdo
