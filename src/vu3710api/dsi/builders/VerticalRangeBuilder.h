// Chooses a channel's vertical range setting: the user's range, divided by
// the probe attenuation, is rounded up to the next allowed range at the
// input; the coerced range is that setting times the attenuation.
#pragma once

#include <vector>

#include "midt/AttributeCoercedWriterAccessor.h"
#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"

namespace dsi {

class VerticalRangeBuilder : public midt::BuilderBase {
  public:
    VerticalRangeBuilder(midt::Dependency& root,
                         midt::CoercedWriterAttributeRecruiterInterface<double>& range,
                         midt::CoercedReaderRecruiterInterface<std::vector<double>>& allowedRanges,
                         midt::CoercedReaderRecruiterInterface<double>& probeAttenuation,
                         midt::CoercedWriterRecruiterInterface<double>& rangeSetting);

    // A range above the largest allowed one fails with 0xBFFA4074; a
    // non-finite, zero or negative range fails with 0xBFFA9126, and so does a
    // positive range that is zero at the input within the tolerance 1e-12.
    void resolve() override;

  private:
    midt::AttributeCoercedWriterAccessor<double> range;
    midt::CoercedReaderAccessor<std::vector<double>> allowedRanges;
    midt::CoercedReaderAccessor<double> probeAttenuation;
    midt::CoercedWriterAccessor<double> rangeSetting;
};

}  // namespace dsi
