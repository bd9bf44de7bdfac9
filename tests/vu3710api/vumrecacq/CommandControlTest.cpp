/*
 * Checks the exact register traffic of the command control against a fake bus that logs each
 * transaction with its offsets, values and wait flag. Construction checks the engine window and
 * reads the traits, and later calls turn settings, requests and commands into writes derived from
 * them. Settings are set first and committed later, and a commit skips a group already written
 * unless it is forced or the group was invalidated. Errors travel in a status shared with the
 * control, so a test that goes on after a failure resets it. Clearing the log sets apart the
 * transactions of one step.
 */
#include "vumrecacq/CommandControl.h"

#include <gtest/gtest.h>

#include <memory>

#include "FakeEngineBus.h"

namespace command_control_test {

namespace {

using vumrecacq::CommandControl;
using vumrecacq::HWTraits;
using vumrecacq_test::FakeEngineBus;
using vumrecacq_test::FakeEngineWindow;
using vumrecacq_test::Transaction;
using Status = nVUAPALS100::tStatus;
using Offsets = std::vector<uint64_t>;

// Goes through int32_t so that the sign is extended: the result is negative, like the code a
// status holds, and not a large positive number.
constexpr int64_t code(uint32_t value) { return static_cast<int32_t>(value); }

class CommandControlTest : public ::testing::Test {
  protected:
    FakeEngineWindow window;
    FakeEngineBus bus;
    Status status;

