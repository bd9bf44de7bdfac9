// The range check of an attribute's desired value against an interval that a
// value node holds (such as the nominal range of the trigger channel).
#pragma once

#include "midt/AttributeDesiredReaderAccessor.h"
#include "midt/CoercedReaderAccessor.h"
#include "vusdo/builders/Interval.h"

namespace vusdo {

// checkRange with the interval's minimum and maximum; returns the value.
double checkRangeInInterval(midt::CoercedReaderAccessor<Interval>& interval,
                            midt::AttributeDesiredReaderAccessor<double>& value);

}  // namespace vusdo
