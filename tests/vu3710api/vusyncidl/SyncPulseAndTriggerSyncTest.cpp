/*
 * Checks the sync pulse generator and the trigger sync by the exact register accesses their blocks
 * receive on the board model. Each test calls build() first, constructs a primitive on the address
 * space returned by space(), drives it, and then compares seen() with the expected writes or reads
 * the state of the modelled block. Failures arrive in two ways: the primitives throw, which
 * raisedBy() turns into a code and a JSON text, while the register maps report through a status.
 * As a status keeps its first error, a new one is used after each expected failure.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vu3710api/vusyncidl/SyncTestRig.h"
#include "vusyncidl/BasicLockstepGenerator.h"
#include "vusyncidl/BasicSyncPulseGenerator.h"
#include "vusyncidl/BasicTriggerSync.h"

namespace {

using vumrecacq_test::Raised;
using vumrecacq_test::raisedBy;
using vusyncidl::BasicSyncPulseGenerator;
using vusyncidl::BasicTriggerSync;
using Status = nVUAPALS100::tStatus;

class SyncPulseGeneratorTest : public vutest::SyncBlockTest {};

TEST_F(SyncPulseGeneratorTest, EachPulseWritesTheStrobeOnce) {
    build();
    BasicSyncPulseGenerator generator(space(702), bus);
    generator.sendPulse();
    generator.sendPulse();
    // The second pulse writes the same value as the first, so the write must not be skipped as
    // unchanged.
    EXPECT_EQ(seen(702), (std::vector<Seen>{{0, 1, true}, {0, 1, true}}));
    EXPECT_EQ(blocks.pulse->pulseTimes().size(), 2u);
    auto& map = generator.registerMap();
    uint64_t value = 1;
    map.get(0x80000000, value, status);
    // The shadow has dropped the strobe bit and is clean, so a later sweep of dirty registers does
    // not send another pulse.
    EXPECT_EQ(value, 0u);
    EXPECT_FALSE(map.record(0).dirty);
    // Succeeds although the map has nothing to read; only asking for a particular register, as
    // below, is an error.
    map.refreshAll(status);
    EXPECT_EQ(status.code, 0);
    value = 7;
    map.read(0x00000000, value, status);
    EXPECT_EQ(status.code, -52005);
    EXPECT_EQ(value, 0u);
    Status refresh;
    map.refresh(0x80000000, refresh);
    EXPECT_EQ(refresh.code, -52005);
    uint32_t count = 0;
    int32_t kind = 5;
    uint64_t mask = 0;
    Status small;
    // Room for 0 fields is too little for the one field of this register, which gives -52019; with
    // a count of 1 the same call succeeds.
    map.describe(0x80000000, count, &kind, &mask, small);
    EXPECT_EQ(small.code, -52019);
    count = 1;
    Status fits;
    map.describe(0x80000000, count, &kind, &mask, fits);
    EXPECT_EQ(fits.code, 0);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(mask, 1u);
}

class TriggerSyncTest : public vutest::SyncBlockTest {};

TEST_F(TriggerSyncTest, PolaritiesAreEncodedAndAlwaysWritten) {
    build();
    BasicTriggerSync sync(space(704, 1), bus);
    sync.setPolarities(1, 0);
    sync.setPolarities(1, 0);
    // Both writes appear although the value did not change, so the call does not rely on the dirty
    // flag.
    EXPECT_EQ(seen(704, 1), (std::vector<Seen>{{0, 4, true}, {0, 4, true}}));
    EXPECT_EQ(blocks.triggerSync[1]->control(), 4u);
    sync.setEnabled(true);
    // Enabling adds bit 0 to the polarity value already held: 4 becomes 5.
    EXPECT_EQ(blocks.triggerSync[1]->control(), 5u);
    // The primitive was built on instance 1, so instance 0 must stay untouched.
    EXPECT_EQ(blocks.triggerSync[0]->writes(), 0u);
}

TEST_F(TriggerSyncTest, AnInvalidPolarityWritesNothing) {
    build();
    BasicTriggerSync sync(space(704), bus);
    const Raised raised = raisedBy([&] { sync.setPolarities(2, 0); });
    EXPECT_EQ(raised.code, -52005);
    EXPECT_TRUE(raised.has("\"vusyncidl_debug\":\"Invalid trigger synchronization polarity\""))
        << raised.json;
    // The reported line is part of the expectation, so moving the statement that raises this error
    // means updating the number.
    EXPECT_TRUE(raised.has("\"line\":64")) << raised.json;
    EXPECT_EQ(raisedBy([&] { sync.setPolarities(0, 5); }).code, -52005);
    EXPECT_TRUE(seen(704).empty());
    auto& map = sync.registerMap();
    uint64_t value = 0;
    map.get(0x20000000, value, status);
    // A refused call makes no bus access but can still have changed the shadow: this field now
    // holds 1, and the next write of the register carries it, which is why the block reads 2
    // below.
    EXPECT_EQ(value, 1u);
    sync.setEnabled(false);
    EXPECT_EQ(blocks.triggerSync[0]->control(), 2u);
}

TEST_F(TriggerSyncTest, PolarityFieldsTakeBitZeroOfAValue) {
    build();
    BasicTriggerSync sync(space(704), bus);
    auto& map = sync.registerMap();
    // Starts with all three bits set. The value 2 then clears field 0x20000000, which is bit 1,
    // because bit 0 of the value is 0; the same 2 leaves field 0x00000000 set. The result is
    // binary 101.
    map.set(0x80000000, 0x7, status);
    map.set(0x20000000, 2, status);
    map.set(0x00000000, 2, status);
    uint64_t value = 0;
    map.get(0x80000000, value, status);
    EXPECT_EQ(value, 0x5u);
    uint32_t count = 2;
    int32_t kinds[3] = {};
    uint64_t masks[3] = {};
    // The register has three fields, so a count of 2 is refused and 3 is the smallest that
    // succeeds.
    map.describe(0x80000000, count, kinds, masks, status);
    EXPECT_EQ(status.code, -52019);
    Status fits;
    count = 3;
    map.describe(0x80000000, count, kinds, masks, fits);
    EXPECT_EQ(fits.code, 0);
    EXPECT_EQ(masks[0], 1u);
    EXPECT_EQ(masks[1], 2u);
    EXPECT_EQ(masks[2], 4u);
}

TEST_F(TriggerSyncTest, EachPrimitiveAcceptsOnlyItsOwnSubsystem) {
    struct Case {
        uint16_t type;
        const char* text;
        std::function<void(vuifw::Context&)> make;
    };
    build();
    const Case cases[] = {
        {702, "Basic Lockstep Generator context and UID mismatch",
         [&](vuifw::Context& c) { vusyncidl::BasicLockstepGenerator(c, bus); }},
        {701, "Basic Sync Pulse Generator context and UID mismatch",
         [&](vuifw::Context& c) { BasicSyncPulseGenerator(c, bus); }},
        {702, "Basic Trigger Sync context and UID mismatch",
         [&](vuifw::Context& c) { BasicTriggerSync(c, bus); }},
    };
    // Each primitive is offered the address space of another block and has to refuse it in its
    // constructor, naming itself in the text.
    for (const Case& c : cases) {
        const Raised raised = raisedBy([&] { c.make(space(c.type)); });
        EXPECT_EQ(raised.code, -52003);
        EXPECT_TRUE(raised.has(std::string("\"vusyncidl_debug\":\"") + c.text + "\""))
            << raised.json;
    }
    // Building again replaces the table and the subsystem map, so address spaces must be fetched
    // anew through space() and none kept from before.
    build([](Table& t) { t.setVersions(704, 0, 1, 1); });
    // The type is right this time, so the refusal comes from the changed versions and carries a
    // different code from the mismatch above.
    EXPECT_EQ(raisedBy([&] { BasicTriggerSync(space(704), bus); }).code,
              static_cast<int32_t>(0xBFFA8187));
    EXPECT_EQ(raisedBy([&] { BasicSyncPulseGenerator(space(702), bus); }).code, 0);
}

}  // namespace
