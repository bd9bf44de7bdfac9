// Checks and conversions shared by the coercion rules: the range check of an
// attribute's desired value and the int-to-double conversion.
#pragma once

#include "iattr/AttributeInfoBaseInterface.h"
#include "midt/AttributeCoercedWriterAccessor.h"
#include "midt/AttributeDesiredReaderAccessor.h"
#include "midt/CoercedReaderAccessor.h"
#include "vusdo/builders/Interval.h"

namespace vusdo {

// Returns the attribute's desired value when it lies within [minimum,
// maximum] (compared with a relative tolerance of 1e-12) and is finite; a NaN
// maximum sets no upper limit. Otherwise raises 0xBFFA0010 with the
// attribute's identity, the value, the minimum and the maximum.
double checkRange(midt::AttributeDesiredReaderAccessor<double>& accessor, double minimum,
                  double maximum);
double checkRange(midt::AttributeCoercedWriterAccessor<double>& accessor, double minimum,
                  double maximum);

// checkRange with the bounds of the interval that range reads.
double checkRangeInInterval(midt::AttributeDesiredReaderAccessor<double>& accessor,
                            midt::CoercedReaderAccessor<Interval>& range);

// The range check's error, for rules that find a value out of range
// themselves.
[[noreturn]] void raiseRangeError(const iattr::AttributeInfoBaseInterface& attribute, double value,
                                  double minimum, double maximum);

// The exact double of a 32-bit integer.
double intToDouble(int value);

}  // namespace vusdo
