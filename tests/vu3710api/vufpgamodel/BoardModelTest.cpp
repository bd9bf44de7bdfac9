// The FPGA interface library stand-in and its board model, as the code above
// them relies on them.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>

#include "VuFpga.h"
#include "vufpgamodel/Board.h"
#include "vufpgamodel/Recording.h"

namespace {

using vufpgamodel::BusEngine;
using vufpgamodel::Direction;

class BoardModelTest : public testing::Test {
  protected:
    // Declared before the board, so recording is on before the board is made and until after it is
    // gone. Tests of this fixture can therefore rely on call counts and access lists.
    vufpgamodel::Recording::Scope recording;
    vufpgamodel::ScopedBoard board;
};

// Recording is a test's choice: the stand-in's boards keep no calls and no
// bus records until a test turns it on, and stop when its scope ends.
TEST(BoardModelRecording, BoardsRecordOnlyWithinARecordingScope) {
    // This test does without the fixture because the fixture would turn recording on from the
    // start.
    vufpgamodel::ScopedBoard board;
    const auto openAndClose = [&board] {
        uint32_t session = 0;
        ASSERT_EQ(board->open("b.lvbitx", "RIO0", &session), 0);
        ASSERT_EQ(board->close(session), 0);
    };
    openAndClose();
    EXPECT_TRUE(board->calls().empty());
    // The total counts calls even while none are kept: one open and one close.
    EXPECT_EQ(board->totalCalls(), 2u);
    {
        vufpgamodel::Recording::Scope recording;
        openAndClose();
        // One and not two, since the open made before the scope was not kept.
        EXPECT_EQ(board->callCount("VuFpgaDll_Open"), 1u);
        vufpgamodel::BusEngine bus;
        bus.writeControl(1);
        EXPECT_EQ(bus.controlWrites().size(), 1u);
    }
    // The calls kept inside the scope outlast it, so they are cleared here to let the next check
    // see only later ones.
    board->clearCalls();
    openAndClose();
    EXPECT_TRUE(board->calls().empty());
    vufpgamodel::BusEngine bus;
    bus.writeControl(1);
    EXPECT_TRUE(bus.controlWrites().empty());
}

TEST_F(BoardModelTest, SessionsOpenRunAndClose) {
    uint32_t session = 0;
    ASSERT_EQ(VuFpgaDll_Open("a.lvbitx", nullptr, "RIO0", 0x80000000u, &session), 0);
    EXPECT_NE(session, 0u);
    EXPECT_EQ(VuFpgaDll_Download(session), 0);
    EXPECT_EQ(VuFpgaDll_Run(session, 0), 0);
    EXPECT_TRUE(board->downloaded() && board->running());
    uint32_t signature[4] = {};
    size_t count = 2;
    // The count goes in as the room in the array and comes out as the number of words needed. With
    // room for 2 the call fails but sets it to 4, which the second call then passes on.
    EXPECT_EQ(VuFpgaDll_GetBitfileSignature(session, signature, &count),
              VUFPGA_ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(count, 4u);
    board->setSignature({1, 2, 3, 4});
    EXPECT_EQ(VuFpgaDll_GetBitfileSignature(session, signature, &count), 0);
    EXPECT_EQ(signature[3], 4u);
    EXPECT_EQ(VuFpgaDll_Close(session, 1), 0);
    EXPECT_EQ(board->openSessions(), 0u);
    uint32_t value = 0;
    // A handle is refused once its session is closed, and so is 0x2000, which no open returned.
    EXPECT_EQ(VuFpgaDll_ReadU32(session, 0, &value), VUFPGA_ERROR_INVALID_SESSION);
    EXPECT_EQ(VuFpgaDll_ReadU32(0x2000, 0, &value), VUFPGA_ERROR_INVALID_SESSION);
}

TEST_F(BoardModelTest, EachResourceHasItsOwnBoardAndSessions) {
    // Asking for a resource by name gives the same board each time, so the reference held here
    // stays comparable with later lookups.
    vufpgamodel::Board& second = vufpgamodel::Board::forResource("RIO1");
    EXPECT_EQ(&vufpgamodel::Board::forResource("RIO0"), &*board);
    EXPECT_NE(&second, &*board);
    EXPECT_EQ(&vufpgamodel::Board::forResource("RIO1"), &second);

    uint32_t first = 0;
    uint32_t other = 0;
    ASSERT_EQ(VuFpgaDll_Open("a.lvbitx", nullptr, "RIO0", 0, &first), 0);
    ASSERT_EQ(VuFpgaDll_Open("a.lvbitx", nullptr, "RIO1", 0, &other), 0);
    EXPECT_NE(first, other);
    EXPECT_EQ(&vufpgamodel::Board::forSession(other), &second);
    EXPECT_EQ(board->openSessions(), 1u);
    EXPECT_EQ(second.openSessions(), 1u);

    // Calls reach the board of their session only, and each board starts
    // from the default scenario.
    const uint32_t reg = second.addRegister("temperature");
    EXPECT_EQ(VuFpgaDll_WriteU64(other, reg, 7), 0);
    EXPECT_EQ(second.hostRegister("temperature").value, 7u);
    EXPECT_EQ(VuFpgaDll_Download(other), 0);
    EXPECT_TRUE(second.downloaded());
    EXPECT_FALSE(board->downloaded());
    // Recording is on, so a count of 0 means that the write made through the other session did not
    // land here.
    EXPECT_EQ(board->callCount("VuFpgaDll_WriteU64"), 0u);
    EXPECT_TRUE(second.fifo(vufpgamodel::kInstructionFifoName).instructions);

    // A session of one board is not one of the other's.
    uint64_t value = 0;
    // Calls the board directly and so passes by the lookup from handle to board: the board itself
    // has to refuse a handle it did not give out.
    EXPECT_EQ(board->readRegister("VuFpgaDll_ReadU64", other, 0, 64, &value),
              VUFPGA_ERROR_INVALID_SESSION);
    EXPECT_EQ(VuFpgaDll_Close(other, 0), 0);
    EXPECT_EQ(second.openSessions(), 0u);
    EXPECT_EQ(board->openSessions(), 1u);

    // The reset reaches the boards of both resources and also drops the session on RIO0 that was
    // left open.
    vufpgamodel::Board::resetAll();
    EXPECT_EQ(second.callCount("VuFpgaDll_Open"), 0u);
    EXPECT_EQ(board->openSessions(), 0u);
}

// However many sessions a process opened and closed before, an open gets a
// handle that no open session has and that the device library takes for a
// session (bit 13 clear), and the handle still leads to its board: the handles
// go round the board's range, passing those in use. Once with no session kept
// open, over the first handle with bit 13; once with sessions kept open while
// the handles come round to theirs again.
TEST(BoardModelHandles, EveryOpenGetsAFreeHandleTheDeviceLibraryTakes) {
    vufpgamodel::ScopedBoard scoped;
    constexpr uint32_t kNotASessionBit = 0x2000;
    struct Row {
        const char* name;
        int kept;
    };
    for (const Row row : {Row{"none kept", 0}, Row{"three kept round the range", 3}}) {
        SCOPED_TRACE(row.name);
        // Each row starts with no open sessions, so the final session count concerns this row
        // alone.
        vufpgamodel::Board::resetAll();
        vufpgamodel::Board& board = vufpgamodel::Board::forResource("RIO1");
        std::set<uint32_t> kept;
        for (int i = 0; i < row.kept; ++i) {
            uint32_t handle = 0;
            ASSERT_EQ(VuFpgaDll_Open("a.lvbitx", nullptr, "RIO1", 0, &handle), 0);
            kept.insert(handle);
        }
        // The first open that went wrong, if any.
        std::string wrong;
        // Starts at 0, so the first handle cannot look like a step back.
        uint32_t previous = 0;
        bool cameRound = false;
        uint64_t opens = 0;
        // A few more than 0x2000 = 8192, so handles that simply counted up from a low start would
        // reach bit 13 within the loop.
        const uint64_t kAtLeast = 8200;
        // Ends the loop after 4194304 opens should the handles never come round; the check on
        // cameRound then fails instead of the test running on.
        const uint64_t kBound = uint64_t{1} << 22;
        // With nothing kept open, 8200 good opens are enough. With sessions kept, the loop also
        // goes on until a handle smaller than the one before shows that the range has started
        // again.
        while (wrong.empty() && opens < kBound && (opens < kAtLeast || (row.kept > 0 && !cameRound))) {
            uint32_t handle = 0;
            const int32_t opened = VuFpgaDll_Open("a.lvbitx", nullptr, "RIO1", 0, &handle);
            ++opens;
            const std::string which = "open " + std::to_string(opens) + " (handle " +
                                      std::to_string(handle) + "): ";
            // The checks form one chain that stops at the first failure, so the message names a
            // single cause. The close comes last: it is a check as well, and it frees each good
            // handle before the next open.
            if (opened != 0) {
                wrong = which + "returned " + std::to_string(opened);
            } else if ((handle & kNotASessionBit) != 0) {
                wrong = which + "bit 13 set";
            } else if (kept.count(handle) != 0) {
                wrong = which + "the handle of a session kept open";
            } else if (&vufpgamodel::Board::forSession(handle) != &board) {
                wrong = which + "leads to another board";
            } else if (VuFpgaDll_Close(handle, 0) != 0) {
                wrong = which + "its close failed";
            }
            if (handle < previous) cameRound = true;
            previous = handle;
        }
        EXPECT_EQ(wrong, "");
        EXPECT_TRUE(opens >= kAtLeast && (row.kept == 0 || cameRound)) << opens << " opens";
        // Every session opened in the loop has been closed, so just the kept ones remain. The set
        // holds distinct handles, so a handle given twice among those would make the numbers
        // differ.
        EXPECT_EQ(board.openSessions(), kept.size());
        for (const uint32_t handle : kept) EXPECT_EQ(VuFpgaDll_Close(handle, 0), 0);
    }
}

TEST_F(BoardModelTest, FaultsCountCallsAndFollowResourceNames) {
    uint32_t session = 0;
    VuFpgaDll_Open("a", nullptr, "RIO0", 0, &session);
    const uint32_t reg = board->addRegister("temperature");
    // The fault gives -7 for two calls after letting one through, so calls 2 and 3 fail and call 4
    // works again.
    board->failFunction("VuFpgaDll_WriteU64", -7, 2, 1);
    // A braced list is evaluated from left to right, which fixes the result that belongs to each
    // call.
    const int32_t results[] = {
        VuFpgaDll_WriteU64(session, reg, 1), VuFpgaDll_WriteU64(session, reg, 2),
        VuFpgaDll_WriteU64(session, reg, 3), VuFpgaDll_WriteU64(session, reg, 4)};
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], -7);
    EXPECT_EQ(results[2], -7);
    EXPECT_EQ(results[3], 0);
    EXPECT_EQ(board->hostRegister("temperature").value, 4u);

