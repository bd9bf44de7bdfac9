// The hardware object's synchronisation operations over the synchronisation
// resources this build installs, on the board model's blocks.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "vu3710API/hardware/UmbraHardware.h"
#include "vu3710api/vu3710API/hardware/UmbraHardwareTestFixture.h"
#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vufpgamodel/SyncBlocks.h"

namespace {

using vufpgamodel::SyncBlocks;
using vumrecacq_test::raisedBy;

// The parts this build installs, taken before any test overrides them.
const vu3710API::UmbraHardwareParts kBuiltParts = vu3710API::installedUmbraHardwareParts();

// Runs the hardware with the synchronisation part this build installs and with the rig's fakes for
// the rest. Synchronisation calls therefore show up as register accesses on the board model, while
// scope and commit calls are still logged in fakes.log.
class UmbraHardwareSyncTest : public vutest::umbra::HardwareRig {
  protected:
    void SetUp() override {
        HardwareRig::SetUp();
        // The override must be in force before created(), because the parts are taken when the
        // hardware is built. The bus records are cleared last, so a test sees its own accesses and
        // not those of the creation.
        vu3710API::UmbraHardwareParts parts = fakes.installed();
        parts.makeSync = kBuiltParts.makeSync;
        withSync.emplace(parts);
        hardware = created();
        board().bus().clearRecords();
    }

    // One bus access with its address taken relative to the block. The defaulted comparison lets
    // whole access lists be compared, so order, value and direction all count.
    struct Seen {
        uint64_t offset;
        uint64_t value;
        bool isWrite;
        bool operator==(const Seen&) const = default;
    };
    // Accesses of the block (type, instance) at its offsets, in order.
    static std::vector<Seen> seen(uint64_t type, uint64_t instance = 0) {
        // The block must be in the board's discovery table, as the entry found is used without a
        // check.
        const uint64_t base = board().bus().discovery().table().find(type, instance)->base;
        std::vector<Seen> result;
        for (const auto& a : board().bus().accesses()) {
            // The window is half open: an address of base + kWindow already belongs to something
            // else.
            if (a.address >= base && a.address < base + SyncBlocks::kWindow) {
                result.push_back({a.address - base, a.value, a.isWrite});
            }
        }
        return result;
    }
    static std::vector<Seen> writes(uint64_t type, uint64_t instance = 0) {
        std::vector<Seen> result;
        for (const Seen& s : seen(type, instance)) {
            if (s.isWrite) result.push_back(s);
        }
        return result;
    }
    SyncBlocks& blocks() { return board().sync(); }

    // The hardware goes first, while the parts and the rig it was built on still exist. The
    // override ends before the rig is torn down, the reverse of SetUp.
    void TearDown() override {
        hardware.reset();
        withSync.reset();
        HardwareRig::TearDown();
    }

