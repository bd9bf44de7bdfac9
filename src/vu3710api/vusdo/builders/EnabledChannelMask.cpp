/*
 * Each resolve rebuilds the whole mask from the flags.
 */
#include "vusdo/builders/EnabledChannelMask.h"

namespace vusdo {

EnabledChannelMask::EnabledChannelMask(midt::Dependency& root,
                                       const ChannelFlagInputs::Recruiters& inputs,
                                       midt::CoercedWriterRecruiterInterface<ChannelSet>& output)
    : BuilderBase(root, "mask builder"), inputs(self, inputs), output(self, output) {}

void EnabledChannelMask::resolve() {
    // Written out only after the loop, so an exception from a channel out of range leaves the
    // output as it was.
    ChannelSet mask;
    for (size_t channel = 0; channel < inputs.size(); ++channel) {
        if (inputs.get(channel)) mask.set(channel);
    }
    output.set(mask);
}

}  // namespace vusdo
