/*
 * Exercises the vuisl wrappers for registers, FIFOs and a bitfile against a model board, checking
 * both the values returned and the library calls the board recorded. The fixture opens a session
 * on that board; a test adds the resource it needs, hands its number to a wrapper and passes a
 * status through the operations. The register and FIFO wrappers report failures in that status and
 * leave the library alone when it already holds an error, while BitfileTarnShared throws. Tests
 * clear the recorded calls just before the step they want to judge.
 */
#include <gtest/gtest.h>

#include <string>

#include "VuFpga.h"
#include "support/status/Exception.h"
#include "support/status/Status.h"
#include "testing/RaisedStatus.h"
#include "vu3710api/vuifw/FpgaTestRig.h"
#include "vufpgamodel/Board.h"
#include "vufpgamodel/Recording.h"
#include "vuisl/BitfileTarnShared.h"
#include "vuisl/FifoFpgaHw.h"
#include "vuisl/RegisterFpgaHw.h"

namespace {

using nVUAPALS100::tStatus;
using vufpgamodel::Direction;

class FpgaResourceTest : public testing::Test {
  protected:
    // Supplies a status that already holds an error, so an empty call list afterwards proves that
    // the operation stopped before reaching the library.
    tStatus failed() {
        tStatus status;
        status.setCode(-1, "t", "f", 1);
        return status;
    }

