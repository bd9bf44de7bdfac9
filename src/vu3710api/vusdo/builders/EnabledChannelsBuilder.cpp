/*
 * Reads the channel set, formats it with a static helper that keeps no state, and stores the text
 * as the attribute's coerced value.
 */
#include "vusdo/builders/EnabledChannelsBuilder.h"

namespace vusdo {

EnabledChannelsBuilder::EnabledChannelsBuilder(
    midt::Dependency& root, midt::CoercedReaderRecruiterInterface<ChannelSet>& channels,
    midt::CoercedWriterAttributeRecruiterInterface<std::string>& channelList)
    : BuilderBase(root, "Enabled Channels Builder"),
      channelsInput(self, channels),
      channelListOutput(self, channelList) {}

std::string EnabledChannelsBuilder::channelListText(const ChannelSet& channels) {
    std::string text;
    for (size_t channel = 0; channel < channels.size(); ++channel) {
        if (!channels.test(channel)) continue;
        // The text is empty only before the first index, so no comma leads or trails: channels 1
        // and 3 give "1,3".
        if (!text.empty()) text += ",";
        text += std::to_string(channel);
    }
    return text;
}

void EnabledChannelsBuilder::resolve() {
    channelListOutput.setCoerced(channelListText(channelsInput.get()));
}

}  // namespace vusdo
