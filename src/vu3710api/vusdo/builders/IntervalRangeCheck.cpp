/*
 * Reads the interval into a local copy, then hands both bounds to checkRange and returns its
 * result unchanged.
 */
#include "vusdo/builders/IntervalRangeCheck.h"

#include "vusdo/builders/utilities.h"

namespace vusdo {

double checkRangeInInterval(midt::CoercedReaderAccessor<Interval>& interval,
                            midt::AttributeDesiredReaderAccessor<double>& value) {
    const Interval bounds = interval.get();
    return checkRange(value, bounds.minimum, bounds.maximum);
}

}  // namespace vusdo
