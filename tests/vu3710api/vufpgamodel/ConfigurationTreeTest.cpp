// The board model's configuration tree as the driver discovers it, and the
// per-address faults of its register-bus engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vu3710api/vuifw/FpgaTestRig.h"
#include "vuifw/FpgaErrors.h"
#include "vuifw/RegisterAccess.h"
#include "vufpgamodel/WorldTime.h"
#include "vuifw/SubsystemMap.h"
#include "vusyncidl/BasicLockstepGenerator.h"
#include "vusyncidl/BasicSyncPulseGenerator.h"

namespace {

using vufpgamodel::DiscoveryTable;
using vuifw::Context;

// Each test discovers the model's tree over the bus, walks it from the root through subsystem 2000
// to the block it needs, and compares what it finds with the engine's or the board model's own
// state. The table, faults and records live in the engine, so a test sets them before the
// discovery or access that should see them.
class ConfigurationTreeTest : public vutest::FpgaBusTest {
  protected:
    // Checked with EXPECT because gtest's ASSERT macros need a void function. Callers keep the
    // returned map while they use the Context pointers found through it.
    std::unique_ptr<vuifw::SubsystemMap> discover() {
        auto map = std::make_unique<vuifw::SubsystemMap>(bus, status);
        EXPECT_EQ(status.code, 0);
        return map;
    }
    // Gives null when the root or subsystem 2000 is not found, so callers assert on it before
    // walking on.
    Context* boardOf(vuifw::SubsystemMap& map) {
        Context* root = map.getContext(0, status);
        return root != nullptr ? root->findSubsystem(2000, 0, status) : nullptr;
    }
    static std::string tree(Context& context) { return vutest::contextTree(context); }
};

TEST_F(ConfigurationTreeTest, TheBoardServesItsConfigurationSpaces) {
    auto map = discover();
    Context* board = boardOf(*map);
    ASSERT_NE(board, nullptr);
    // Parentheses hold a node's children and /1 marks instance 1. The string compare also pins the
    // order, which is not numeric: 100 comes last.
    EXPECT_EQ(tree(*board),
              "2000(500(502,503,504,505,505/1,506,507,507/1,508,509,510),"
              "511(512,513,514,550),2001,2002,2003,2004,2005,2006,700(701,702,703,704,704/1),100)");
    Context* group = board->findSubsystem(500, 0, status);
    ASSERT_NE(group, nullptr);
    Context* clock = group->findSubsystem(503, 0, status);
    ASSERT_NE(clock, nullptr);
    // Offset 4 within 503's own space becomes a bus address: 503 sits at index 2, counted from
    // zero, so two strides are added to the base.
    EXPECT_EQ(clock->getReadRequest(4).address,
              DiscoveryTable::kConfigurationBase + 2 * DiscoveryTable::kSpaceStride + 4);
    EXPECT_EQ(status.code, 0);
}

TEST_F(ConfigurationTreeTest, KnobsDropASpaceOrSetItsVersions) {
    DiscoveryTable table = DiscoveryTable::scopeBoard();
    // Dropping 500 takes its whole group along; the tree expected below lacks 100 as well.
    EXPECT_TRUE(table.drop(500, 0));
    EXPECT_TRUE(table.setVersions(512, 0, 3, 2));
    EXPECT_TRUE(table.drop(505, 1) == false);  // went with its group
    EXPECT_FALSE(table.setVersions(9999, 0, 1, 1));
    engine().discovery().setTable(table);
    auto map = discover();
    Context* board = boardOf(*map);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(
        tree(*board),
        "2000(511(512,513,514,550),2001,2002,2003,2004,2005,2006,700(701,702,703,704,704/1))");
    Context* timers = board->findSubsystem(511, 0, status)->findSubsystem(512, 0, status);
    ASSERT_NE(timers, nullptr);
    // The upper half of the identity packs both versions: 3 in its low 16 bits and 2 in the next
    // 16, giving 0x20003.
    EXPECT_EQ(timers->getIdentity() >> 32, 3u | (2u << 16));

    // Starts again from the full table, so the drops above do not carry over.
    DiscoveryTable single = DiscoveryTable::scopeBoard();
    EXPECT_TRUE(single.drop(507, 0));
    engine().discovery().setTable(single);
    auto second = discover();
    Context* group = boardOf(*second)->findSubsystem(500, 0, status);
    ASSERT_NE(group, nullptr);
    // The full group has 11 children, counting 505/1 and 507/1. The surviving 507 is still found
    // as instance 1; it is not renumbered to 0.
    EXPECT_EQ(group->childCount(), 10u);
    EXPECT_EQ(group->findSubsystem(507, 1, status)->getIdentity() & 0xFFFF, 507u);
    EXPECT_EQ(status.code, 0);
}

TEST_F(ConfigurationTreeTest, TheBoardsSynchronisationBlocksReact) {
    auto map = discover();
    Context* group = boardOf(*map)->findSubsystem(700, 0, status);
    ASSERT_NE(group, nullptr);
    vusyncidl::BasicLockstepGenerator lockstep(*group->findSubsystem(701, 0, status), bus);
    lockstep.adjustCoarse(5, 1000);
    // With no local Context of that name here, board is the fixture's model, so the driver's move
    // is checked on the model's side.
    EXPECT_EQ(board->sync().lockstep->phase(), 5);
    // Set before the pulse is sent, since the generator records the world time at that moment.
    vufpgamodel::WorldTime::instance().set(1234);
    vusyncidl::BasicSyncPulseGenerator pulse(*group->findSubsystem(702, 0, status), bus);
    pulse.sendPulse();
    EXPECT_EQ(board->sync().pulse->pulseTimes(), std::vector<int64_t>{1234});
    EXPECT_EQ(status.code, 0);
}

TEST_F(ConfigurationTreeTest, UnattachedAddressesKeepWhatWasWritten) {
    auto map = discover();
    Context* dacs = boardOf(*map)->findSubsystem(500, 0, status)->findSubsystem(505, 1, status);
    ASSERT_NE(dacs, nullptr);
    vuifw::RegisterAccess access{&bus, dacs, true};
    // Drops the accesses recorded so far, so that entries 0 and 1 below are this test's write and
    // read.
    engine().clearRecords();
    // Register 0 is the DAC's serial-link window; the ones above are free.
    access.write32(4, 0xABCD, status);
    EXPECT_EQ(access.read32(4, status), 0xABCDu);
    ASSERT_EQ(engine().accesses().size(), 2u);
    EXPECT_TRUE(engine().accesses()[0].acknowledged);
    EXPECT_FALSE(engine().accesses()[1].acknowledged);
    // The last argument asks for acknowledged writes: with true the write above was acknowledged,
    // with false this one is not. The read was not acknowledged either way.
    vuifw::RegisterAccess plain{&bus, dacs, false};
    plain.write32(4, 1, status);
    EXPECT_FALSE(engine().accesses().back().acknowledged);
    EXPECT_EQ(status.code, 0);
}

TEST_F(ConfigurationTreeTest, FaultsAtOneAddress) {
    constexpr uint8_t kTarget = 1;
    constexpr uint64_t kAddress = 0x100040;
    struct Case {
        const char* what;
        bool silent;
        uint64_t data;
        int64_t code;
    };
    // The casts make the codes negative: 0xBFFA8189 becomes -1074101879, where the bare literal
    // would stay positive in an int64_t. Data 1 has its own code, an unknown 7 falls back to
    // another, and a negative value comes through unchanged.
    const Case cases[] = {
        {"no answer", true, 0, -52007},
        {"error register 1", false, 1, static_cast<int32_t>(0xBFFA8189)},
        {"unknown positive code", false, 7, static_cast<int32_t>(0xBFFA818E)},
        {"negative code", false, static_cast<uint64_t>(-50400), -50400},
    };
    for (const Case& c : cases) {
        for (bool always : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (always ? " always" : " once"));
            // A fault set with always outlives its round, so it is cleared before the next one is
            // set.
            engine().clearAddressFaults();
            if (c.silent) engine().silenceAddress(kTarget, kAddress, always);
            else engine().failAddress(kTarget, kAddress, c.data, always);
            for (int attempt = 0; attempt < 2; ++attempt) {
                nVUAPALS100::tStatus read;
                const vuifw::ReadRequest request{kTarget, kAddress};
                uint64_t value = 0;
                bus.read(&request, &value, read, 1000);
                // A single fault hits attempt 0 only and attempt 1 reads with code 0; with always
                // both attempts fail.
                EXPECT_EQ(read.code, attempt == 0 || always ? c.code : 0);
                nVUAPALS100::tStatus fresh;
                bus.reset(fresh);
            }
            // A neighbouring address is not affected.
            nVUAPALS100::tStatus write;
            // Four bytes on, while an always fault is still set, which shows that faults match the
            // exact address.
            const vuifw::WriteRequest other{kTarget, kAddress + 4, 9};
            bus.write(&other, true, write, 1000);
            EXPECT_EQ(write.code, 0);
        }
    }
    engine().clearAddressFaults();
    engine().failAddress(kTarget, kAddress, 1);
    nVUAPALS100::tStatus write;
    const vuifw::WriteRequest request{kTarget, kAddress, 5};
    bus.write(&request, true, write, 1000);
    EXPECT_EQ(write.code, static_cast<int32_t>(0xBFFA8189));
    EXPECT_TRUE(engine().accesses().back().failed);
    // The failed write must not reach the register: the window does not hold the 5.
    EXPECT_NE(engine().window(kTarget).written(kAddress), 5u);
}

}  // namespace
