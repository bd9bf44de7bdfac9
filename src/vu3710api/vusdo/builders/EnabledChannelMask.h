// Turns a per-channel list of flags into the set of channels whose flag is
// set (bit i for channel i).
#pragma once

#include "midt/BuilderBase.h"
#include "midt/CoercedWriterAccessor.h"
#include "vusdo/builders/ChannelFlagInputs.h"
#include "vusdo/expert/ChannelSet.h"

namespace vusdo {

class EnabledChannelMask : public midt::BuilderBase {
  public:
    EnabledChannelMask(midt::Dependency& root, const ChannelFlagInputs::Recruiters& inputs,
                       midt::CoercedWriterRecruiterInterface<ChannelSet>& output);

    // A set flag at a position above 31 throws std::out_of_range.
    void resolve() override;

  private:
    ChannelFlagInputs inputs;
    midt::CoercedWriterAccessor<ChannelSet> output;
};

}  // namespace vusdo
