// The window mode the reference trigger is programmed with: the checked
// window mode attribute for a window trigger, none for any other type.
#pragma once

#include <boost/optional.hpp>
#include <vector>

#include "midt/AttributeDesiredReaderAccessor.h"
#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

class TriggerWindowModeBuilder : public midt::BuilderBase {
  public:
    // windowModes are the modes the device accepts.
    TriggerWindowModeBuilder(
        midt::Dependency& root, std::vector<TriggerWindowMode> windowModes,
        midt::DesiredReaderAttributeRecruiterInterface<TriggerWindowMode>& windowMode,
        midt::CoercedReaderRecruiterInterface<TriggerType>& triggerType,
        midt::CoercedWriterRecruiterInterface<boost::optional<TriggerWindowMode>>& output);

    // A mode outside the accepted ones raises 0xBFFA9126 and leaves the
    // output as it was.
    void resolve() override;

  private:
    std::vector<TriggerWindowMode> windowModes;
    midt::AttributeDesiredReaderAccessor<TriggerWindowMode> windowModeInput;
    midt::CoercedReaderAccessor<TriggerType> triggerTypeInput;
    midt::CoercedWriterAccessor<boost::optional<TriggerWindowMode>> windowModeOutput;
};

}  // namespace vusdo
