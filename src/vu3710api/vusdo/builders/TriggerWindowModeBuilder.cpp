/*
 * Passes on the desired window mode for window triggers after checking it, and clears the output
 * for other types.
 */
#include "vusdo/builders/TriggerWindowModeBuilder.h"

#include <utility>

#include "vusdo/builders/ValueListChecks.h"

namespace vusdo {

TriggerWindowModeBuilder::TriggerWindowModeBuilder(
    midt::Dependency& root, std::vector<TriggerWindowMode> windowModes,
    midt::DesiredReaderAttributeRecruiterInterface<TriggerWindowMode>& windowMode,
    midt::CoercedReaderRecruiterInterface<TriggerType>& triggerType,
    midt::CoercedWriterRecruiterInterface<boost::optional<TriggerWindowMode>>& output)
    : BuilderBase(root, "Trigger Window Mode"),
      windowModes(std::move(windowModes)),
      windowModeInput(self, windowMode),
      triggerTypeInput(self, triggerType),
      windowModeOutput(self, output) {}

void TriggerWindowModeBuilder::resolve() {
    // Decided before the mode is checked, so an unacceptable mode left in the attribute cannot
    // fail an edge trigger, for example.
    if (triggerTypeInput.get() != TriggerType::Window) {
        windowModeOutput.set(boost::none);
        return;
    }
    // An empty windowModes list turns this check off.
    checkValueInList(windowModeInput, windowModes);
    windowModeOutput.set(windowModeInput.getDesired());
}

}  // namespace vusdo
