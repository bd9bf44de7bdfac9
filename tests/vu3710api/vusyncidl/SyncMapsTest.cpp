// The rules the four synchronisation maps share, run over each of them on the
// board model: markAllDirty and resetToDefaults, refused ids and keys, and
// nothing done through a status that already holds an error.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "clatterTDC/ClatterTDC.h"
#include "vu3710api/codegen/MapTestSupport.h"
#include "vu3710api/vuUmbraCalData/CanonicalCalRecords.h"
#include "vu3710api/vusyncidl/SyncTestRig.h"
#include "vuUmbraCalData/UmbraCalData.h"
#include "vusyncidl/BasicLockstepGenerator.h"
#include "vusyncidl/BasicSyncPulseGenerator.h"
#include "vusyncidl/BasicTriggerSync.h"

namespace {

using Status = nVUAPALS100::tStatus;

// One map: its block and the offsets its sweeps reach, in order.
struct MapCase {
    // Used as the trace label only; each loop runs four maps in one test, so a failure needs it to
    // say which map was at fault.
    const char* name;
    uint16_t type;
    // Offsets are compared in order and with duplicates, so this list fixes both the order of the
    // sweep and one write per register.
    std::vector<uint64_t> writable;
    std::vector<uint64_t> readable;
    uint32_t writableField;  // an id setField changes
};

// The lists are written by hand: a register added to or removed from a map has to be changed here
// too. The sync pulse generator has an empty readable list, which means that refreshing it must
// cause no reads at all.
const std::vector<MapCase>& mapCases() {
    static const std::vector<MapCase> cases{
        {"Lockstep generator", 701, {0, 1, 2, 3, 4}, {0, 2, 3, 5}, 0x00000002},
        {"sync pulse generator", 702, {0}, {}, 0x00000000},
        {"time-to-digital converter",
         703,
         {1, 2, 3, 4, 5, 7, 8, 9},
         {0, 1, 2, 3, 6, 9},
         0x00000002},
        {"trigger sync", 704, {0}, {0}, 0x00000000},
    };
    return cases;
}

// Puts all four primitives on one bus, each in its own address space. The inherited status is
// shared by the cases of a loop, so an error left by one map would also stop the operations on the
// maps after it.
class SyncMapsTest : public vutest::SyncBlockTest {
  protected:
    // build() has to come first, because space() looks the blocks up in the subsystem map that
    // build() creates.
    void SetUp() override {
        build();
        lockstep = std::make_unique<vusyncidl::BasicLockstepGenerator>(space(701), bus);
        pulse = std::make_unique<vusyncidl::BasicSyncPulseGenerator>(space(702), bus);
        tdc = std::make_unique<vuclattertdc::ClatterTDC>(calibration, space(703), bus, 250e6);
        triggerSync = std::make_unique<vusyncidl::BasicTriggerSync>(space(704), bus);
    }
    arm::RegisterMap& mapOf(uint16_t type) {
        switch (type) {
            case 701:
                return lockstep->registerMap();
            case 702:
                return pulse->registerMap();
            case 703:
                return tdc->registerMap();
            // Each type without a label of its own ends here, so a fifth entry in mapCases() needs
            // a new label or it would silently test the trigger sync.
            default:
                return triggerSync->registerMap();
        }
    }
    // Offsets of the writes (or reads) of block type since the records were cleared.
    std::vector<uint64_t> offsets(uint16_t type, bool writes) {
        std::vector<uint64_t> result;
        for (const Seen& s : seen(type)) {
            // Keeps bus order and repeated offsets, so a register written twice shows up as a
            // mismatch.
            if (s.isWrite == writes) result.push_back(s.offset);
        }
        return result;
    }

