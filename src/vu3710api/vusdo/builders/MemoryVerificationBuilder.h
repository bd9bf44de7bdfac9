// Checks that the requested records fit into the onboard memory, asking the
// hardware for the acquisition settings, and derives the pretrigger and
// posttrigger samples that Lockstep synchronisation works with.
#pragma once

#include "midt/AttributeCoercedReaderAccessor.h"
#include "midt/AttributeCoercedWriterAccessor.h"
#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"
#include "vusdo/hardware/HardwareInterface.h"

namespace vusdo {

class MemoryVerificationBuilder : public midt::BuilderBase {
  public:
    // What the builder reads and writes, in member order.
    struct Wiring {
        midt::CoercedReaderAttributeRecruiterInterface<long>& recordLength;
        midt::CoercedReaderRecruiterInterface<unsigned long>& pretriggerSamples;
        midt::CoercedReaderRecruiterInterface<bool>& allowMoreRecordsThanMemory;
        midt::CoercedReaderRecruiterInterface<unsigned long>& recordPadding;
        midt::CoercedReaderRecruiterInterface<unsigned int>& interleaveFactor;
        midt::CoercedReaderRecruiterInterface<int>& binarySampleWidth;
        midt::CoercedWriterAttributeRecruiterInterface<long>& numberOfRecordsAttribute;
        midt::CoercedWriterRecruiterInterface<unsigned long>& numberOfRecords;
        midt::CoercedWriterRecruiterInterface<unsigned long>& lockstepPretriggerSamples;
        midt::CoercedWriterRecruiterInterface<unsigned long>& lockstepPosttriggerSamples;
    };

    // The hardware is the session's and outlives the builder.
    MemoryVerificationBuilder(midt::Dependency& root, HardwareInterface& hardware,
                              const Wiring& wiring);

    // Fewer than one record raises 0xBFFA0010; records that do not fit raise
    // 0xBFFA4003 after the record count was published.
    void resolve() override;

  private:
    HardwareInterface* hardware;
    midt::AttributeCoercedReaderAccessor<long> recordLength;
    midt::CoercedReaderAccessor<unsigned long> pretriggerSamples;
    midt::CoercedReaderAccessor<bool> allowMoreRecordsThanMemory;
    midt::CoercedReaderAccessor<unsigned long> recordPadding;
    midt::CoercedReaderAccessor<unsigned int> interleaveFactor;
    midt::CoercedReaderAccessor<int> binarySampleWidth;
    midt::AttributeCoercedWriterAccessor<long> numberOfRecordsAttribute;
    midt::CoercedWriterAccessor<unsigned long> numberOfRecords;
    midt::CoercedWriterAccessor<unsigned long> lockstepPretriggerSamples;
    midt::CoercedWriterAccessor<unsigned long> lockstepPosttriggerSamples;
};

}  // namespace vusdo
