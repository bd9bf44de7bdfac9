// The channel names that may serve as trigger source: every channel for the
// trigger types that trigger on a channel's signal, none for the others.
#pragma once

#include <string>
#include <vector>

#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

class AllowedTriggerSourcesBuilder : public midt::BuilderBase {
  public:
    // The channels are named "0" to channelCount - 1.
    AllowedTriggerSourcesBuilder(
        midt::Dependency& root, int channelCount,
        midt::CoercedReaderRecruiterInterface<TriggerType>& triggerType,
        midt::CoercedWriterRecruiterInterface<std::vector<std::string>>& output);

    void resolve() override;

    const std::vector<std::string>& getSourceNames() const { return sourceNames; }

  private:
    std::vector<std::string> sourceNames;
    midt::CoercedReaderAccessor<TriggerType> triggerTypeInput;
    midt::CoercedWriterAccessor<std::vector<std::string>> sourcesOutput;
};

}  // namespace vusdo