    std::optional<vu3710API::UmbraHardwarePartsOverride> withSync;
    std::shared_ptr<vu3710API::UmbraHardware> hardware;
};

TEST_F(UmbraHardwareSyncTest, LockstepConfigurationDisablesResetsConfiguresAndEnables) {
    hardware->configureLockstepGenerator(3, 5);
    // The generator is off while it is reset and configured, and is enabled last. The two settings
    // share one word, the first in the upper half: 3 and 5 give 0x300000005.
    EXPECT_EQ(writes(701),
              (std::vector<Seen>{
                  {0, 0, true}, {1, 1, true}, {2, (uint64_t{3} << 32) | 5, true}, {0, 1, true}}));
    EXPECT_TRUE(blocks().lockstep->enabled());
    EXPECT_EQ(blocks().lockstep->resets(), 1u);
    // The coarse value travels as unsigned, so -2 is passed as 4294967294 and must read back as a
    // phase of -2. The reset also clears the pending changes that the configuration set.
    hardware->resetLockstepGenerator(static_cast<uint32_t>(-2), 100);
    EXPECT_EQ(blocks().lockstep->phase(), -2);
    EXPECT_FALSE(hardware->hasPendingChanges());
}

TEST_F(UmbraHardwareSyncTest, TriggerSyncWritesBothBlocksThenTheSyncBits) {
    // The first and third arguments enable blocks 0 and 1, the second and fourth set the scope's
    // two bits. Bit 0 of the control word is the enable, hence 0x5 for block 0 and 0x4 for block
    // 1.
    hardware->configureTriggerSync(true, true, false, false);
    EXPECT_EQ(blocks().triggerSync[0]->control(), 0x5u);
    EXPECT_EQ(blocks().triggerSync[1]->control(), 0x4u);
    EXPECT_EQ(fakes.log.entries, (std::vector<std::string>{"scope.setSyncControlBit0(1)",
                                                           "scope.setSyncControlBit1(0)"}));
}

TEST_F(UmbraHardwareSyncTest, TdcRestartSettlesResetsAndStarts) {
    hardware->measureTdcAfterSettling();
    EXPECT_EQ(fakes.log.entries, (std::vector<std::string>{"commit.settleThenReadIoc(5000)"}));
    // The start, a 1 at offset 5, has to come after the reset and the setup writes.
    EXPECT_EQ(writes(703),
              (std::vector<Seen>{
                  {1, 0, true}, {8, 1, true}, {7, 2000, true}, {1, 1, true}, {5, 1, true}}));
    EXPECT_EQ(blocks().tdc->resets(), 1u);
    EXPECT_EQ(blocks().tdc->starts(), 1u);
    hardware->setTdcParameter();
    EXPECT_FALSE(blocks().tdc->enabled());
}

TEST_F(UmbraHardwareSyncTest, TdcReadFetchesThenStartsAndAFailedFetchStartsNothing) {
    // A measurement must have been started and a pulse sent before there is a result to read.
    // Clearing the records afterwards leaves just the accesses of the read.
    hardware->measureTdcAfterSettling();
    hardware->sendSyncPulse();
    board().bus().clearRecords();
    hardware->readTdcMeasurement(100);
    std::vector<Seen> accesses = seen(703);
    ASSERT_FALSE(accesses.empty());
    EXPECT_FALSE(accesses.front().isWrite);
    EXPECT_EQ(accesses.back(), (Seen{5, 1, true}));
    EXPECT_EQ(blocks().tdc->starts(), 2u);

    // An invalid measurement raises before the restart, so nothing is written and the start count
    // stays at 2.
    board().bus().clearRecords();
    blocks().tdc->forceInvalid = true;
    EXPECT_EQ(raisedBy([&] { hardware->readTdcMeasurement(100); }).code,
              static_cast<int32_t>(0xBFFA81C1));
    EXPECT_TRUE(writes(703).empty());
    EXPECT_EQ(blocks().tdc->starts(), 2u);
}

TEST_F(UmbraHardwareSyncTest, EachSyncPulseIsWritten) {
    hardware->sendSyncPulse();
    hardware->sendSyncPulse();
    // Both writes carry the same value, yet neither may be dropped as redundant, since the write
    // itself makes the pulse.
    EXPECT_EQ(writes(702), (std::vector<Seen>{{0, 1, true}, {0, 1, true}}));
    EXPECT_EQ(blocks().pulse->pulseTimes().size(), 2u);
}

TEST_F(UmbraHardwareSyncTest, TimebaseAdjustmentsGoThroughTheCommit) {
    fakes.state.clockCode = 2;  // PXI reference
    EXPECT_EQ(hardware->adjustTimebase(true, 0.5e-9), 0.5e-9);
    EXPECT_EQ(fakes.state.phaseValue, 0.5e-9);
    EXPECT_EQ(fakes.log.count("commit.checkJesdSync"), 1u);
    fakes.log.clear();
    // A coarse adjustment of 3 is issued as 6 clock pulses, and the JESD link is checked after the
    // pulses.
    hardware->adjustCoarseTimebase(3);
    EXPECT_EQ(fakes.log.entries,
              (std::vector<std::string>{"commit.issueClockPulses(6)", "commit.checkJesdSync()"}));
    // With clock code 0 an adjustment raises an error, whereas getTimebaseAdjustment just returns
    // 0.0 for that code.
    fakes.state.clockCode = 0;
    EXPECT_EQ(raisedBy([&] { hardware->adjustTimebase(false, 0.1e-9); }).code,
              static_cast<int32_t>(0xBFFA835B));
}

}  // namespace
