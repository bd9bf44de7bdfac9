/*
 * Publishes the trigger sources that fit the current trigger type. The constructor builds the list
 * of names once, and each resolve writes either that whole list or an empty one.
 */
#include "vusdo/builders/AllowedTriggerSourcesBuilder.h"

namespace vusdo {

AllowedTriggerSourcesBuilder::AllowedTriggerSourcesBuilder(
    midt::Dependency& root, int channelCount,
    midt::CoercedReaderRecruiterInterface<TriggerType>& triggerType,
    midt::CoercedWriterRecruiterInterface<std::vector<std::string>>& output)
    : BuilderBase(root, "AllowedTriggerSourcesBuilder"),
      triggerTypeInput(self, triggerType),
      sourcesOutput(self, output) {
    // A count of 2 gives "0" and "1"; a count of zero leaves the list empty for every trigger
    // type.
    for (int channel = 0; channel < channelCount; ++channel) {
        sourceNames.push_back(std::to_string(channel));
    }
}

void AllowedTriggerSourcesBuilder::resolve() {
    switch (triggerTypeInput.get()) {
        case TriggerType::Edge:
        case TriggerType::Width:
        case TriggerType::Runt:
        case TriggerType::Glitch:
        case TriggerType::Video:
        case TriggerType::Hysteresis:
        case TriggerType::Window:
            sourcesOutput.set(sourceNames);
            break;
        // A type not listed above, including one added to the enumeration later, ends up here
        // until it gets its own case.
        default:
            sourcesOutput.set({});
            break;
    }
}

}  // namespace vusdo
