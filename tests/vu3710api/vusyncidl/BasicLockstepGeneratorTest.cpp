/*
 * Checks the lockstep generator block against a simulated register model. Each test calls the
 * generator or its register map, then compares the recorded bus accesses, given as offset, value
 * and direction, with the state the model reached. Configuration is written only on a change,
 * while enable, reset and phase moves are written on every call. A phase move writes an amount,
 * starts it and polls a status register until done, timeout or a failed access. The last tests
 * cover the map's own rules and the identity check in the constructor.
 */
#include "vusyncidl/BasicLockstepGenerator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vu3710api/codegen/MapTestSupport.h"
#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vu3710api/vusyncidl/SyncTestRig.h"

namespace {

using vumrecacq_test::Raised;
using vumrecacq_test::raisedBy;
using vusyncidl::BasicLockstepGenerator;
using Status = nVUAPALS100::tStatus;

constexpr uint64_t kType = 701;

class LockstepGeneratorTest : public vutest::SyncBlockTest {
  protected:
    void SetUp() override {
        build();
        // build() has to come first, because the address space, the bus and the model used here
        // belong to the rig it sets up.
        generator = std::make_unique<BasicLockstepGenerator>(space(kType), bus);
    }
    vufpgamodel::LockstepGeneratorModel& model() { return *blocks.lockstep; }
    arm::RegisterMap& map() { return generator->registerMap(); }
    size_t statusReads() {
        size_t reads = 0;
        // Counts reads of offset 5, the status register that a phase move polls. The count covers
        // the time since the records were last cleared.
        for (const Seen& s : seen(kType)) reads += !s.isWrite && s.offset == 5 ? 1 : 0;
        return reads;
    }

    std::unique_ptr<BasicLockstepGenerator> generator;
};

TEST_F(LockstepGeneratorTest, ConfigureWritesTheTwoWordsOnlyWhenTheyChange) {
    generator->configure(0x12345678, 0x9ABCDEF0);
    generator->configure(0x12345678, 0x9ABCDEF0);
    // Both words share one 64-bit register, the first argument in the upper half, and go out in a
    // single write. The second call brings the same values and adds no access.
    EXPECT_EQ(seen(kType), (std::vector<Seen>{{2, 0x123456789ABCDEF0, true}}));
    EXPECT_EQ(model().configuration(), 0x123456789ABCDEF0u);
    uint64_t value = 0;
    map().get(0x01000002, value, status);
    // This identifier selects the upper half of register 2, and the one below selects the whole
    // register.
    EXPECT_EQ(value, 0x12345678u);
    map().get(0x80000002 | 0x3F000000, value, status);  // bits 24-29 ignored
    EXPECT_EQ(value, 0x123456789ABCDEF0u);
    EXPECT_EQ(status.code, 0);
}

TEST_F(LockstepGeneratorTest, SetEnabledAndResetWriteOnEveryCall) {
    generator->setEnabled(true);
    generator->setEnabled(true);
    generator->reset();
    generator->reset();
    // Unlike configure(), a repeated value is written again. A reset acts through the write
    // itself, so leaving out the second one would lose a reset.
    EXPECT_EQ(seen(kType), (std::vector<Seen>{
                               {0, 1, true}, {0, 1, true}, {1, 1, true}, {1, 1, true}}));
    EXPECT_EQ(model().resets(), 2u);
    // Starts at 1 so that the 0 read back shows the map does not keep the reset bit set after the
    // write.
    uint64_t value = 1;
    map().get(0x00000001, value, status);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(status.code, 0);
}

TEST_F(LockstepGeneratorTest, AdjustCoarseMovesThePhaseAndPollsUntilDone) {
    model().doneAfterPolls = 2;
    generator->adjustCoarse(-3, 1000);
    // The amount goes out as 32-bit two's complement, so -3 becomes 0xFFFFFFFD. It has to be
    // written before the start bit. With done after two polls, the status reads 0 twice and then
    // 1.
    EXPECT_EQ(seen(kType), (std::vector<Seen>{{3, 0xFFFFFFFD, true},
                                              {4, 1, true},
                                              {5, 0, false},
                                              {5, 0, false},
                                              {5, 1, false}}));
    EXPECT_EQ(model().phase(), -3);
    // The amount register is written again with the same value.
    model().doneAfterPolls = 0;
    generator->adjustCoarse(-3, -1);
    EXPECT_EQ(model().phase(), -6);
    // Three more accesses after the first five: amount, start and a single status read. The amount
    // is not skipped as unchanged, and the phase moves by another -3 to -6.
    EXPECT_EQ(seen(kType).size(), 8u);
    uint64_t start = 1;
    map().get(0x00000004, start, status);
    // The start bit does not stay set in the map, just like the reset bit.
    EXPECT_EQ(start, 0u);
}

TEST_F(LockstepGeneratorTest, AdjustCoarseChecksItsArgumentsBeforeAnyAccess) {
    // A move by zero returns at once, even before the timeout is checked, so -5 is not refused
    // here.
    generator->adjustCoarse(0, -5);
    EXPECT_TRUE(seen(kType).empty());
    const Raised raised = raisedBy([&] { generator->adjustCoarse(4, -2); });
    EXPECT_EQ(raised.code, -52005);
    EXPECT_TRUE(raised.has("\"vusyncidl_debug\":\"Timeout value cannot be less than -1\""))
        << raised.json;
    EXPECT_TRUE(raised.has("\"line\":56")) << raised.json;
    EXPECT_TRUE(raised.has("vuapalerr_invalidParameter")) << raised.json;
    // The bad timeout is refused before the amount is written, so no move is left half started.
    EXPECT_TRUE(seen(kType).empty());
}

TEST_F(LockstepGeneratorTest, AdjustCoarseTimesOutWhenDoneNeverComes) {
    // With -1 the model never reports done.
    model().doneAfterPolls = -1;
    const Raised raised = raisedBy([&] { generator->adjustCoarse(1, 3); });
    EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA81C2));
    EXPECT_TRUE(raised.has("\"vusyncidl_debug\":\"Coarse Lockstep adjustment timed out\""))
        << raised.json;
    EXPECT_TRUE(raised.has("\"line\":81")) << raised.json;
    EXPECT_TRUE(raised.has("\"file\":\"vusyncidl/BasicLockstepGenerator\"")) << raised.json;
    EXPECT_TRUE(raised.has("vusyncidl_errors::kErrorCoarseLockstepAdjustmentTimedOut"));
    EXPECT_FALSE(raised.has("vuxlator")) << raised.json;
    EXPECT_EQ(model().phase(), 1);  // the move was started
    // More than one read shows that the status was polled until the limit, not just looked at
    // once.
    EXPECT_GT(statusReads(), 1u);
}