    // Builds a control with no earlier error and an empty log, so the log then begins with the
    // reads made by the constructor. A limit of 0 leaves the memory size as the engine reports it.
    std::unique_ptr<CommandControl> make(uint64_t memoryLimit = 0) {
        status = Status{};
        bus.log.clear();
        return std::make_unique<CommandControl>(window, bus, status, memoryLimit);
    }
    void clearLog() { bus.log.clear(); }
};

TEST_F(CommandControlTest, Version4ReadsTheTraitsInOneBatchThenTheFeatures) {
    // Bits 0 and 2 are set, so two of the four capabilities checked below are true and two are
    // false.
    bus.registers[44] = 0x5;  // variable-sized records and immediate advance trigger
    auto control = make();
    ASSERT_EQ(status.code, 0);
    ASSERT_EQ(bus.log.size(), 2u);
    EXPECT_EQ(bus.log[0].offsets, (Offsets{27, 28, 33, 23, 24, 26, 39, 40, 32, 22, 21, 37}));
    EXPECT_EQ(bus.log[1].offsets, (Offsets{44}));
    HWTraits traits;
    // False accepts the traits already held; passing true, as the next test does, forces a new
    // read.
    control->getHardwareTraits(traits, false, status);
    EXPECT_EQ(bus.log.size(), 2u);  // no re-read while the record is valid
    EXPECT_EQ(traits.sampleSizeBits, 16u);
    EXPECT_EQ(traits.bytesPerSample, 2u);
    EXPECT_EQ(traits.pointSize, 2u);
    EXPECT_EQ(traits.traitByte39, 3u);
    EXPECT_EQ(traits.traitByte40, 4u);
    EXPECT_EQ(traits.memorySize, uint64_t{1} << 24);
    EXPECT_TRUE(traits.hasMemoryArbitration);
    EXPECT_TRUE(traits.variableSizedRecordsCapable);
    EXPECT_FALSE(traits.immediateTriggerCapable);
    EXPECT_TRUE(traits.immediateAdvanceTriggerCapable);
    EXPECT_FALSE(traits.immediateReferenceTriggerCapable);
    EXPECT_FALSE(control->preVersion4Engine());
}

TEST_F(CommandControlTest, OlderEnginesNeverReadTheFeatureRegister) {
    // No capability bit is set here, yet all of them are expected as true: older engines are taken
    // to have them.
    bus.registers[44] = 0;
    for (uint16_t version : {2, 3}) {
        window.version = version;
        auto control = make();
        ASSERT_EQ(status.code, 0) << version;
        EXPECT_FALSE(bus.readsOffset(44)) << version;
        EXPECT_TRUE(control->preVersion4Engine());
        HWTraits traits;
        control->getHardwareTraits(traits, true, status);
        EXPECT_FALSE(bus.readsOffset(44)) << version;
        EXPECT_EQ(traits.hasMemoryArbitration, version == 3);
        EXPECT_TRUE(traits.variableSizedRecordsCapable && traits.immediateTriggerCapable &&
                    traits.immediateAdvanceTriggerCapable &&
                    traits.immediateReferenceTriggerCapable);
    }
}

TEST_F(CommandControlTest, ConstructionRejectsWrongEngines) {
    struct Case {
        uint16_t type, version, oldest;
        int64_t expected;
    };
    // The first case has the wrong engine type. The last claims an oldest compatible version, 5,
    // newer than its own version 4, which contradicts itself and gives a different code from the
    // two version mismatches.
    for (const Case c : {Case{101, 4, 2, -52003}, Case{100, 1, 1, code(0xBFFA811Du)},
                         Case{100, 6, 5, code(0xBFFA811Eu)}, Case{100, 4, 5, -52003}}) {
        window.type = c.type;
        window.version = c.version;
        window.oldestCompatible = c.oldest;
        auto control = make();
        EXPECT_EQ(status.code, c.expected) << c.type << " " << c.version << " " << c.oldest;
    }
}

TEST_F(CommandControlTest, InvalidTraitsAreRejected) {
    struct Case {
        uint64_t spc, mws, memorySize, word23;
        int64_t expected;
    };
    for (const Case c : {Case{3, 64, 1 << 24, 2, code(0xBFFA9189u)},
                         Case{0, 64, 1 << 24, 2, code(0xBFFA9189u)},
                         Case{4, 0, 1 << 24, 2, code(0xBFFA9189u)},
                         Case{4, 64, 1 << 24, 3, code(0xBFFA9189u)},  // 37 not a multiple
                         Case{8, 16, 128, 2, code(0xBFFA918Au)},
                         Case{4, 1, 1 << 24, 2, code(0xBFFA918Au)}}) {  // word smaller than point
        // The traits have to be in the fake registers before make(), because the constructor reads
        // and checks them.
        bus.setTraits(c.spc, c.mws, c.memorySize, c.word23);
        auto control = make();
        EXPECT_EQ(status.code, c.expected) << c.spc << " " << c.mws << " " << c.memorySize;
        // This code also marks the traits as not valid, which later makes calls that depend on
        // them refuse to run.
        if (c.expected == code(0xBFFA9189u)) {
            EXPECT_FALSE(control->traitsValid());
        }
    }
}

TEST_F(CommandControlTest, SoftwareMemoryLimit) {
    // The limit can lower the 16 MiB that the engine reports to 1 MiB, but a limit of 1 GiB, above
    // the real size, is an error.
    auto control = make(1 << 20);
    ASSERT_EQ(status.code, 0);
    HWTraits traits;
    control->getHardwareTraits(traits, false, status);
    EXPECT_EQ(traits.memorySize, 1u << 20);
    control = make(uint64_t{1} << 30);
    EXPECT_EQ(status.code, -52003);
}

TEST_F(CommandControlTest, RecordSettingsAreWrittenInOrderAndOnlyWhenChanged) {
    auto control = make();
    vumrecacq::RecordSettings record;
    record.recordSlots = 10;
    record.recordSlotSize = 500;
    record.numberOfRecords = 10;
    record.finiteRecords = true;
    record.finiteSamples = false;
    record.timestampWordsPerRecord = 4;
    control->setRecordSettings(record, status);
    clearLog();
    control->commitRecordSettings(false, status);
    ASSERT_EQ(bus.log.size(), 1u);
    EXPECT_EQ(bus.log[0].offsets, (Offsets{25, 3, 4, 7, 9, 8, 34, 35, 36}));
    // The first value is bytes per clock, 4 samples of 2 bytes. In 0b101001 the lowest bit pair,
    // 01, says that records are finite, and the next, 10, that samples are not.
    EXPECT_EQ(bus.log[0].values, (Offsets{8, 10, 500, 10, 0b101001, 4, 2, 4, 1}));
    EXPECT_TRUE(bus.log[0].wait);
    // Nothing has changed since the last commit, so the log does not grow; forcing with true
    // writes the group again.
    control->commitRecordSettings(false, status);
    EXPECT_EQ(bus.log.size(), 1u);
    control->commitRecordSettings(true, status);
    EXPECT_EQ(bus.log.size(), 2u);
    // A reset makes the control forget what the engine holds, so even identical settings are
    // written in full afterwards.
    control->resetEngine(status);
    control->setRecordSettings(record, status);
    clearLog();
    control->commitRecordSettings(false, status);
    EXPECT_EQ(bus.writtenOffsets().size(), 9u);
    EXPECT_EQ(status.code, 0);
}

TEST_F(CommandControlTest, CommitAllPostsEveryGroupButTheLast) {
    auto control = make();
    clearLog();
    control->commitAll(false, status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(bus.writtenOffsets(),
              (Offsets{25, 3, 4, 7, 9, 8, 34, 35, 36, 6, 5, 31, 2, 38, 12, 11, 43}));
    // Earlier groups are posted without waiting, and the single wait comes with the last one.
    for (size_t i = 0; i + 1 < bus.log.size(); ++i) EXPECT_FALSE(bus.log[i].wait) << i;
    EXPECT_TRUE(bus.log.back().wait);
    EXPECT_EQ(bus.log.back().values, (Offsets{2}));
    clearLog();
    control->commitAll(false, status);
    EXPECT_TRUE(bus.log.empty());
    // A sample-count invalidation rewrites that group alone.
    control->invalidateSampleCounts(status);
    control->commitAll(false, status);
    EXPECT_EQ(bus.writtenOffsets(), (Offsets{6, 5, 31, 2}));
    // The group ends with command 0x20 in register 2, after the counts it announces.
    EXPECT_EQ(bus.log[0].values.back(), 0x20u);
}

TEST_F(CommandControlTest, ABusFailureStopsTheFollowingGroupsAndKeepsTheMarks) {
    auto control = make();
    bus.failWith = -52007;
    control->commitAll(false, status);
    EXPECT_EQ(status.code, -52007);
    // Two of these are the trait reads from construction, which leaves one failed write.
    EXPECT_EQ(bus.log.size(), 3u);  // the record group was tried, nothing after it
    bus.failWith = 0;
    // The commit would do nothing on a status that still holds the error.
    status = Status{};
    clearLog();
    control->commitRecordSettings(false, status);
    EXPECT_EQ(bus.log.size(), 1u);  // still unwritten, so written again
    // The wait flag was restored.
    EXPECT_TRUE(bus.log[0].wait);
}

TEST_F(CommandControlTest, MemoryArbitrationOnOlderEngines) {
    window.version = 2;
    auto control = make();
    control->setMemoryArbitrationFlag(true, status);
    clearLog();
    // Version 2 has no memory arbitration, so asking for it is refused before anything is written.
    control->commitMemoryArbitrationFlag(false, status);
    EXPECT_EQ(status.code, -52002);
    EXPECT_TRUE(bus.log.empty());
    status = Status{};
    control->setMemoryArbitrationFlag(false, status);
    control->commitMemoryArbitrationFlag(false, status);
    ASSERT_EQ(bus.log.size(), 2u);
    // Registers 42 and 41 are prepared before the flag in 43, and posted separately without
    // waiting. The 2 written there means off; the version 3 engine below gets 1 for on.
    EXPECT_EQ(bus.log[0].offsets, (Offsets{42, 41}));
    EXPECT_EQ(bus.log[0].values, (Offsets{32, 32}));
    EXPECT_FALSE(bus.log[0].wait);
    EXPECT_EQ(bus.log[1].offsets, (Offsets{43}));
    EXPECT_EQ(bus.log[1].values, (Offsets{2}));

    window.version = 3;
    control = make();
    control->setMemoryArbitrationFlag(true, status);
    control->commitMemoryArbitrationFlag(false, status);
    EXPECT_EQ(bus.writtenOffsets(), (Offsets{42, 41, 43}));
    EXPECT_EQ(bus.log.back().values, (Offsets{1}));
}

TEST_F(CommandControlTest, RecordDataRequestWritesInOrderWithoutWaiting) {
    bus.setTraits(4, 16, 1 << 24);
    auto control = make();
    ASSERT_EQ(status.code, 0);
    clearLog();
    // With 16-byte memory words, offset 37 splits into word 2 and byte 5. The 100 bytes then end
    // at byte 105 of that word, which takes 7 words. Register 13 is the strobe and comes last.
    vumrecacq::RecordDataRequest request{1000, 37, 100, 5037, 9, 3, 77};
    control->requestRecordData(request, status);
    ASSERT_EQ(bus.log.size(), 1u);
    EXPECT_EQ(bus.log[0].offsets, (Offsets{15, 18, 14, 20, 19, 17, 16, 29, 30, 13}));
    EXPECT_EQ(bus.log[0].values, (Offsets{1000, 2, 7, 5, 100, 5037, 9, 3, 77, 1}));
    EXPECT_FALSE(bus.log[0].wait);

    // A zero here makes the traits invalid, but the control notices only on the forced read that
    // follows. The request is then refused with no bus traffic, as its word split depends on the
    // traits.
    bus.registers[33] = 0;
    control->getHardwareTraits(*std::make_unique<HWTraits>(), true, status);
    clearLog();
    control->requestRecordData(request, status);
    EXPECT_EQ(status.code, code(0xBFFA9189u));
    EXPECT_TRUE(bus.log.empty());
}

TEST_F(CommandControlTest, CommandsAndStatusBits) {
    auto control = make();
    clearLog();
    control->startAcquisition(status);
    control->requestStatusUpdate(status);
    // Both commands go to the engine in one transaction, 0x10 to arm and then 0x02 to start.
    EXPECT_EQ(bus.log[0].values, (Offsets{0x10, 0x02}));
    EXPECT_TRUE(bus.log[0].wait);
    EXPECT_EQ(bus.log[1].values, (Offsets{0x08}));
    bus.registers[10] = 0b101;
    bool bit = false;
    EXPECT_TRUE(control->readStatusBit0(bit, status));
    EXPECT_TRUE(control->readStatusBit2(bit, status));
    bus.registers[10] = 0b010;
    EXPECT_FALSE(control->readStatusBit0(bit, status));

    // Stop runs even on an error status, which keeps its first error.
    status.setCode(-1234, "test", "caller", 0);
    clearLog();
    control->stopAcquisition(status);
    ASSERT_EQ(bus.log.size(), 1u);
    EXPECT_EQ(bus.log[0].offsets, (Offsets{2}));
    EXPECT_EQ(bus.log[0].values, (Offsets{0x04}));
    EXPECT_EQ(status.code, -1234);
    // With an error in the status the bit reads as false and the register is not touched, which is
    // why the reset below is the second entry in the log.
    EXPECT_FALSE(control->readStatusBit0(bit, status));
    control->resetEngine(status);
    EXPECT_EQ(bus.log[1].values, (Offsets{0x01}));
}

}  // namespace

}  // namespace command_control_test
