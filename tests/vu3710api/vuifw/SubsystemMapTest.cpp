/*
 * Puts discovery tables into the board model, lets SubsystemMap read them over the register bus
 * and checks the context tree it builds. The table lists targets, each with a flat run of
 * descriptors whose child counts alone give the nesting. Reading is guarded by an access flag that
 * is awaited first and released by writing 0. Errors end up in the fixture's status, which must be
 * cleared before the next step because a status in error stops further work.
 */
#include "vuifw/SubsystemMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/status/Status.h"
#include "vu3710api/vuifw/FpgaTestRig.h"
#include "vuifw/FpgaErrors.h"

namespace {

using vufpgamodel::DiscoveryTable;
using vufpgamodel::SubsystemEntry;
using vufpgamodel::TargetEntry;
using vuifw::Context;
using vuifw::SubsystemMap;

// A subsystem entry of the given type with n children.
SubsystemEntry entry(uint64_t type, uint64_t children = 0, uint64_t instance = 0,
                     uint64_t base = 0) {
    // The helper takes children before instance because most tables here need only the former; the
    // entry itself stores them the other way round.
    return SubsystemEntry{type, 0, 0, instance, children, base};
}

TargetEntry target(uint64_t id, std::vector<SubsystemEntry> subsystems) {
    TargetEntry result;
    result.id = id;
    result.subsystems = std::move(subsystems);
    return result;
}

DiscoveryTable tableOf(std::vector<TargetEntry> targets) {
    DiscoveryTable table;
    table.targets = std::move(targets);
    return table;
}

class SubsystemMapTest : public vutest::FpgaBusTest {
  protected:
    // The constructor reads the table at once, so the table has to be in place first. A map is
    // returned even when reading fails; it then has size 0 and the reason is in status.
    std::unique_ptr<SubsystemMap> build(DiscoveryTable table) {
        engine().discovery().setTable(std::move(table));
        return std::make_unique<SubsystemMap>(bus, status);
    }
    std::string rootTree(SubsystemMap& map) {
        Context* root = map.getContext(0, status);
        return root != nullptr ? vutest::contextTree(*root) : "none";
    }
};

// Contexts are numbered parent first, so root, board and the two children are 0 to 3 and the last
// one added has index 3.
TEST_F(SubsystemMapTest, TheHealthyBoardGivesARootWithTheBoardContext) {
    DiscoveryTable table = DiscoveryTable::board();
    table.addBoardChild(2001, 0, 0x100);
    table.addBoardChild(2002, 0, 0x200, 3, 1);
    auto map = build(table);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(rootTree(*map), "1(2000(2001,2002))");
    EXPECT_EQ(map->size(), 4u);
    Context* board = map->getContext(0, status)->findSubsystem(2000, 0, status);
    ASSERT_NE(board, nullptr);
    Context* trigger = board->findSubsystem(2002, 0, status);
    ASSERT_NE(trigger, nullptr);
    // The identity packs the type into the low 16 bits, the instance from bit 16, the version from
    // bit 32 and the oldest compatible version from bit 48.
    EXPECT_EQ(trigger->getIdentity(), 2002u | (uint64_t{3} << 32) | (uint64_t{1} << 48));
    const vuifw::ReadRequest read = trigger->getReadRequest(4);
    EXPECT_EQ(read.target, DiscoveryTable::kBoardTarget);
    EXPECT_EQ(read.address, 0x204u);
    const vuifw::WriteRequest write = trigger->getWriteRequest(8, 77);
    EXPECT_EQ(write.address, 0x208u);
    EXPECT_EQ(write.value, 77u);
    EXPECT_EQ(map->indexOf(trigger, status), 3u);
    EXPECT_EQ(engine().discovery().flagWrites(), 1u);
    EXPECT_EQ(engine().discovery().lastFlagWrite(), 0u);
}

// Each descriptor is followed by its children's subtrees. In the nested case 2 takes 3 and 4, so
// the second child of 1 is 5, not 3. The first descriptor of the lowest target id is the root, and
// whatever no parent claims hangs under it, as 3 does in the last case.
TEST_F(SubsystemMapTest, TreesFollowChildCountsAndTargetOrder) {
    struct Case {
        const char* name;
        std::vector<TargetEntry> targets;
        const char* tree;
    };
    const Case cases[] = {
        {"one tree", {target(1, {entry(2000, 2), entry(10), entry(11)})}, "2000(10,11)"},
        {"second target's tree hangs under the first root",
         {target(1, {entry(2000, 1), entry(10)}), target(2, {entry(20, 1), entry(21)})},
         "2000(10,20(21))"},
        {"targets ordered by id", {target(5, {entry(50)}), target(1, {entry(10)})}, "10(50)"},
        {"nested subtrees are skipped",
         {target(1, {entry(1, 2), entry(2, 2), entry(3), entry(4), entry(5, 1), entry(6)})},
         "1(2(3,4),5(6))"},
        {"an orphan becomes a child of the root",
         {target(1, {entry(1, 1), entry(2), entry(3)})},
         "1(2,3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        status = {};
        auto map = build(tableOf(c.targets));
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(rootTree(*map), c.tree);
    }
}

// Target 5 comes first in the table, yet the root is taken from target 1. The base starts at 1 so
// that the expected 0 must really have been written; the second call shows that a null base
// pointer is accepted.
TEST_F(SubsystemMapTest, TheRootTakesTheTargetIdOfTheLowestTarget) {
    auto map = build(tableOf({target(5, {entry(50, 0, 0, 0x500)}), target(1, {entry(10)})}));
    ASSERT_EQ(status.code, 0);
    uint8_t target = 0;
    uint64_t base = 1;
    map->getContext(0, status)->getTargetAndBase(&target, &base, status);
    EXPECT_EQ(target, 1);
    EXPECT_EQ(base, 0u);
    map->getContext(1, status)->getTargetAndBase(&target, nullptr, status);
    EXPECT_EQ(target, 5);
}

// Faults in the signature, versions or target count leave the access flag unwritten, while those
// found in the descriptors come after it was taken and must still release it. In the version word
// the low half is the version and the high half the oldest compatible one, so 2 with 3 is
// inconsistent. A tree of n descriptors has at most n - 1 children: two descriptors claiming one
// each are refused, as is a count of 2 with a single descriptor left.
TEST_F(SubsystemMapTest, BadTablesAreReported) {
    struct Case {
        const char* name;
        DiscoveryTable table;
        int64_t code;
        bool released;
    };
    auto modified = [](auto change) {
        DiscoveryTable table = DiscoveryTable::board();
        change(table);
        return table;
    };
    const Case cases[] = {
        {"signature", modified([](DiscoveryTable& t) { t.signature = 453125; }),
         vuifw::kDiscoverySignatureInvalid, false},
        {"old table", modified([](DiscoveryTable& t) { t.versionWord = 1 | (uint64_t{1} << 32); }),
         vuifw::kDiscoveryVersionTooOld, false},
        {"new table", modified([](DiscoveryTable& t) { t.versionWord = 3 | (uint64_t{3} << 32); }),
         vuifw::kDiscoveryVersionTooNew, false},
        {"inconsistent table",
         modified([](DiscoveryTable& t) { t.versionWord = 2 | (uint64_t{3} << 32); }),
         vuerr::kVersionPairInconsistent, false},
        {"no target", modified([](DiscoveryTable& t) { t.targetCount = 0; }), vuerr::kSoftwareFault,
         false},
        {"256 targets", modified([](DiscoveryTable& t) { t.targetCount = 256; }),
         vuerr::kSoftwareFault, false},
        {"no descriptor", tableOf({target(1, {})}), vuerr::kSoftwareFault, true},
        {"child counts add up to the descriptors", tableOf({target(1, {entry(1, 1), entry(2, 1)})}),
         vuerr::kSoftwareFault, true},
        {"child count runs past the end", tableOf({target(1, {entry(1), entry(2, 2), entry(3)})}),
         vuerr::kSoftwareFault, true},
        {"more descriptors than any board",
         modified([](DiscoveryTable& t) { t.targets[0].descriptorCount = uint64_t{1} << 40; }),
         vuerr::kSoftwareFault, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        status = {};
        auto map = build(c.table);
        EXPECT_EQ(status.code, c.code);
        EXPECT_EQ(map->size(), 0u);
        EXPECT_EQ(engine().discovery().flagWrites(), c.released ? 1u : 0u);
    }
}

// A flag that clears after 100 polls only delays the build. One that stays busy ends it after 5 s,
// with at most two yields of overrun, and the flag is not written then, since the map never got
// it.
TEST_F(SubsystemMapTest, TheAccessFlagIsAwaitedForFiveSeconds) {
    DiscoveryTable busy = DiscoveryTable::board();
    busy.flagBusyPolls = 100;  // 100 ms of 1 ms yields
    auto map = build(busy);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(engine().discovery().flagWrites(), 1u);

    status = {};
    busy.flagBusyPolls = -1;
    const int64_t start = clock.now;
    map = build(busy);
    EXPECT_EQ(status.code, vuifw::kDiscoveryAccessTimedOut);
    EXPECT_GT(clock.now - start, 5000000000);
    EXPECT_LE(clock.now - start, 5000000000 + 2 * kYieldStep);
    EXPECT_EQ(engine().discovery().flagWrites(), 0u);
}

TEST_F(SubsystemMapTest, TheFlagIsReleasedAfterABusErrorWhileReadingTheTable) {
    // FIFO writes: registers 0 to 3, target select, target header, descriptor
    // select; the eighth, the first descriptor's fields, fails.
    board->failFunction("VuFpgaDll_WriteFifoU64", -61051, 1, 7);
    auto map = build(DiscoveryTable::board());
    EXPECT_EQ(status.code, -61051);
    EXPECT_EQ(map->size(), 0u);
    // A bus call with a status in error sends nothing, so this one write shows that the release
    // does not depend on the status that already holds the read error.
    EXPECT_EQ(engine().discovery().flagWrites(), 1u);
    EXPECT_EQ(engine().discovery().lastFlagWrite(), 0u);
}

TEST_F(SubsystemMapTest, ContextLookUps) {
    DiscoveryTable table = DiscoveryTable::board();
    table.addBoardChild(2001, 0, 0x100);
    table.addBoardChild(2001, 1, 0x200);
    table.addBoardChild(2002, 0, 0x300, 1, 1);
    auto map = build(table);
    ASSERT_EQ(status.code, 0);
    Context* root = map->getContext(0, status);

    // A failed lookup gives both a null pointer and an error, and the status has to be cleared
    // before the next call.
    EXPECT_EQ(root->findSubsystem(2000, 1, status), nullptr);
    EXPECT_EQ(status.code, vuifw::kSubsystemNotFound);
    status = {};

    Context* board = root->findSubsystem(2000, 0, status);
    vuifw::ContextList list;
    board->findSubsystems(2001, list, status);
    ASSERT_EQ(list.size(), 2u);
    // The mask keeps type and instance and drops the version bits.
    EXPECT_EQ(list[1]->getIdentity() & 0xFFFFFF, 2001u | (1u << 16));
    board->getSubsystems(list, status);
    // The list had two entries and now has three, not five, so each call replaces its contents.
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(status.code, 0);

    Context* newer = board->findSubsystem(2002, 0, status);
    // Both flags start at the opposite of what is expected, so an output left unwritten would
    // fail.
    bool tooOld = true, tooNew = false;
    // The space has version 1 and oldest 1 against 0 and 0, so it is too new. With the third
    // argument false this is told through the flags and status stays 0; with true it becomes an
    // error and the flags may be null.
    newer->checkVersion(0, 0, false, &tooOld, &tooNew, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_FALSE(tooOld);
    EXPECT_TRUE(tooNew);
    newer->checkVersion(0, 0, true, nullptr, nullptr, status);
    EXPECT_EQ(status.code, vuifw::kTargetVersionTooNew);
    status = {};
    // When no error is to be raised the flags are the only answer, so a null one is refused.
    newer->checkVersion(0, 0, false, &tooOld, nullptr, status);
    EXPECT_EQ(status.code, vuerr::kInvalidParameter);
    status = {};

    // Root, board and three children take indices 0 to 4, which makes 5 the first one out of
    // range.
    EXPECT_EQ(map->getContext(5, status), nullptr);
    EXPECT_EQ(status.code, vuerr::kInvalidParameter);
    status = {};
    Context stranger;
    // The 0 returned for an unknown context is also the root's index, so only the status tells
    // them apart.
    EXPECT_EQ(map->indexOf(&stranger, status), 0u);
    EXPECT_EQ(status.code, vuerr::kInvalidParameter);
    status = {};
    map->indexOf(nullptr, status);
    EXPECT_EQ(status.code, vuerr::kInvalidParameter);
}

}  // namespace
