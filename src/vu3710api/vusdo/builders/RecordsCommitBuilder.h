// Commits the record layout of the next acquisition: number of records,
// record length, pretrigger samples, whether the records must fit in the
// onboard memory, the enabled channels and the record padding.
#pragma once

#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "vusdo/expert/ChannelSet.h"
#include "vusdo/hardware/HardwareInterface.h"

namespace vusdo {

class RecordsCommitBuilder : public midt::BuilderBase {
  public:
    RecordsCommitBuilder(midt::Dependency& root, HardwareInterface& hardware,
                         midt::CoercedReaderRecruiterInterface<unsigned long>& numberOfRecords,
                         midt::CoercedReaderRecruiterInterface<unsigned long>& pretriggerSamples,
                         midt::CoercedReaderRecruiterInterface<unsigned long>& posttriggerSamples,
                         midt::CoercedReaderRecruiterInterface<bool>& allowMoreRecordsThanMemory,
                         midt::CoercedReaderRecruiterInterface<ChannelSet>& enabledChannels,
                         midt::CoercedReaderRecruiterInterface<unsigned long>& recordPadding);

    void resolve() override;

  private:
    HardwareInterface* hardware;
    midt::CoercedReaderAccessor<unsigned long> numberOfRecords;
    midt::CoercedReaderAccessor<unsigned long> pretriggerSamples;
    midt::CoercedReaderAccessor<unsigned long> posttriggerSamples;
    midt::CoercedReaderAccessor<bool> allowMoreRecordsThanMemory;
    midt::CoercedReaderAccessor<ChannelSet> enabledChannels;
    midt::CoercedReaderAccessor<unsigned long> recordPadding;
};

}  // namespace vusdo