    // This fault is tied to the register's name and not to a function, so it meets the read of
    // that register.
    board->failResource("temperature", -8);
    uint64_t value = 0;
    EXPECT_EQ(VuFpgaDll_ReadU64(session, reg, &value), -8);
    EXPECT_EQ(VuFpgaDll_ReadU32(session, 1, nullptr), VUFPGA_ERROR_INVALID_ARGUMENT);
    // Calls that a fault made fail are counted too: all four writes appear.
    EXPECT_EQ(board->callCount("VuFpgaDll_WriteU64"), 4u);
    // A call refused for its null argument is also kept, and it is the latest one.
    EXPECT_EQ(board->calls().back().function, "VuFpgaDll_ReadU32");
    board->clearFaults();
    EXPECT_EQ(VuFpgaDll_ReadU64(session, reg, &value), 0);
}

TEST_F(BoardModelTest, HostToTargetFifosTakeWritesAndAcquiredElements) {
    uint32_t session = 0;
    VuFpgaDll_Open("a", nullptr, "RIO0", 0, &session);
    const uint32_t fifo = board->addFifo("host data", Direction::kHostToTarget, 64);
    size_t granted = 0;
    ASSERT_EQ(VuFpgaDll_ConfigureFifo2(session, fifo, 8, &granted), 0);
    const uint64_t words[] = {1, 2, 3};
    size_t empty = 0;
    EXPECT_EQ(VuFpgaDll_WriteFifoU64(session, fifo, words, 3, 0, &empty), 0);
    // Three of the eight places are taken, which leaves five.
    EXPECT_EQ(empty, 5u);
    uint64_t* elements = nullptr;
    size_t acquired = 0, remaining = 0;
    // The call lends two places to be filled in directly. They are filled before the release,
    // after which they stand behind 1, 2 and 3 in the FIFO.
    ASSERT_EQ(VuFpgaDll_AcquireFifoWriteElementsU64(session, fifo, &elements, 2, 0, &acquired,
                                                    &remaining),
              0);
    elements[0] = 4;
    elements[1] = 5;
    EXPECT_EQ(VuFpgaDll_ReleaseFifoElements(session, fifo, 2), 0);
    EXPECT_EQ(board->fifo("host data").elements, (std::deque<uint64_t>{1, 2, 3, 4, 5}));
    // Both acquired places were handed back, so there is nothing left to release.
    EXPECT_EQ(VuFpgaDll_ReleaseFifoElements(session, fifo, 1), VUFPGA_ERROR_NOT_ACQUIRED);
    EXPECT_EQ(VuFpgaDll_WriteFifoU64(session, fifo, words, 9, 0, &empty), VUFPGA_ERROR_TIMEOUT);
    uint64_t out = 0;
    // This FIFO runs from host to target, so reading it from the host is an invalid argument, not
    // a time-out.
    EXPECT_EQ(VuFpgaDll_ReadFifoU64(session, fifo, &out, 1, 0, &remaining),
              VUFPGA_ERROR_INVALID_ARGUMENT);
}

