// The input range a vertical range and offset span: the offset is the centre
// and the range the full width.
#pragma once

#include "vusdo/builders/Interval.h"

namespace vusdo {

// [offset - range / 2, offset + range / 2].
Interval rangeToInterval(double range, double offset);

}  // namespace vusdo
