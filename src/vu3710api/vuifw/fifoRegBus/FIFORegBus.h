// The FPGA's register bus as the host sees it: register requests are packed
// into 64-bit instruction words and pushed into the host-to-FPGA instruction
// FIFO; read results and the completion of acknowledged writes come back
// through the control, status and data handshake registers. One transaction
// at a time: every operation holds the bus's recursive, priority-inheriting
// mutex from start to end, waits included.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>

#include "vuifw/fifoRegBus/InstructionTarget.h"
#include "vuisl/Fifo.h"
#include "vuisl/Register.h"

namespace vuifw {

class FIFORegBus : public InstructionTarget {
  public:
    // Instruction word layout.
    enum Opcode : uint8_t {
        kWrite = 0x00,
        kWriteAcknowledged = 0x01,
        kRead = 0x02,
        kWriteExtension = 0x04,
        kReadExtension = 0x06,
    };
    // Control register values.
    enum Control : uint32_t {
        kControlIdle = 0,
        kControlTakeRead = 1,
        kControlTakeWrite = 2,
        kControlReset = 3,
    };
    // Status register bits.
    enum StatusBit : uint32_t {
        kReadPendingBit = 1,
        kWritePendingBit = 2,
        kErrorBit = 4,
    };
    // Requested instruction FIFO depth.
    static constexpr uint32_t kDefaultFifoDepth = 10240;
    // Pending words that make the encoder push a batch.
    static constexpr size_t kBatchWords = 255;

    static constexpr uint64_t encode(uint8_t target, uint32_t data, uint16_t address,
                                     uint8_t opcode) noexcept {
        return uint64_t{target} | (uint64_t{data} << 8) | (uint64_t{address} << 40) |
               (uint64_t{opcode} << 56);
    }

    // The endpoints are not owned and must outlive the bus. noTimeout makes
    // the waits wait for ever.
    FIFORegBus(vuisl::Register<unsigned int>& control,
               vuisl::Register<unsigned int>& statusRegister, vuisl::Register<unsigned long>& data,
               vuisl::Fifo<unsigned long>& instructionFifo, Status& status, bool noTimeout);
    ~FIFORegBus() override;
    FIFORegBus(const FIFORegBus&) = delete;
    FIFORegBus& operator=(const FIFORegBus&) = delete;

    void read(const ReadRequest* request, uint64_t* result, Status& status,
              int32_t timeoutMs) override;
    void readMultiple(const ReadRequest* requests, size_t count, uint64_t* results, Status& status,
                      int32_t timeoutMs) override;
    void write(const WriteRequest* request, bool acknowledged, Status& status,
               int32_t timeoutMs) override;
    void writeMultiple(const WriteRequest* requests, size_t count, bool acknowledged,
                       Status& status, int32_t timeoutMs) override;
    // Restarts the instruction FIFO, then writes control 3 and 0. After a wait
    // time-out the FPGA may still answer that request later: the next read or
    // write first resets the handshake this way, so that it cannot take the
    // late answer for its own.
    void reset(Status& status) override;
    void setInstructionFifoDepth(uint32_t depth, Status& status) override;
    uint32_t getInstructionFifoDepth() override;

  private:
    enum class Wait { kReadPending, kReadTaken, kWritePending, kWriteTaken };
    class Lock;
    // Instruction words waiting for their FIFO write.
    class Batch;

    void waitFor(Wait kind, Status& status, int32_t timeoutMs);
    // Resets the handshake when a wait timed out since the last reset; false
    // (with the reset's failure in status) when the reset failed.
    bool resetAfterTimeout(Status& status);
    void resetLocked(Status& status);
    // Writes control 0 with its own status, so that the handshake goes back to
    // idle even after an error, and merges that status into status.
    void releaseHandshake(Status& status);

    vuisl::Register<unsigned int>* control_;
    vuisl::Register<unsigned int>* status_;
    vuisl::Register<unsigned long>* data_;
    vuisl::Fifo<unsigned long>* fifo_;
    bool noTimeout_;
    // One per bus (per device session), not held across a fork: a forked
    // child opens a device with a bus of its own.
    pthread_mutex_t mutex_{};
    bool mutexInitialised_ = false;
    uint32_t fifoDepth_ = 0;
    // A wait timed out and the handshake has not been reset since.
    bool timedOut_ = false;
};

}  // namespace vuifw