TEST_F(BoardModelTest, TargetToHostFifosHoldTheirDepthAndGrantWhatHasCome) {
    uint32_t session = 0;
    VuFpgaDll_Open("a", nullptr, "RIO0", 0, &session);
    const uint32_t fifo = board->addFifo("target data", Direction::kTargetToHost, 64);
    // The same FIFO that the session reads: the test plays the target by pushing to it directly.
    vufpgamodel::HostFifo& queue = board->fifo("target data");
    size_t granted = 0;
    ASSERT_EQ(VuFpgaDll_ConfigureFifo2(session, fifo, 4, &granted), 0);
    // A full FIFO loses what the target pushes on.
    for (uint64_t value = 10; value < 16; ++value) queue.push(value);
    // With a depth of 4, the values 10 to 13 stay, while 14 and 15 are dropped and counted.
    EXPECT_EQ(queue.elements, (std::deque<uint64_t>{10, 11, 12, 13}));
    EXPECT_EQ(queue.overflowed, 2u);

    // Fewer elements than asked for are granted when that is all there is,
    // and a second acquire may follow before the first is released.
    uint64_t* first = nullptr;
    uint64_t* second = nullptr;
    uint64_t* third = nullptr;
    size_t acquired = 0;
    // Starts at a value the call should not report, so the check shows that it was written.
    size_t remaining = 9;
    ASSERT_EQ(VuFpgaDll_AcquireFifoReadElementsU64(session, fifo, &first, 3, 0, &acquired,
                                                   &remaining),
              0);
    EXPECT_EQ(acquired, 3u);
    EXPECT_EQ(remaining, 1u);
    ASSERT_EQ(VuFpgaDll_AcquireFifoReadElementsU64(session, fifo, &second, 3, 0, &acquired,
                                                   &remaining),
              0);
    EXPECT_EQ(acquired, 1u);
    EXPECT_EQ(remaining, 0u);
    // The FIFO still holds four elements, but all are acquired, so a third request finds none and
    // times out at once.
    EXPECT_EQ(VuFpgaDll_AcquireFifoReadElementsU64(session, fifo, &third, 1, 0, &acquired,
                                                   &remaining),
              VUFPGA_ERROR_TIMEOUT);
    EXPECT_EQ(acquired, 0u);
    // Acquired elements still take room.
    EXPECT_FALSE(queue.push(16));

    // Releases go oldest first; what is not released stays readable in place.
    EXPECT_EQ(VuFpgaDll_ReleaseFifoElements(session, fifo, 2), 0);
    // The release took 10 and 11, the first two of three. The pointers from both acquires must
    // still lead to 12 and 13.
    EXPECT_EQ(first[2], 12u);
    EXPECT_EQ(second[0], 13u);
    // Two places are free again, so this push succeeds where the one of 16 failed.
    EXPECT_TRUE(queue.push(17));
    // These two are the last of the first acquire and the only one of the second: a release counts
    // elements and may span acquires.
    EXPECT_EQ(VuFpgaDll_ReleaseFifoElements(session, fifo, 2), 0);
    // The value 17 is in the FIFO but was never acquired, so it cannot be released; the read below
    // takes it.
    EXPECT_EQ(VuFpgaDll_ReleaseFifoElements(session, fifo, 1), VUFPGA_ERROR_NOT_ACQUIRED);
    uint64_t out = 0;
    EXPECT_EQ(VuFpgaDll_ReadFifoU64(session, fifo, &out, 1, 0, &remaining), 0);
    EXPECT_EQ(out, 17u);
    EXPECT_EQ(remaining, 0u);
}

