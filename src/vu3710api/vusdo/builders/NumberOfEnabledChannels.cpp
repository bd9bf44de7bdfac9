/*
 * Walks the flag inputs by index and publishes how many are set, whichever channels they belong
 * to.
 */
#include "vusdo/builders/NumberOfEnabledChannels.h"

namespace vusdo {

NumberOfEnabledChannels::NumberOfEnabledChannels(
    midt::Dependency& root, const ChannelFlagInputs::Recruiters& inputs,
    midt::CoercedWriterRecruiterInterface<unsigned int>& output)
    : BuilderBase(root, "Number of enabled channels"), inputs(self, inputs), output(self, output) {}

void NumberOfEnabledChannels::resolve() {
    // Starting from 0 means that an empty input list publishes 0.
    unsigned int count = 0;
    for (size_t channel = 0; channel < inputs.size(); ++channel) {
        if (inputs.get(channel)) ++count;
    }
    output.set(count);
}

}  // namespace vusdo
