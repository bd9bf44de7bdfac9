/*
 * Places half the range on either side of the offset: range 10 and offset 1 give -4 to 6.
 */
#include "vusdo/builders/RangeToInterval.h"

namespace vusdo {

Interval rangeToInterval(double range, double offset) {
    const double half = range / 2.0;
    return Interval{offset - half, offset + half};
}

}  // namespace vusdo
