// Datapath control, decimation and fetch channel select on the board model.
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/status/Status.h"
#include "vu3710api/vuDavuvFPGA_cpp/ScopeSubsystemRig.h"
#include "vu3710api/vumrecacq/RaisedEngineError.h"

namespace {

using vumrecacq_test::raisedBy;
using vutest::RegisterAccessRecords;

// These numbers pick a subsystem's registers for writesOf, readsOf, failRegister and baseOf. The
// access records pair an offset from that base with the value, so {1, 1} means value 1 at offset
// 1.
constexpr uint64_t kDatapath = 2004;
constexpr uint64_t kDecimation = 2001;
constexpr uint64_t kFetchSelect = 2003;

// The accessors hand back the subsystem held by resources, so what one call writes is still
// remembered at the next. Tests that need an unwritten subsystem build their own from the same bus
// and context.
class DatapathSubsystemsTest : public vutest::ScopeSubsystemTest {
  protected:
    vuDavuvFPGA::DatapathControlSubsystem& datapath() { return resources->getDatapathControl(); }
    vuDavuvFPGA::FetchChannelSelectSubsystem& fetchSelect() {
        return resources->getFetchChannelSelect();
    }
};

TEST_F(DatapathSubsystemsTest, TheEnabledMaskIsKnownOnlyAfterItWasWritten) {
    const auto raised = raisedBy([&] { datapath().getEnabledChannelMask(); });
    EXPECT_EQ(raised.code, vuerr::kSoftwareFault);
    EXPECT_TRUE(raised.has("vuDavuvFPGA_cpp/DatapathControlSubsystem"));
    EXPECT_TRUE(raised.has("nVUAPALS100_tStatus_kSoftwareFault"));
    datapath().setEnabledChannels(0b01);
    // Dropping the records of the write leaves the list empty, so the check below proves that the
    // mask is answered from memory, without a register read.
    engine().clearRecords();
    EXPECT_EQ(datapath().getEnabledChannelMask(), 1u);
    EXPECT_TRUE(engine().accesses().empty());
}

TEST_F(DatapathSubsystemsTest, EnabledChannelsWriteGroupSizeAndMask) {
    struct Case {
        uint32_t mask;
        uint64_t written;
    };
    // The low byte is the group size, the channel count rounded up to a power of two, and the mask
    // sits above it from bit 8. Mask 0x1F has five channels, so the group is 8 and the word is
    // 0x1F08; an empty mask gives group size 0.
    const Case cases[] = {{0b11, 0x00000302}, {0b111, 0x00000704}, {0, 0x00000000},
                          {0b1, 0x00000101},  {0x1F, 0x00001F08},  {0xFFFF, 0x00FFFF10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // A repeated mask is not written again, so each case starts from a subsystem that has
        // written nothing. That is why even mask 0 produces a write here.
        auto fresh = std::make_unique<vuDavuvFPGA::DatapathControlSubsystem>(
            bus, datapath().context());
        engine().clearRecords();
        fresh->setEnabledChannels(c.mask);
        EXPECT_EQ(writesOf(kDatapath), (RegisterAccessRecords{{0, c.written}}));
        fresh->setEnabledChannels(c.mask);
        EXPECT_EQ(writesOf(kDatapath).size(), 1u);
        EXPECT_EQ(fresh->getEnabledChannelMask(), c.mask);
    }
}

TEST_F(DatapathSubsystemsTest, AMaskAboveSixteenChannelsIsRefusedWithoutTraffic) {
    EXPECT_EQ(raisedBy([&] { datapath().setEnabledChannels(0x10000); }).code,
              vuerr::kSoftwareFault);
    EXPECT_TRUE(engine().accesses().empty());
}

TEST_F(DatapathSubsystemsTest, EveryStrobeIsWrittenAndReadsZeroAfterwards) {
    using Map = DatapathControlSubsystem_regmap::tDatapathControlSubsystem;
    datapath().pulseControlStrobe();
    datapath().pulseControlStrobe();
    // Two equal records show that a strobe is exempt from the skipping of repeated values: the map
    // holds 0 again after each pulse, so the next 1 counts as a change.
    EXPECT_EQ(writesOf(kDatapath), (RegisterAccessRecords{{1, 1}, {1, 1}}));
    EXPECT_EQ(datapath().map().get(Map::kControl_Strobe), 0u);
}

TEST_F(DatapathSubsystemsTest, AFailedStrobeIsWrittenAgainByTheNextPulse) {
    failRegister(kDatapath, 1, -52007);
    EXPECT_EQ(raisedBy([&] { datapath().pulseControlStrobe(); }).code, -52007);
    engine().clearAddressFaults();
    datapath().pulseControlStrobe();
    // Only the second pulse appears, as the failed write leaves no record. The failure must not
    // leave the strobe marked as written, or this pulse would be lost.
    EXPECT_EQ(writesOf(kDatapath), (RegisterAccessRecords{{1, 1}}));
}

TEST_F(DatapathSubsystemsTest, TheStatusWordIsReadWhole) {
    // Bits 63, 32 and 1 are set, so a read that dropped or swapped either 32-bit half would show.
    window().setStatusBits(baseOf(kDatapath) + 3, ~uint64_t{0}, 0x8000000100000002ull);
    EXPECT_EQ(datapath().readStatus(), 0x8000000100000002ull);
    EXPECT_EQ(readsOf(kDatapath), (RegisterAccessRecords{{3, 0x8000000100000002ull}}));
    window().clearStatusBits(baseOf(kDatapath) + 3);
}

TEST_F(DatapathSubsystemsTest, DecimationKeepsSixteenBitsAndSkipsRepeats) {
    auto& decimation = resources->getDecimation();
    decimation.setDecimationFactor(0x12345);
    decimation.setDecimationFactor(0x12345);
    // 0x12345 is cut to 0x2345 before it is compared with the last value, so this call counts as a
    // repeat and only the factor 4 adds a second write.
    decimation.setDecimationFactor(0x2345);
    decimation.setDecimationFactor(4);
    EXPECT_EQ(writesOf(kDecimation), (RegisterAccessRecords{{0, 0x2345}, {0, 4}}));
}

TEST_F(DatapathSubsystemsTest, FetchSelectionsOfTwoSlots) {
    struct Case {
        uint32_t enabled, fetch;
        uint64_t written;
    };
    // From the top, the word holds the slot mask (16 bits), the number of selected slots and the
    // number of fetched channels (a byte each). With 0b10/0b10 the lone enabled channel fills both
    // slots: mask 3, two slots, one channel, 0x00030201. In the last case the fetched channel is
    // not enabled, so no slot matches, yet the word is still written with a channel count of 1.
    const Case cases[] = {{0b11, 0b01, 0x00010101}, {0b11, 0b10, 0x00020101},
                          {0b11, 0b11, 0x00030202}, {0b10, 0b10, 0x00030201},
                          {0b01, 0b01, 0x00030201}, {0b10, 0b01, 0x00000001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << "/" << c.fetch);
        vuDavuvFPGA::FetchChannelSelectSubsystem fresh(bus, fetchSelect().context());
        engine().clearRecords();
        EXPECT_TRUE(fresh.selectChannels(2, c.enabled, c.fetch));
        EXPECT_EQ(writesOf(kFetchSelect), (RegisterAccessRecords{{0, c.written}}));
        EXPECT_FALSE(fresh.selectChannels(2, c.enabled, c.fetch));
        EXPECT_EQ(writesOf(kFetchSelect).size(), 1u);
    }
}

TEST_F(DatapathSubsystemsTest, BadFetchSelectionsWriteNothing) {
    struct Case {
        uint32_t slots, enabled, fetch;
    };
    // One slot for a group of two, no enabled channel, masks above 16 bits,
    // a slot count whose low byte is 0.
    const Case cases[] = {{1, 0b11, 0b01}, {2, 0, 0b01},        {2, 0x10001, 1},
                          {2, 1, 0x10000}, {0x100, 0b11, 0b01}, {0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slots << "/" << c.enabled << "/" << c.fetch);
        const auto raised = raisedBy([&] { fetchSelect().selectChannels(c.slots, c.enabled, c.fetch); });
        EXPECT_EQ(raised.code, vuerr::kSoftwareFault);
        EXPECT_TRUE(raised.has("vuDavuvFPGA_cpp/FetchChannelSelectSettings"));
    }
    // Seventeen slots exceed the 16-bit slot mask and end in a standard exception instead of the
    // software fault of the cases above.
    EXPECT_THROW(fetchSelect().selectChannels(17, 0b11, 0b01), std::out_of_range);
    EXPECT_TRUE(engine().accesses().empty());
}

TEST_F(DatapathSubsystemsTest, SixteenSlotsFillEveryGroup) {
    const vuDavuvFPGA::FetchChannelSelectSettings settings(16, 0b101, 0b100);
    // Group of 2: channel 0 in even slots, channel 2 in odd slots.
    EXPECT_EQ(settings.slotSelectMask, 0xAAAA);
    // Sixteen slots hold eight groups of two, and the one fetched channel takes one slot in each.
    EXPECT_EQ(settings.selectedSlotCount, 8);
    EXPECT_EQ(settings.fetchedChannelCount, 1);
}

}  // namespace
