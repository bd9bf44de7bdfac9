// The check that a setting (the probe attenuation) is a finite value greater
// than zero; the coercion function of a two-accessor builder adapter.
#pragma once

#include "midt/AttributeDesiredReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"

namespace vusdo {

// Writes the desired value when it compares greater than 0 (tolerance 1e-12)
// and is finite; otherwise (NaN too) raises 0xBFFA0010 with the attribute's
// identity, the value and the bound 0.
void checkGreaterThanZero(midt::AttributeDesiredReaderAccessor<double>& attribute,
                          midt::CoercedWriterAccessor<double>& output);

}  // namespace vusdo
