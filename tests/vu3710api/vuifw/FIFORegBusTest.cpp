/*
 * Sends requests through the FIFO register bus to the board model's engine and checks both ends:
 * the instruction words and control writes the engine saw, and the results and status the caller
 * got. A request leaves as 64-bit words in the instruction FIFO, and its answer is collected
 * through the status and data registers under a handshake in the control register. The fixture has
 * already reset the bus once and emptied the logs. The engine's records and the library call log
 * are separate, so a test that counts both after a first step clears both. Waits run on the fake
 * clock, 1 ms for each yield.
 */
#include "vuifw/fifoRegBus/FIFORegBus.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/status/Status.h"

#include "vu3710api/vuifw/FpgaTestRig.h"
#include "vuifw/FpgaErrors.h"

namespace {

using vufpgamodel::BusEngine;
using vuifw::FIFORegBus;
using vuifw::ReadRequest;
using vuifw::WriteRequest;

// Adds two views of the traffic: the size of each FIFO transfer, taken from the library call log,
// and the opcode of each word, taken from the engine's records. The first shows how words were
// grouped, the second what they asked for.
class FIFORegBusTest : public vutest::FpgaBusTest {
  protected:
    // FIFO write sizes of the instruction FIFO, in order.
    std::vector<uint64_t> fifoWrites() const {
        std::vector<uint64_t> sizes;
        // The logged argument of a FIFO write is its word count, so 300 one-word reads show up
        // here as 255 and 45.
        for (const auto& call : board->calls()) {
            if (call.function == "VuFpgaDll_WriteFifoU64") sizes.push_back(call.argument);
        }
        return sizes;
    }
    std::vector<uint8_t> opcodes() {
        std::vector<uint8_t> result;
        for (uint64_t word : engine().words()) result.push_back(BusEngine::opcode(word));
        return result;
    }
};

TEST_F(FIFORegBusTest, ConstructionConfiguresTheInstructionFifo) {
    EXPECT_EQ(bus.getInstructionFifoDepth(), FIFORegBus::kDefaultFifoDepth);
    EXPECT_EQ(board->fifo(vufpgamodel::kInstructionFifoName).depth, FIFORegBus::kDefaultFifoDepth);
}

// One word carries 16 address bits and 32 data bits; whatever lies above goes first in an
// extension word. Address 0x12345678 is sent as 0x1234 in the extension and 0x5678 in the
// instruction, and value 0x100000000 as data 1 in the extension and 0 in the instruction. 0xFFFF
// is the last address that needs a single word.
TEST_F(FIFORegBusTest, AddressesAndValuesBeyond16And32BitsTakeAnExtensionWord) {
    struct Case {
        bool isWrite;
        uint64_t address;
        uint64_t value;
        std::vector<uint64_t> words;
    };
    const Case cases[] = {
        {false, 0xFFFF, 0, {FIFORegBus::encode(7, 0, 0xFFFF, FIFORegBus::kRead)}},
        {false,
         0x10000,
         0,
         {FIFORegBus::encode(7, 0, 1, FIFORegBus::kReadExtension),
          FIFORegBus::encode(7, 0, 0, FIFORegBus::kRead)}},
        {true,
         0x10,
         0x100000000,
         {FIFORegBus::encode(7, 1, 0, FIFORegBus::kWriteExtension),
          FIFORegBus::encode(7, 0, 0x10, FIFORegBus::kWriteAcknowledged)}},
        {true,
         0x12345678,
         0xFFFFFFFF,
         {FIFORegBus::encode(7, 0, 0x1234, FIFORegBus::kWriteExtension),
          FIFORegBus::encode(7, 0xFFFFFFFF, 0x5678, FIFORegBus::kWriteAcknowledged)}},
        // Address bits 32-63 are dropped.
        {false,
         0x100000002,
         0,
         {FIFORegBus::encode(7, 0, 0, FIFORegBus::kReadExtension),
          FIFORegBus::encode(7, 0, 2, FIFORegBus::kRead)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Without this the words of the previous case would still be in the comparison below.
        engine().clearRecords();
        if (c.isWrite) {
            const WriteRequest request{7, c.address, c.value};
            bus.write(&request, true, status, 1000);
            EXPECT_EQ(engine().window(7).written(c.address & 0xFFFFFFFF), c.value);
        } else {
            const ReadRequest request{7, c.address};
            uint64_t result = 1;
            bus.read(&request, &result, status, 1000);
        }
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(engine().words(), c.words);
        EXPECT_EQ(engine().protocolErrors(), 0u);
    }
}

// The sizes fit a batch that closes once it holds at least 255 words. One-word reads stop at
// exactly 255, while two-word reads go from 254 to 256, so 200 of them (400 words) leave as 256
// and 144. Exactly 255 words must not be followed by an empty second transfer.
TEST_F(FIFORegBusTest, ReadsGoOutInBatchesOf255Or256Words) {
    struct Case {
        uint64_t firstAddress;
        size_t count;
        std::vector<uint64_t> batches;
    };
    const Case cases[] = {{0, 300, {255, 45}}, {0x10000, 200, {256, 144}}, {0, 255, {255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        board->clearCalls();
        std::vector<ReadRequest> requests;
        for (size_t i = 0; i < c.count; ++i) {
            requests.push_back(ReadRequest{3, c.firstAddress + i});
            // Each register gets a different, nonzero value, so a result that was skipped, left at
            // 0 or stored at the wrong index across a batch boundary is noticed.
            engine().window(3).write(c.firstAddress + i, i * 3 + 1);
        }
        std::vector<uint64_t> results(c.count);
        bus.readMultiple(requests.data(), c.count, results.data(), status, 1000);
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(fifoWrites(), c.batches);
        for (size_t i = 0; i < c.count; ++i) ASSERT_EQ(results[i], i * 3 + 1) << i;
        EXPECT_EQ(engine().control(), FIFORegBus::kControlIdle);
    }
}

// Opcode 1 is the acknowledged write and 0 the plain one. Since only the last of the three is
// acknowledged, one handshake (control 2, then 0) covers the whole call.
TEST_F(FIFORegBusTest, OnlyTheLastWriteOfAnAcknowledgedCallIsMarkedAndHandshaken) {
    const WriteRequest requests[] = {{2, 0, 10}, {2, 1, 11}, {2, 2, 12}};
    bus.writeMultiple(requests, 3, true, status, 1000);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(opcodes(), (std::vector<uint8_t>{0, 0, 1}));
    EXPECT_EQ(engine().controlWrites(), (std::vector<uint32_t>{2, 0}));
    EXPECT_EQ(engine().window(2).written(2), 12u);

    engine().clearRecords();
    board->clearCalls();
    bus.writeMultiple(requests, 3, false, status, 1000);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(opcodes(), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_TRUE(engine().controlWrites().empty());
    // Without an acknowledgement the call does not even poll the status register, so a status of 0
    // says only that the words were pushed.
    EXPECT_EQ(board->callCount("VuFpgaDll_ReadU32"), 0u);
}

// With the error bit set, the data register holds a code instead of a value. 1 has its own error,
// a negative number in the low 32 bits is passed on as it is (0xFFFF3B3B is -50373), and other
// values, 0 included, become the unknown failure.
TEST_F(FIFORegBusTest, TheErrorBitReportsTheDataCode) {
    struct Case {
        uint64_t data;
        int64_t expected;
    };
    const Case cases[] = {
        {1, vuifw::kInstructionFailed},
        {0xFFFFFFFFFFFF3B3Bu, -50373},  // a negative code in the low 32 bits
        {7, vuifw::kInstructionFailedUnknown},
        {0, vuifw::kInstructionFailedUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // Each case needs a fresh status, because a call given a status already in error does
        // nothing.
        nVUAPALS100::tStatus callStatus;
        engine().injectError(c.data);
        const ReadRequest requests[] = {{1, 0}, {1, 1}, {1, 2}};
        engine().window(1).write(1, 99);
        // The results start at 5 and register 1 holds 99, so the zeros expected below show that a
        // failed call clears the whole result array, not just the entry that failed.
        uint64_t results[3] = {5, 5, 5};
        bus.readMultiple(requests, 3, results, callStatus, 1000);
        EXPECT_EQ(callStatus.code, c.expected);
        EXPECT_EQ(results[0], 0u);
        EXPECT_EQ(results[1], 0u);
        EXPECT_EQ(results[2], 0u);
        EXPECT_EQ(engine().control(), FIFORegBus::kControlIdle);
    }
    // The bus works again afterwards.
    const ReadRequest request{1, 1};
    uint64_t result = 0;
    bus.read(&request, &result, status, 1000);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(result, 99u);
}

// The write handshake checks the error bit as a read does, and control must be back at idle
// afterwards or the next exchange would start from the wrong state.
TEST_F(FIFORegBusTest, AnAcknowledgedWriteAnsweredWithTheErrorBitFails) {
    engine().injectError(1);
    const WriteRequest request{1, 0, 1};
    bus.write(&request, true, status, 1000);
    EXPECT_EQ(status.code, vuifw::kInstructionFailed);
    EXPECT_EQ(engine().control(), FIFORegBus::kControlIdle);
}

// The clock counts nanoseconds, so a time-out of 1000 ms is 1000000000. The wait must be longer
// than that and may overrun by at most two yields of 1 ms.
TEST_F(FIFORegBusTest, ASilentFpgaTimesOutAfterTheTimeOutPlusOneTick) {
    engine().setSilent(true);
    const int64_t start = clock.now;
    const ReadRequest request{1, 0};
    uint64_t result = 5;
    bus.read(&request, &result, status, 1000);
    EXPECT_EQ(status.code, vuerr::kWaitTimedOut);
    EXPECT_EQ(result, 0u);
    const int64_t waited = clock.now - start;
    EXPECT_GT(waited, 1000000000);
    EXPECT_LE(waited, 1000000000 + 2 * kYieldStep);
    EXPECT_EQ(engine().control(), FIFORegBus::kControlIdle);

    // The first status now holds the time-out, so the write gets its own; with the old one it
    // would return at once and prove nothing.
    nVUAPALS100::tStatus writeStatus;
    const WriteRequest write{1, 0, 1};
    bus.write(&write, true, writeStatus, 1000);
    EXPECT_EQ(writeStatus.code, vuerr::kWaitTimedOut);
}

// The answer takes about 3 s against a time-out of 1 s. The ordinary bus gives up, while a bus
// built with its last argument true ignores the same 1000 ms and returns the value.
TEST_F(FIFORegBusTest, ASlowFpgaTimesOutUnlessTheBusWaitsForEver) {
    engine().setAnswerDelay(3000);  // 3 s of 1 ms yields
    engine().window(1).write(0, 42);
    const ReadRequest request{1, 0};
    uint64_t result = 0;
    bus.read(&request, &result, status, 1000);
    EXPECT_EQ(status.code, vuerr::kWaitTimedOut);

    nVUAPALS100::tStatus local;
    vuifw::FIFORegBus patient(resources.getControlRegister(), resources.getStatusRegister(),
                              resources.getDataRegister(), resources.getInstructionFifo(), local,
                              true);
    // The request that timed out above went to the same engine, so the second bus clears the
    // exchange before it sends its own.
    patient.reset(local);
    patient.read(&request, &result, local, 1000);
    EXPECT_EQ(local.code, 0);
    EXPECT_EQ(result, 42u);
}

TEST_F(FIFORegBusTest, AnAnswerLaterThanTheTimeOutIsNotTakenByTheNextRequest) {
    // The first request's answer comes 1.5 s after it was pushed (polls of 1 ms),
    // past the 1 s wait; the next request must get its own answer.
    engine().window(1).write(0, 42);
    engine().window(1).write(1, 43);
    struct Case {
        const char* name;
        bool firstIsWrite;
    };
    const Case cases[] = {{"late read response", false}, {"late write completion", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine().setAnswerDelay(1500);
        nVUAPALS100::tStatus first;
        if (c.firstIsWrite) {
            const WriteRequest write{1, 2, 7};
            bus.write(&write, true, first, 1000);
        } else {
            const ReadRequest read{1, 0};
            uint64_t result = 0;
            bus.read(&read, &result, first, 1000);
        }
        EXPECT_EQ(first.code, vuerr::kWaitTimedOut);
        // The late answer arrives.
        for (int i = 0; i < 600; ++i) engine().readStatus();
        engine().setAnswerDelay(0);
        engine().clearRecords();
        board->clearCalls();

        nVUAPALS100::tStatus next;
        const ReadRequest read{1, 1};
        uint64_t result = 0;
        bus.read(&read, &result, next, 1000);
        EXPECT_EQ(next.code, 0);
        EXPECT_EQ(result, 43u);
        // 3 and 0 are the reset, 1 and 0 the handshake of the read. The bus remembers the time-out
        // and resets before pushing anything, which is what keeps the stale answer from being
        // taken as 43.
        EXPECT_EQ(engine().controlWrites(), (std::vector<uint32_t>{3, 0, 1, 0}));
        EXPECT_EQ(board->callCount("VuFpgaDll_StopFifo"), 1u);
        EXPECT_EQ(board->callCount("VuFpgaDll_StartFifo"), 1u);

        // Reset once only: the request after that starts at once.
        engine().clearRecords();
        bus.read(&read, &result, next, 1000);
        EXPECT_EQ(next.code, 0);
        EXPECT_EQ(engine().controlWrites(), (std::vector<uint32_t>{1, 0}));
    }
}

// The need for a reset must outlive a failed attempt. The second request stops at the failed reset
// without pushing a word, and the third resets again and succeeds.
TEST_F(FIFORegBusTest, AFailedResetAfterATimeOutFailsTheRequestAndIsTriedAgain) {
    engine().setSilent(true);
    const ReadRequest read{1, 0};
    uint64_t result = 0;
    bus.read(&read, &result, status, 1000);
    EXPECT_EQ(status.code, vuerr::kWaitTimedOut);
    engine().setSilent(false);
    engine().window(1).write(0, 42);

    board->clearCalls();
    board->failFunction("VuFpgaDll_StopFifo", -61099, 1);
    nVUAPALS100::tStatus second;
    bus.read(&read, &result, second, 1000);
    EXPECT_EQ(second.code, -61099);
    EXPECT_EQ(board->callCount("VuFpgaDll_WriteFifoU64"), 0u);

    nVUAPALS100::tStatus third;
    bus.read(&read, &result, third, 1000);
    EXPECT_EQ(third.code, 0);
    EXPECT_EQ(result, 42u);
    // The log was cleared before the second request, which failed at the stop, so the single start
    // belongs to the third.
    EXPECT_EQ(board->callCount("VuFpgaDll_StartFifo"), 1u);
}

// The result keeps its 5 here, unlike after a failed transfer, where results are set to 0. A
// caller that passes a status in error must not read the result as an answer.
TEST_F(FIFORegBusTest, NothingHappensForNoRequestsOrAStatusInError) {
    const ReadRequest read{1, 0};
    const WriteRequest write{1, 0, 1};
    uint64_t result = 5;
    bus.readMultiple(&read, 0, &result, status, 1000);
    bus.writeMultiple(&write, 0, true, status, 1000);
    nVUAPALS100::tStatus failed;
    failed.setCode(-1, "t", "f", 1);
    bus.read(&read, &result, failed, 1000);
    bus.write(&write, true, failed, 1000);
    bus.reset(failed);
    EXPECT_TRUE(board->calls().empty());
    EXPECT_EQ(result, 5u);
    EXPECT_EQ(failed.code, -1);
}

// The order matters: the FIFO is stopped and started before control is pulsed with 3 and then 0.
// If the stop fails, neither the start nor the control writes follow.
TEST_F(FIFORegBusTest, ResetRestartsTheFifoThenWritesControl3And0) {
    bus.reset(status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(loggedFunctions(),
              (std::vector<std::string>{"VuFpgaDll_StopFifo", "VuFpgaDll_StartFifo",
                                        "VuFpgaDll_WriteU32", "VuFpgaDll_WriteU32"}));
    EXPECT_EQ(engine().controlWrites(), (std::vector<uint32_t>{3, 0}));

    board->clearCalls();
    board->failFunction("VuFpgaDll_StopFifo", -61099, 1);
    bus.reset(status);
    EXPECT_EQ(status.code, -61099);
    EXPECT_EQ(loggedFunctions(), (std::vector<std::string>{"VuFpgaDll_StopFifo"}));
}

// When the push fails there is nothing to wait for, so the status register is never read and
// control never gets the 1 that opens a read. It is still written back to 0, and the results are
// cleared.
TEST_F(FIFORegBusTest, AFailedFifoWriteSkipsTheTransferButReleasesTheHandshake) {
    board->failFunction("VuFpgaDll_WriteFifoU64", -61098, 1);
    const ReadRequest requests[] = {{1, 0}, {1, 1}};
    uint64_t results[2] = {5, 5};
    bus.readMultiple(requests, 2, results, status, 1000);
    EXPECT_EQ(status.code, -61098);
    EXPECT_EQ(results[0], 0u);
    EXPECT_EQ(results[1], 0u);
    EXPECT_EQ(engine().controlWrites(), (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(board->callCount("VuFpgaDll_ReadU32"), 0u);
}

// The stored depth changes only after the library has accepted the new one, so the getter keeps
// telling what the FIFO really has. The failure is set for one call, and the second attempt stores
// 64.
TEST_F(FIFORegBusTest, AFailedDepthConfigurationKeepsTheStoredDepth) {
    board->failFunction("VuFpgaDll_ConfigureFifo2", -61097, 1);
    bus.setInstructionFifoDepth(64, status);
    EXPECT_EQ(status.code, -61097);
    EXPECT_EQ(bus.getInstructionFifoDepth(), FIFORegBus::kDefaultFifoDepth);
    nVUAPALS100::tStatus second;
    bus.setInstructionFifoDepth(64, second);
    EXPECT_EQ(bus.getInstructionFifoDepth(), 64u);
}

}  // namespace
