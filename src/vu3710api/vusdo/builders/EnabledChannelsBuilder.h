// Writes the set of enabled channels as the text of the enabled-channels
// attribute: the channel indices in increasing order, separated by ",",
// without blanks ("0,2,31"; "" for no channel).
#pragma once

#include <string>

#include "midt/AttributeCoercedWriterAccessor.h"
#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "vusdo/expert/ChannelSet.h"

namespace vusdo {

class EnabledChannelsBuilder : public midt::BuilderBase {
  public:
    EnabledChannelsBuilder(
        midt::Dependency& root, midt::CoercedReaderRecruiterInterface<ChannelSet>& channels,
        midt::CoercedWriterAttributeRecruiterInterface<std::string>& channelList);

    void resolve() override;

    // The text of a channel set.
    static std::string channelListText(const ChannelSet& channels);

  private:
    midt::CoercedReaderAccessor<ChannelSet> channelsInput;
    midt::AttributeCoercedWriterAccessor<std::string> channelListOutput;
};

}  // namespace vusdo
