// Checks the requested trigger type against the types the hardware supports
// and publishes it to the trigger nodes.
#pragma once

#include "midt/AttributeDesiredReaderAccessor.h"
#include "midt/BuilderBase.h"
#include "midt/CoercedWriterAccessor.h"
#include "vusdo/hardware/HardwareInterface.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

class TriggerTypeBuilder : public midt::BuilderBase {
  public:
    // The hardware is the session's and outlives the builder.
    TriggerTypeBuilder(midt::Dependency& root, HardwareInterface& hardware,
                       midt::DesiredReaderAttributeRecruiterInterface<TriggerType>& triggerType,
                       midt::CoercedWriterRecruiterInterface<TriggerType>& output);

    // Publishes the desired type when supported; otherwise raises 0xBFFA0010
    // with the type and the supported types.
    void resolve() override;

  private:
    HardwareInterface* hardware;
    midt::AttributeDesiredReaderAccessor<TriggerType> triggerTypeInput;
    midt::CoercedWriterAccessor<TriggerType> triggerTypeOutput;
};

}  // namespace vusdo
