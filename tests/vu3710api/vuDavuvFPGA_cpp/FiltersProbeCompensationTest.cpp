// Filters and probe compensation on the board model.
#include <gtest/gtest.h>

#include "support/status/Status.h"
#include "vu3710api/vuDavuvFPGA_cpp/ScopeSubsystemRig.h"
#include "vu3710api/vumrecacq/RaisedEngineError.h"

namespace {

using vumrecacq_test::raisedBy;
using vutest::RegisterAccessRecords;

// These type numbers are what the rig looks up to find a block's base address, so the expected
// records below hold register indexes within the block, not bus addresses.
constexpr uint64_t kFilters = 2005;
constexpr uint64_t kProbe = 2006;
using FiltersMap = FiltersSubsystem_regmap::tFiltersSubsystem;
using ProbeMap = ProbeCompensationSubsystem_regmap::tProbeCompensationSubsystem;

class FiltersProbeCompensationTest : public vutest::ScopeSubsystemTest {
  protected:
    vuDavuvFPGA::FiltersSubsystem& filters() { return resources->getFilters(); }
    vuDavuvFPGA::ProbeCompensationSubsystem& probe() { return resources->getProbeCompensation(); }
};

// Register 3 selects the channel and registers 0 to 2 take the codes. The repeated set on channel
// 0 skips the select but writes code 2 again; the move to channel 1 adds {3, 1}, and the last set
// needs no select because channel 1 is still chosen.
TEST_F(FiltersProbeCompensationTest, ASetSelectsTheChannelOnceAndAlwaysWritesTheCode) {
    filters().setBandwidthLimitFilter(0, 2);
    filters().setBandwidthLimitFilter(0, 2);
    filters().setChannelFilterMode(1, 1);
    filters().setTriggerCouplingFilter(1, 2);
    EXPECT_EQ(writesOf(kFilters),
              (RegisterAccessRecords{{3, 0}, {0, 2}, {0, 2}, {3, 1}, {1, 1}, {2, 2}}));
}

// Channel 0 is set last, so the first get has to move the selection back to channel 1 before it
// reads. A code that was never set reads as 0.
TEST_F(FiltersProbeCompensationTest, AGetReadsTheSelectedChannelsCode) {
    filters().setTriggerCouplingFilter(1, 0x34);
    filters().setChannelFilterMode(0, 7);
    EXPECT_EQ(filters().getTriggerCouplingFilter(1), 0x34);
    EXPECT_EQ(filters().getChannelFilterMode(0), 7);
    EXPECT_EQ(filters().getBandwidthLimitFilter(1), 0);
}

TEST_F(FiltersProbeCompensationTest, AGetKeepsTheWholeRegisterInTheShadow) {
    filters().setTriggerCouplingFilter(0, 0);
    // Written straight into the model while channel 0 is selected, so the driver learns of it only
    // by reading. The getter returns the low byte, 0x34, while the shadow keeps all of 0x1234.
    board->filters().write(2, 0x1234);
    EXPECT_EQ(filters().getTriggerCouplingFilter(0), 0x34);
    EXPECT_EQ(filters().map().get(FiltersMap::kTriggerCoupling), 0x1234u);
}

TEST_F(FiltersProbeCompensationTest, LoadingStrobesEveryTimeAndTheModelAppliesTheCodes) {
    filters().setBandwidthLimitFilter(1, 2);
    filters().setChannelFilterMode(1, 1);
    filters().setTriggerCouplingFilter(1, 3);
    // Sets alone do not reach the applied codes; these stay at their defaults until the load
    // strobe.
    EXPECT_EQ(board->filters().applied(1), vufpgamodel::FiltersModel::Codes{});
    engine().clearRecords();
    filters().loadChannelFilters(1);
    filters().loadChannelFilters(1);
    EXPECT_EQ(writesOf(kFilters), (RegisterAccessRecords{{4, 1}, {4, 1}}));
    // The strobe bit is back at 0 in the shadow after a load, which lets the second load write {4,
    // 1} again.
    EXPECT_EQ(filters().map().get(FiltersMap::kLoad_Strobe), 0u);
    EXPECT_EQ(board->filters().applied(1), (vufpgamodel::FiltersModel::Codes{2, 1, 3}));
    EXPECT_EQ(board->filters().loads(1), 2u);
    EXPECT_EQ(board->filters().loads(0), 0u);
}

// The failed select raises before the code is written and is not remembered as done: the retry
// writes register 3 again, then the code.
TEST_F(FiltersProbeCompensationTest, AFailedSelectStopsBeforeTheCode) {
    failRegister(kFilters, 3, -52007);
    EXPECT_EQ(raisedBy([&] { filters().setBandwidthLimitFilter(1, 2); }).code, -52007);
    EXPECT_TRUE(writesOf(kFilters).empty());
    engine().clearAddressFaults();
    filters().setBandwidthLimitFilter(1, 2);
    EXPECT_EQ(writesOf(kFilters), (RegisterAccessRecords{{3, 1}, {0, 2}}));
}

// Both counts share register 0, high count in the upper half. 20000 is 0x4E20, so the first write
// is 0x4E200001 with the low count still at its initial 1. Repeated values write nothing. In
// register 1, reset is bit 1 and enable is bit 0.
TEST_F(FiltersProbeCompensationTest, ProbeCompensationCountsAndControl) {
    probe().setHighCount(20000);
    probe().setLowCount(20000);
    probe().setHighCount(20000);
    probe().setLowCount(20000);
    probe().setReset(true);
    probe().setReset(false);
    probe().setReset(false);
    probe().setEnabled(true);
    EXPECT_EQ(writesOf(kProbe), (RegisterAccessRecords{
                                    {0, 0x4E200001}, {0, 0x4E204E20}, {1, 0x02}, {1, 0x00}, {1, 0x01}}));
    EXPECT_EQ(window().written(baseOf(kProbe)), 0x4E204E20u);
    EXPECT_EQ(window().written(baseOf(kProbe) + 1), 0x01u);
}

// A count of 0 is refused before the shadow or the bus is touched, so both counts keep their
// initial 1.
TEST_F(FiltersProbeCompensationTest, AZeroCountTouchesNothing) {
    for (const bool high : {false, true}) {
        SCOPED_TRACE(high);
        const auto raised = raisedBy([&] {
            if (high) probe().setHighCount(0);
            else probe().setLowCount(0);
        });
        EXPECT_EQ(raised.code, vuerr::kSoftwareFault);
        EXPECT_TRUE(raised.has("vuDavuvFPGA_cpp/ProbeCompensationSubsystem"));
        EXPECT_EQ(probe().map().get(ProbeMap::kCounts), 0x00010001u);
        EXPECT_TRUE(probe().map().record(ProbeMap::kCounts.reg).dirty);
    }
    EXPECT_TRUE(engine().accesses().empty());
}

TEST_F(FiltersProbeCompensationTest, FiltersThrowWhileUnwindingProbeCompensationStaysQuiet) {
    failRegister(kFilters, 3, -52007);
    failRegister(kProbe, 0, -52007);
    EXPECT_TRUE(throwsWhileUnwinding([&] { filters().setBandwidthLimitFilter(0, 1); }));
    EXPECT_TRUE(throwsWhileUnwinding([&] { filters().getChannelFilterMode(0); }));
    EXPECT_TRUE(throwsWhileUnwinding([&] { filters().loadChannelFilters(0); }));
    EXPECT_FALSE(throwsWhileUnwinding([&] { probe().setHighCount(5); }));
    // The same call does raise when nothing is unwinding, and although 5 was already set, the
    // failed write is tried again.
    EXPECT_EQ(raisedBy([&] { probe().setHighCount(5); }).code, -52007);
}

}  // namespace