    // Members are built in this order, so the recording and the board exist before openSession()
    // runs, and they are destroyed in reverse.
    vufpgamodel::Recording::Scope recording;
    vufpgamodel::ScopedBoard board;
    uint32_t session = vutest::openSession();
    tStatus status;
};

std::string reason(const rapidjson::Value&) {
    return {};
}

TEST_F(FpgaResourceTest, RegistersReadAndWriteThroughTheLibrary) {
    const uint32_t number = board->addRegister("scratch");
    vuisl::RegisterFpgaHw<unsigned long> wide(session, number);
    vuisl::RegisterFpgaHw<unsigned int> narrow(session, number);
    wide.write(0x123456789, status);
    EXPECT_EQ(wide.read(status), 0x123456789u);
    // The value needs 33 bits, so the 32-bit view of the same register keeps the low half:
    // 0x123456789 reads as 0x23456789.
    EXPECT_EQ(narrow.read(status), 0x23456789u);
    EXPECT_EQ(status.code, 0);

    board->failResource("scratch", -61060, 1);
    // The register still holds 0x123456789, so this 0 comes from the failure path and not from the
    // board.
    EXPECT_EQ(wide.read(status), 0u);
    EXPECT_EQ(status.code, -61060);
    EXPECT_STREQ(status.component, "vu3710api");
    EXPECT_NE(std::string(status.file).find("vuisl/RegisterFpgaHw"), std::string::npos);

    board->clearCalls();
    tStatus error = failed();
    EXPECT_EQ(narrow.read(error), 0u);
    narrow.write(1, error);
    EXPECT_TRUE(board->calls().empty());
}

TEST_F(FpgaResourceTest, FifoOperationsCallTheLibraryUnlessTheStatusHoldsAnError) {
    const uint32_t number = board->addFifo("test status fifo", Direction::kTargetToHost, 64);
    vuisl::FifoFpgaHw<unsigned long> fifo(session, number);
    fifo.setPropertyU64(7, 0xABCDEF0123, status);
    EXPECT_EQ(fifo.getPropertyU64(7, status), 0xABCDEF0123u);
    fifo.setPropertyI32(8, -5, status);
    EXPECT_EQ(fifo.getPropertyI32(8, status), -5);
    int marker = 0;
    fifo.setPropertyPointer(9, &marker, status);
    EXPECT_EQ(fifo.getPropertyPointer(9, status), &marker);
    EXPECT_NE(fifo.getPeerToPeerEndpoint(status), 0u);
    size_t granted = 0;
    fifo.configure(1000, &granted, status);
    EXPECT_EQ(granted, 1000u);
    fifo.start(status);
    fifo.commitConfiguration(status);
    for (uint64_t v : {11u, 12u, 13u}) board->fifo("test status fifo").push(v);
    size_t remaining = 0;
    // With no buffer and a length of 0 nothing is taken out; the call just reports the three
    // waiting elements.
    fifo.read(nullptr, 0, 0, &remaining, status);
    EXPECT_EQ(remaining, 3u);
    unsigned long data[2] = {};
    fifo.read(data, 2, 100, &remaining, status);
    EXPECT_EQ(data[0], 11u);
    EXPECT_EQ(data[1], 12u);
    EXPECT_EQ(remaining, 1u);
    EXPECT_EQ(status.code, 0);

    board->clearCalls();
    tStatus error = failed();
    EXPECT_EQ(fifo.getPropertyU64(7, error), 0u);
    EXPECT_EQ(fifo.getPeerToPeerEndpoint(error), 0u);
    fifo.read(data, 1, 100, &remaining, error);
    EXPECT_TRUE(board->calls().empty());

    // One element is left and five are asked for, so the read times out. The status was still 0 up
    // to here, otherwise the library would not have been called.
    fifo.read(data, 5, 100, &remaining, status);
    EXPECT_EQ(status.code, VUFPGA_ERROR_TIMEOUT);
}

TEST_F(FpgaResourceTest, ByteFifoElementsAreAcquiredAndReleased) {
    const uint32_t number = board->addFifo("acq.fetch fifo 0", Direction::kTargetToHost, 8);
    vuisl::FifoFpgaHw<unsigned char> fifo(session, number);
    for (uint64_t v = 1; v <= 5; ++v) board->fifo("acq.fetch fifo 0").push(v);
    unsigned char* elements = nullptr;
    size_t acquired = 0;
    size_t remaining = 0;
    // Four of the five elements are lent out in place and one stays behind. They are given back
    // with releaseElements() before the next read, which then continues at 5.
    fifo.acquireReadElements(&elements, 4, 100, &acquired, &remaining, status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(acquired, 4u);
    EXPECT_EQ(remaining, 1u);
    EXPECT_EQ(elements[3], 4);
    fifo.releaseElements(4, status);
    unsigned char last = 0;
    fifo.read(&last, 1, 100, &remaining, status);
    EXPECT_EQ(last, 5);
    EXPECT_EQ(status.code, 0);

    // Reading bytes from a 64-bit FIFO is refused.
    vuisl::FifoFpgaHw<unsigned char> wrong(session, 0);
    wrong.read(&last, 1, 100, &remaining, status);
    EXPECT_EQ(status.code, VUFPGA_ERROR_WRONG_ELEMENT_TYPE);
}

TEST_F(FpgaResourceTest, RestartStartsOnlyAfterASuccessfulStop) {
    vuisl::FifoFpgaHw<unsigned long> fifo(session, 0);
    fifo.restart(status);
    EXPECT_EQ(board->callCount("VuFpgaDll_StartFifo"), 1u);
    board->clearCalls();
    // The failed stop has to end restart() before the start, which the count of 0 below shows, and
    // its code is what the caller sees.
    board->failFunction("VuFpgaDll_StopFifo", -61061, 1);
    fifo.restart(status);
    EXPECT_EQ(status.code, -61061);
    EXPECT_EQ(board->callCount("VuFpgaDll_StartFifo"), 0u);
}

TEST_F(FpgaResourceTest, ExtendedAcquisitionIsNotSupported) {
    vuisl::FifoFpgaHw<unsigned long> fifo(session, 0);
    board->clearCalls();
    unsigned long* elements = nullptr;
    fifo.acquireReadElementsEx(&elements, 4, 100, nullptr, nullptr, status);
    EXPECT_EQ(status.code, vuerr::kFeatureUnsupported);
    // A fresh status is needed because the first call left its error in the other one, which would
    // hide what this call reports.
    tStatus write;
    fifo.acquireWriteElementsEx(nullptr, 0, 0, nullptr, nullptr, write);
    EXPECT_EQ(write.code, vuerr::kFeatureUnsupported);
    EXPECT_TRUE(board->calls().empty());
}

TEST_F(FpgaResourceTest, FindResourceChoosesTheLookUpByType) {
    vuisl::BitfileTarnShared bitfile(session);
    EXPECT_NE(bitfile.signature()[0], 0u);
    board->clearCalls();
    // The same name is found as a FIFO with type 53 but not as a register with type 15, so the
    // type alone picks the look-up.
    EXPECT_EQ(bitfile.findResource("reg.host instruction fifo 0", 53), 0u);
    EXPECT_THROW(bitfile.findResource("reg.host instruction fifo 0", 15), vuerr::Exception);
    EXPECT_EQ(bitfile.findResource("fifo reg bus ctrl 0", 15), 0u);
    ASSERT_EQ(board->calls().size(), 3u);
    EXPECT_EQ(board->calls()[0].function, "VuFpgaDll_FindFifoPrivate");
    EXPECT_EQ(board->calls()[1].function, "VuFpgaDll_FindRegisterPrivate");
    for (const auto& call : board->calls()) EXPECT_EQ(call.argument, 0xFFFFFFFFu);
    // The two lists touch at both ends of the FIFO range: 35 and 72 go to the register look-up, 36
    // and 71 to the FIFO look-up.
    for (int32_t type : {36, 44, 71}) {
        board->clearCalls();
        EXPECT_THROW(bitfile.findResource("nothing", type), vuerr::Exception);
        EXPECT_EQ(board->callCount("VuFpgaDll_FindFifoPrivate"), 1u) << type;
    }
    for (int32_t type : {35, 72, 6}) {
        board->clearCalls();
        EXPECT_THROW(bitfile.findResource("nothing", type), vuerr::Exception);
        EXPECT_EQ(board->callCount("VuFpgaDll_FindRegisterPrivate"), 1u) << type;
    }
}

TEST_F(FpgaResourceTest, HandlesWithBit13AreRefusedBeforeAnyLibraryCall) {
    board->clearCalls();
    // Bit 13 is 0x2000. The handles have it alone, with bit 0, and with all the other bits set.
    for (uint32_t handle : {0x2000u, 0x2001u, 0xFFFFFFFFu}) {
        const auto raised =
            vutest::captureRaisedStatus([&] { vuisl::BitfileTarnShared refused(handle); }, reason);
        EXPECT_EQ(raised.code, -52);
        EXPECT_TRUE(raised.hasJson);
    }
    try {
        vuisl::BitfileTarnShared refused(0x2000);
    } catch (const vuerr::Exception& error) {
        EXPECT_STREQ(error.status().jsonText(), R"({"reason:":"Invalid TARN handle!"})");
    }
    EXPECT_TRUE(board->calls().empty());
}

TEST_F(FpgaResourceTest, ASignatureThatCannotBeReadIsThrown) {
    // The constructor reads the signature, so a failure there leaves no object behind and has to
    // come out as an exception.
    board->failFunction("VuFpgaDll_GetBitfileSignature", -61062, 1);
    const auto raised =
        vutest::captureRaisedStatus([&] { vuisl::BitfileTarnShared bitfile(session); }, reason);
    EXPECT_EQ(raised.code, -61062);
    EXPECT_EQ(raised.component, "vu3710api");
}

}  // namespace