TEST_F(BoardModelTest, BlocksServeTheirWindowsAndOverlaysForceStatusBits) {
    // Answers a read with twice the offset, so the value read back tells which offset the block
    // was given.
    struct Doubler : vufpgamodel::iBlock {
        uint64_t read(uint64_t offset) override { return offset * 2; }
        void write(uint64_t, uint64_t value) override { last = value; }
        uint64_t last = 0;
    };
    auto doubler = std::make_shared<Doubler>();
    BusEngine& engine = board->bus();
    // The block serves 0x100 to 0x10F of window 4 and sees offsets counted from its base: a read
    // of 0x105 arrives as 5 and returns 10.
    engine.attach(4, 0x100, 0x10, doubler);
    engine.window(4).write(0x200, 0xF0);
    // The first value selects the bits to force and the second gives their state: bit 7 reads as 1
    // and bit 0 as 0, while the others come from the stored 0xF0.
    engine.window(4).setStatusBits(0x200, 0x81, 0x80);  // warm-up done, fault clear

    // An instruction word has the opcode from bit 56 up (2 reads, 1 writes), the address from bit
    // 40, the data from bit 8 and the window number, 4, at the bottom.
    engine.push((uint64_t{2} << 56) | (uint64_t{0x105} << 40) | 4);
    engine.push((uint64_t{2} << 56) | (uint64_t{0x200} << 40) | 4);
    engine.push((uint64_t{1} << 56) | (uint64_t{0x10F} << 40) | (uint64_t{9} << 8) | 4);
    uint64_t values[2] = {};
    // Reads are answered in the order pushed. Each must be taken before its data is fetched, and
    // control must go back to idle before the next access shows in the status.
    for (uint64_t& value : values) {
        ASSERT_EQ(engine.readStatus(), BusEngine::kReadPending);
        engine.writeControl(BusEngine::kTakeRead);
        EXPECT_EQ(engine.readStatus(), 0u);
        value = engine.readData();
        engine.writeControl(BusEngine::kIdle);
    }
    EXPECT_EQ(values[0], 10u);
    EXPECT_EQ(values[1], 0xF0u | 0x80u);
    // The write was pushed last, so it shows only after both reads are done.
    EXPECT_EQ(engine.readStatus(), BusEngine::kWritePending);
    engine.writeControl(BusEngine::kTakeWrite);
    engine.writeControl(BusEngine::kIdle);
    EXPECT_EQ(engine.readStatus(), 0u);
    EXPECT_EQ(doubler->last, 9u);
    EXPECT_EQ(engine.window(4).written(0x200), 0xF0u);
}

TEST_F(BoardModelTest, BrokenEncodingsAreCountedAndIgnored) {
    BusEngine& engine = board->bus();
    engine.push(uint64_t{0x06} << 56);  // read extension ...
    engine.push(uint64_t{0x00} << 56);  // ... followed by a write
    engine.push(uint64_t{0x09} << 56);  // unknown opcode
    // Three words give two errors: the extension and the word that wrongly follows it count as
    // one, the unknown opcode as the other.
    EXPECT_EQ(engine.protocolErrors(), 2u);
    EXPECT_EQ(engine.readStatus(), 0u);
    // The fixture has recording on, so an empty list means that no access was carried out.
    EXPECT_TRUE(engine.accesses().empty());
}

}  // namespace
