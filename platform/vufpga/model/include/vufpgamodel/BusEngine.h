// The FPGA's register-bus engine: decodes the instruction words the host
// pushes into the instruction FIFO, routes each register read and write to the
// block attached at its target and address, and answers through the control,
// status and data handshake registers. It acts synchronously: an answer is
// pending as soon as its instruction has been pushed.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "vufpgamodel/Block.h"
#include "vufpgamodel/DiscoveryBlock.h"
#include "vufpgamodel/RegisterWindow.h"

namespace vufpgamodel {

class BusEngine {
  public:
    enum Opcode : uint8_t {
        kWrite = 0x00,
        kWriteAcknowledged = 0x01,
        kRead = 0x02,
        kWriteExtension = 0x04,
        kReadExtension = 0x06,
    };
    enum StatusBit : uint32_t {
        kReadPending = 1,
        kWritePending = 2,
        kError = 4,
    };
    enum Control : uint32_t {
        kIdle = 0,
        kTakeRead = 1,
        kTakeWrite = 2,
        kReset = 3,
    };

    // One register access as a block saw it.
    struct Access {
        uint8_t target;
        uint64_t address;
        uint64_t value;
        bool isWrite;
        bool acknowledged = false;  // a write that asked for completion
        bool failed = false;        // refused by a fault at its address
    };

    // Field helpers of an instruction word.
    static uint8_t target(uint64_t word) { return static_cast<uint8_t>(word); }
    static uint32_t data(uint64_t word) { return static_cast<uint32_t>(word >> 8); }
    static uint16_t address(uint64_t word) { return static_cast<uint16_t>(word >> 40); }
    static uint8_t opcode(uint64_t word) { return static_cast<uint8_t>(word >> 56); }

    BusEngine();

    // Attaches block at [base, base + size) of target; a later attachment
    // hides earlier ones where they overlap. Target 0 holds the discovery block.
    void attach(uint8_t target, uint64_t base, uint64_t size, std::shared_ptr<iBlock> block);
    // The window that serves the addresses of target no attached block covers.
    RegisterWindow& window(uint8_t target);
    DiscoveryBlock& discovery() { return *discovery_; }

    // Host side.
    void push(uint64_t word);
    void writeControl(uint32_t value);
    uint32_t readStatus();
    uint64_t readData() const;
    // Drops pending answers and a half-received extension (the FIFO restarted).
    void flush();

    // The next count answers (read responses or write completions) carry the
    // error bit with code in the data register.
    void injectError(uint64_t code, uint32_t count = 1);
    // Register accesses at (target, address) fail: the FPGA answers with its
    // error bit and errorData in the data register (1 reads as the instruction
    // error 0xBFFA8189, a negative code as itself, any other value as
    // 0xBFFA818E), or stays silent (the host times out). The access does not
    // reach its block; an unacknowledged write is dropped. always: every
    // access, else the next one only; passing: accesses that pass first.
    void failAddress(uint8_t target, uint64_t address, uint64_t errorData, bool always = false,
                     uint64_t passing = 0);
    void silenceAddress(uint8_t target, uint64_t address, bool always = false);
    void clearAddressFaults() { addressFaults_.clear(); }
    // A silent FPGA takes instructions but never answers.
    void setSilent(bool silent) { silent_ = silent; }
    // Each answer shows in the status register only after polls status reads
    // (a slow FPGA).
    void setAnswerDelay(uint64_t polls) { answerDelay_ = polls; }

    // Records of what happened, kept while recording is on (see Recording).
    void setRecording(bool on) { recording_ = on; }
    void clearRecords();
    const std::vector<uint64_t>& words() const { return words_; }
    const std::vector<uint32_t>& controlWrites() const { return controlWrites_; }
    const std::vector<Access>& accesses() const { return accesses_; }
    uint32_t control() const { return control_; }
    // Words that broke the encoding (an extension without its main word, an
    // unknown opcode); they are ignored.
    uint64_t protocolErrors() const { return protocolErrors_; }

  private:
    struct Attachment {
        uint64_t base;
        uint64_t size;
        std::shared_ptr<iBlock> block;
    };
    struct Answer {
        bool isRead;
        bool isError;
        uint64_t value;
    };

    struct AddressFault {
        bool silent;
        uint64_t errorData;
        bool always;
        uint64_t passing = 0;
    };

    iBlock& route(uint8_t target, uint64_t address, uint64_t& offset);
    // The fault of an access at (target, address), taken (a one-time fault
    // is removed); false when there is none.
    bool takeFault(uint8_t target, uint64_t address, AddressFault& fault);
    void answer(bool isRead, uint64_t value);

    std::array<std::vector<Attachment>, 256> attachments_;
    std::array<std::unique_ptr<RegisterWindow>, 256> windows_;
    std::shared_ptr<DiscoveryBlock> discovery_;
    std::deque<Answer> answers_;
    uint64_t extension_ = 0;
    bool hasExtension_ = false;
    uint32_t control_ = kIdle;
    uint64_t dataLatch_ = 0;
    bool errorShown_ = false;
    bool silent_ = false;
    uint64_t answerDelay_ = 0;
    uint64_t delayLeft_ = 0;
    uint64_t errorCode_ = 0;
    uint32_t errorsToInject_ = 0;
    bool recording_;
    std::vector<uint64_t> words_;
    std::vector<uint32_t> controlWrites_;
    std::vector<Access> accesses_;
    uint64_t protocolErrors_ = 0;
    std::map<std::pair<uint8_t, uint64_t>, AddressFault> addressFaults_;
};

}  // namespace vufpgamodel
