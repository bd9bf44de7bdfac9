// Turns a channel's vertical offset into the offset setting at the input:
// the offset must lie within ± the maximum offset times the probe
// attenuation, and the setting is the offset divided by the attenuation.
#pragma once

#include "midt/AttributeDesiredReaderAccessor.h"
#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"

namespace dsi {

class VerticalOffsetBuilder : public midt::BuilderBase {
  public:
    VerticalOffsetBuilder(midt::Dependency& root,
                          midt::DesiredReaderAttributeRecruiterInterface<double>& offset,
                          midt::CoercedReaderRecruiterInterface<double>& maximumOffset,
                          midt::CoercedReaderRecruiterInterface<double>& probeAttenuation,
                          midt::CoercedWriterRecruiterInterface<double>& offsetSetting);

    // An offset beyond the limits fails with 0xBFFA4075 (plain comparison); a
    // non-finite one with 0xBFFA9126. The offset attribute is not written.
    void resolve() override;

  private:
    midt::AttributeDesiredReaderAccessor<double> offset;
    midt::CoercedReaderAccessor<double> maximumOffset;
    midt::CoercedReaderAccessor<double> probeAttenuation;
    midt::CoercedWriterAccessor<double> offsetSetting;
};

}  // namespace dsi