    // Declared before the primitives, so it is constructed before the converter that takes it and
    // destroyed after it.
    const vuUmbraCalData::UmbraCalData calibration{vutest::cal::canonicalFactoryBlob()};
    std::unique_ptr<vusyncidl::BasicLockstepGenerator> lockstep;
    std::unique_ptr<vusyncidl::BasicSyncPulseGenerator> pulse;
    std::unique_ptr<vuclattertdc::ClatterTDC> tdc;
    std::unique_ptr<vusyncidl::BasicTriggerSync> triggerSync;
};

TEST_F(SyncMapsTest, MarkAllDirtyMakesTheNextSweepWriteEveryRegisterAgain) {
    for (const MapCase& c : mapCases()) {
        SCOPED_TRACE(c.name);
        arm::RegisterMap& map = mapOf(c.type);
        // The first sweep writes the fresh, dirty registers and leaves them clean; the second
        // finds nothing to write. The offsets of both sweeps together must therefore equal one
        // pass over the list.
        map.writeAll(false, status);
        map.writeAll(false, status);
        EXPECT_EQ(offsets(c.type, true), c.writable);
        engine().clearRecords();
        map.markAllDirty();
        for (size_t i = 0; i < map.registerCount(); ++i) EXPECT_TRUE(map.record(i).dirty);
        map.writeAll(false, status);
        EXPECT_EQ(offsets(c.type, true), c.writable);
        map.refreshAll(status);
        EXPECT_EQ(offsets(c.type, false), c.readable);
        EXPECT_EQ(status.code, 0);
    }
}

TEST_F(SyncMapsTest, ResetToDefaultsGivesZeroDirtyShadowsInTheWindow) {
    for (const MapCase& c : mapCases()) {
        SCOPED_TRACE(c.name);
        arm::RegisterMap& map = mapOf(c.type);
        // Takes the registers out of their initial state: one field is set and the sweep leaves
        // the shadows clean, so the reset has both values and dirty flags to bring back.
        map.setAndWrite(c.writableField, 1, false, status);
        map.writeAll(false, status);
        ASSERT_EQ(status.code, 0);
        engine().clearRecords();
        map.reset();
        for (size_t i = 0; i < map.registerCount(); ++i) {
            EXPECT_EQ(map.record(i).value, 0u);
            EXPECT_TRUE(map.record(i).dirty);
            EXPECT_EQ(map.record(i).address, map.descriptor().registers[i].address);
            EXPECT_TRUE(map.record(i).reachable);
        }
        // The reset touches the shadows only; the block itself sees no access.
        EXPECT_TRUE(seen(c.type).empty());
        // A window from map address 1, two long, placed at address 8.
        map.setWindow(8, 1, 2);
        map.reset();
        for (size_t i = 0; i < map.registerCount(); ++i) {
            const uint32_t address = map.descriptor().registers[i].address;
            // Each register gets a shifted address, even one outside the window. Map address 2
            // moves to 9 and is reachable, while map address 0 moves to 7 and is not.
            EXPECT_EQ(map.record(i).address, 8 + address - 1);
            EXPECT_EQ(map.record(i).reachable, address == 1 || address == 2);
        }
        map.setWindow(0, 0, 0xFFFFFFFFu);
        map.reset();
    }
}

TEST_F(SyncMapsTest, UnknownIdsAndKeysAreRefusedWithoutAccess) {
    for (const MapCase& c : mapCases()) {
        SCOPED_TRACE(c.name);
        arm::RegisterMap& map = mapOf(c.type);
        constexpr uint32_t kUnknown = 0x00000077;
        // Each call gets a fresh status, since one that already holds an error would stop the next
        // call before it looked at the id. The expected line is taken from the status itself, so
        // the check does not depend on where the error was raised.
        const auto expectRefused = [&](auto call) {
            Status local;
            call(local);
            vutest::expectMapError(local, map, -52005, local.line);
        };
        // Starts at 7 so that the 0 afterwards proves a refused get clears its output instead of
        // leaving it alone.
        uint64_t value = 7;
        expectRefused([&](Status& s) { map.get(kUnknown, value, s); });
        EXPECT_EQ(value, 0u);
        expectRefused([&](Status& s) { map.set(kUnknown, 1, s); });
        value = 7;
        expectRefused([&](Status& s) { map.read(kUnknown, value, s); });
        EXPECT_EQ(value, 0u);
        expectRefused([&](Status& s) { map.setAndWrite(kUnknown, 1, true, s); });
        expectRefused([&](Status& s) { map.write(kUnknown, true, s); });
        expectRefused([&](Status& s) { map.refresh(kUnknown, s); });
        uint32_t count = 4;
        Status describe;
        // An unknown key has its own code, -52002 where the unknown ids above give -52005, and it
        // sets the count from 4 to 0.
        map.describe(kUnknown, count, nullptr, nullptr, describe);
        vutest::expectMapError(describe, map, -52002, describe.line);
        EXPECT_EQ(count, 0u);
        EXPECT_TRUE(seen(c.type).empty());
    }
}

TEST_F(SyncMapsTest, AStatusHoldingAnErrorStopsEveryOperation) {
    for (const MapCase& c : mapCases()) {
        SCOPED_TRACE(c.name);
        arm::RegisterMap& map = mapOf(c.type);
        Status failed;
        // The line number 3 is a marker: if an operation recorded its own error over this one, the
        // code or the line would change.
        failed.setCode(-52007, "earlier", "earlier.cpp", 3);
        uint64_t value = 0;
        uint32_t count = 4;
        vutest::callEveryOperation(map, c.writableField, value, count, failed);
        EXPECT_EQ(failed.code, -52007);
        EXPECT_EQ(failed.line, 3u);
        EXPECT_TRUE(seen(c.type).empty());
        // Also rules out a silent change of the shadow, which would reach the block with a later
        // sweep.
        for (size_t i = 0; i < map.registerCount(); ++i) EXPECT_EQ(map.record(i).value, 0u);
    }
}

}  // namespace