TEST_F(LockstepGeneratorTest, DoneSeenOnTheReadAfterTheLimitStillSucceeds) {
    // Reads until the limit has passed when done never comes.
    model().doneAfterPolls = -1;
    EXPECT_NE(raisedBy([&] { generator->adjustCoarse(1, 3); }).code, 0);
    // Measures how many reads fit in before the timeout, so the test need not assume a number.
    const size_t reads = statusReads();
    engine().clearRecords();
    // Done on the last of those reads.
    model().doneAfterPolls = static_cast<int64_t>(reads) - 1;
    EXPECT_EQ(raisedBy([&] { generator->adjustCoarse(1, 3); }).code, 0);
    EXPECT_EQ(statusReads(), reads);
    // A zero timeout succeeds only with done at once.
    engine().clearRecords();
    model().doneAfterPolls = 0;
    EXPECT_EQ(raisedBy([&] { generator->adjustCoarse(1, 0); }).code, 0);
    // Even a zero timeout reads the status once before giving up.
    EXPECT_EQ(statusReads(), 1u);
    model().doneAfterPolls = -1;
    EXPECT_EQ(raisedBy([&] { generator->adjustCoarse(1, 0); }).code,
              static_cast<int32_t>(0xBFFA81C2));
}

TEST_F(LockstepGeneratorTest, AFailedWriteIsThrownAndRetriedByTheNextCall) {
    engine().failAddress(1, addressOf(kType, 0), 1);
    EXPECT_EQ(raisedBy([&] { generator->setEnabled(true); }).code,
              static_cast<int32_t>(0xBFFA8189));
    EXPECT_FALSE(model().enabled());
    // The failed write leaves the record marked as not yet written, so the map does not take the
    // value as delivered.
    EXPECT_TRUE(map().record(0).dirty);
    generator->setEnabled(true);
    EXPECT_TRUE(model().enabled());
    // A failed status poll ends the wait with the access's code.
    engine().failAddress(1, addressOf(kType, 5), 1);
    EXPECT_EQ(raisedBy([&] { generator->adjustCoarse(2, -1); }).code,
              static_cast<int32_t>(0xBFFA8189));
}

