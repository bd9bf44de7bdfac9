// Counts the channels whose flag is set in a per-channel list of flags.
#pragma once

#include "midt/BuilderBase.h"
#include "midt/CoercedWriterAccessor.h"
#include "vusdo/builders/ChannelFlagInputs.h"

namespace vusdo {

class NumberOfEnabledChannels : public midt::BuilderBase {
  public:
    NumberOfEnabledChannels(midt::Dependency& root, const ChannelFlagInputs::Recruiters& inputs,
                            midt::CoercedWriterRecruiterInterface<unsigned int>& output);

    void resolve() override;

  private:
    ChannelFlagInputs inputs;
    midt::CoercedWriterAccessor<unsigned int> output;
};

}  // namespace vusdo
