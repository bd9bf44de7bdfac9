/*
 * Checks the thin layer that turns register offsets into bus requests. The rig joins a
 * RegisterAccess, an address space at a known base and target, and a bus that records each request
 * and serves reads from a table, so tests compare what was sent or returned with what the caller
 * passed.
 */
#include "vuifw/RegisterAccess.h"

#include <gtest/gtest.h>

#include "vu3710api/codegen/RecordingBus.h"

namespace {

// Base and target are nonzero, so a request that leaves either out cannot pass.
constexpr uint64_t kBase = 0x40000;
constexpr uint8_t kTarget = 9;

class RegisterAccessTest : public testing::Test {
  protected:
    vutest::AddressSpaceRig rig{kBase, kTarget};
    nVUAPALS100::tStatus status;
};

// Bits beyond the register's width are cut off without an error: write16 of 0x12345 sends 0x2345.
// The unsized write passes all 64 bits.
TEST_F(RegisterAccessTest, SizedWritesMaskTheValue) {
    struct Case {
        void (vuifw::RegisterAccess::*write)(uint32_t, uint32_t, nVUAPALS100::tStatus&) const;
        uint32_t value;
        uint64_t sent;
    };
    const Case cases[] = {
        {&vuifw::RegisterAccess::write8, 0x1FF, 0xFF},
        {&vuifw::RegisterAccess::write16, 0x12345, 0x2345},
        {&vuifw::RegisterAccess::write32, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        rig.bus.requests.clear();
        (rig.access.*c.write)(0x10, c.value, status);
        ASSERT_EQ(rig.bus.requests.size(), 1u);
        EXPECT_EQ(rig.bus.requests[0].value, c.sent);
    }
    rig.access.write(0x10, 0x123456789ABCDEF0, status);
    EXPECT_EQ(rig.bus.requests.back().value, 0x123456789ABCDEF0u);
    EXPECT_EQ(status.code, 0);
}

// The base is added to each offset, so 0x20 goes out as 0x40020. The caller gives no time-out;
// 1000 ms is filled in.
TEST_F(RegisterAccessTest, RequestsCarryTargetBasePlusAddressAcknowledgementAndTimeout) {
    rig.access.write32(0x20, 7, status);
    rig.access.read(0x24, status);
    ASSERT_EQ(rig.bus.requests.size(), 2u);
    for (const auto& request : rig.bus.requests) {
        EXPECT_EQ(request.target, kTarget);
        EXPECT_EQ(request.timeoutMs, 1000);
    }
    EXPECT_EQ(rig.bus.requests[0].address, kBase + 0x20);
    EXPECT_TRUE(rig.bus.requests[0].acknowledged);
    EXPECT_EQ(rig.bus.requests[1].address, kBase + 0x24);

    // The last constructor argument sets acknowledgement for the writes of the whole object, not
    // for one call.
    vuifw::RegisterAccess unacknowledged{&rig.bus, &rig.space, false};
    unacknowledged.write(0x28, 1, status);
    EXPECT_FALSE(rig.bus.requests.back().acknowledged);
}

// Unlike the writes, sized reads do not mask: read8 returns 0x1234, not 0x34. Callers that need
// only the low bits must cut them out themselves.
TEST_F(RegisterAccessTest, SizedReadsReturnTheFullBusValue) {
    rig.bus.registers[kBase + 4] = 0x1234;
    EXPECT_EQ(rig.access.read8(4, status), 0x1234u);
    EXPECT_EQ(rig.access.read16(4, status), 0x1234u);
    EXPECT_EQ(rig.access.read32(4, status), 0x1234u);
    EXPECT_EQ(rig.access.read(4, status), 0x1234u);
}

TEST_F(RegisterAccessTest, AStatusInErrorGivesZeroAndNoTraffic) {
    // The register holds a nonzero value, so the 0 below can only come from the skipped read.
    rig.bus.registers[kBase + 4] = 0x1234;
    status.setCode(-52006, "test", "file", 1);
    EXPECT_EQ(rig.access.read32(4, status), 0u);
    rig.access.write32(4, 1, status);
    EXPECT_TRUE(rig.bus.requests.empty());
    EXPECT_EQ(status.code, -52006);
}

TEST_F(RegisterAccessTest, BusErrorsReachTheStatusUnchanged) {
    rig.bus.failAt(kBase + 8, -52007);
    rig.access.write32(8, 1, status);
    EXPECT_EQ(status.code, -52007);
    // The file still names the bus, so the access layer adds no location of its own over the first
    // error.
    EXPECT_STREQ(status.file, "RecordingBus");
}

}  // namespace
