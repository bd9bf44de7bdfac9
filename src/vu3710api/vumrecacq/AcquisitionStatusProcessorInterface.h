// The questions the engine asks about the running acquisition: its status,
// one record's state and timestamps, the FPGA's answer to a fetch request,
// the data-overflow flag and reference-trigger corrections.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vumrecacq/RecordStatus.h"

namespace vumrecacq {

class AcquisitionStatusProcessorInterface {
  public:
    virtual void getStatus(bool readOverflow, AcquisitionStatus& status) = 0;
    virtual void getRecordInfo(uint64_t record, bool synchronise, RecordInfo& info) = 0;
    virtual void getRecordTimestamps(uint64_t record, uint64_t* buffer, size_t capacity,
                                     size_t* wordsReturned) = 0;
    virtual void waitForRequestStatus(bool wait, bool checkOverflow) = 0;
    virtual bool readDataOverflow() = 0;
    virtual bool isRunning() = 0;
    virtual void adjustReferenceTriggers(uint64_t firstRecord, const int64_t* adjustments,
                                         size_t count, int32_t timeoutMs) = 0;
    virtual void getReferenceTriggerCorrections(uint64_t firstRecord, uint32_t count,
                                                int32_t timeoutMs, int32_t* buffer,
                                                size_t capacity, size_t* delivered) = 0;
    virtual void setWaitMode(int32_t mode) = 0;
    virtual ~AcquisitionStatusProcessorInterface() = default;
};

}  // namespace vumrecacq
