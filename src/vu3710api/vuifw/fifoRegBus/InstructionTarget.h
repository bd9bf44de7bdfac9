// Executes register requests on the FPGA's blocks, one transaction at a time.
// Every operation that takes a status does nothing when it already holds an
// error; time-outs are in milliseconds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/vuapal/ApalStatus.h"
#include "vuifw/fifoRegBus/Requests.h"

namespace vuifw {

class InstructionTarget {
  public:
    using Status = nVUAPALS100::tStatus;

    virtual ~InstructionTarget() = default;
    virtual void read(const ReadRequest* request, uint64_t* result, Status& status,
                      int32_t timeoutMs) = 0;
    virtual void readMultiple(const ReadRequest* requests, size_t count, uint64_t* results,
                              Status& status, int32_t timeoutMs) = 0;
    // acknowledged: wait until the FPGA confirms the last write of the call.
    virtual void write(const WriteRequest* request, bool acknowledged, Status& status,
                       int32_t timeoutMs) = 0;
    virtual void writeMultiple(const WriteRequest* requests, size_t count, bool acknowledged,
                               Status& status, int32_t timeoutMs) = 0;
    virtual void reset(Status& status) = 0;
    virtual void setInstructionFifoDepth(uint32_t depth, Status& status) = 0;
    virtual uint32_t getInstructionFifoDepth() = 0;
};

}  // namespace vuifw