TEST_F(LockstepGeneratorTest, MapRefusesIdsOutsideEachOperation) {
    uint64_t value = 7;
    // Each call gets its own status, so an earlier refusal cannot pass for a later one. The value
    // is set to 7 first, which makes it visible that a refused read or get clears it to 0.
    const auto expectRefused = [&](auto call) {
        Status local;
        value = 7;
        call(local);
        vutest::expectMapError(local, map(), -52005, local.line);
    };
    // The reset and start registers, 1 and 4, cannot be read, and the status register, 5, cannot
    // be set. A refused operation does not reach the bus.
    expectRefused([&](Status& s) { map().read(0x00000001, value, s); });
    EXPECT_EQ(value, 0u);
    expectRefused([&](Status& s) { map().read(0x80000004, value, s); });
    EXPECT_EQ(value, 0u);
    expectRefused([&](Status& s) { map().set(0x40000005, 1, s); });
    expectRefused([&](Status& s) { map().get(5, value, s); });
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(seen(kType).empty());
}

TEST_F(LockstepGeneratorTest, MapDescribesItsRegisters) {
    uint32_t count = 1;
    int32_t kinds[2] = {};
    uint64_t masks[2] = {};
    map().describe(0x80000002, count, kinds, masks, status);
    // Register 2 has two fields, so room for one is too little, and the call fails without raising
    // the count.
    EXPECT_EQ(status.code, -52019);
    EXPECT_EQ(count, 1u);
    Status second;
    count = 2;
    map().describe(0x80000002, count, kinds, masks, second);
    EXPECT_EQ(second.code, 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(kinds[0], 3);
    EXPECT_EQ(kinds[1], 3);
    EXPECT_EQ(masks[0], 0xFFFFFFFFu);
    // The second field is the upper half, the one that the first argument of configure() fills.
    EXPECT_EQ(masks[1], 0xFFFFFFFF00000000u);
    Status third;
    count = 2;
    // The registers run from 0 to 5, so 6 is unknown and the count is set to zero.
    map().describe(6, count, kinds, masks, third);
    EXPECT_EQ(third.code, -52002);
    EXPECT_EQ(count, 0u);
    EXPECT_STREQ(map().getVersionKey(), "--oldestCompatibleVersion");
    EXPECT_STREQ(map().getOldestCompatibleVersionKey(), "--oldestCompatibleVersion");
}

TEST_F(LockstepGeneratorTest, MapWritesAndRefreshesItsRegistersInOrder) {
    map().writeAll(false, status);
    map().refreshAll(status);
    EXPECT_EQ(status.code, 0);
    std::vector<std::pair<uint64_t, bool>> order;
    for (const Seen& s : seen(kType)) order.emplace_back(s.offset, s.isWrite);
    // The writes cover 0 to 4 in rising order and leave out the status register. The refresh
    // leaves out 1 and 4, the two that cannot be read.
    EXPECT_EQ(order, (std::vector<std::pair<uint64_t, bool>>{{0, true},
                                                             {1, true},
                                                             {2, true},
                                                             {3, true},
                                                             {4, true},
                                                             {0, false},
                                                             {2, false},
                                                             {3, false},
                                                             {5, false}}));
}

// Has no SetUp that creates a generator, because here the constructor itself is expected to throw.
class LockstepIdentityTest : public vutest::SyncBlockTest {};

TEST_F(LockstepIdentityTest, AnotherSubsystemOrVersionIsRefused) {
    build();
    // The address space belongs to type 702, not 701, so the constructor refuses it.
    const Raised raised = raisedBy([&] { BasicLockstepGenerator(space(702), bus); });
    EXPECT_EQ(raised.code, -52003);
    EXPECT_TRUE(raised.has(
        "\"vusyncidl_debug\":\"Basic Lockstep Generator context and UID mismatch\""))
        << raised.json;
    EXPECT_TRUE(raised.has("\"line\":25")) << raised.json;
    EXPECT_TRUE(raised.has("vuapalerr_softwareFaultAPALInternalUseOnly")) << raised.json;
    EXPECT_TRUE(seen(kType).empty());
    // Builds the rig again with other version numbers for the right type, so the type check passes
    // and the version check is the one that fails, with a different code.
    build([](Table& t) { t.setVersions(kType, 0, 1, 1); });
    EXPECT_EQ(raisedBy([&] { BasicLockstepGenerator(space(kType), bus); }).code,
              static_cast<int32_t>(0xBFFA8187));
}

}  // namespace
