/*
 * Tests a group of six attributes whose values are computed from the hardware when they are read.
 * FakeHardware answers the queries from plain fields, so a test sets a field and reads the
 * attribute through the registry to see the effect. The group adds its entries to the registry on
 * construction and takes them out on destruction, and a construction that fails halfway must leave
 * none behind.
 */
#include "vusdo/session/HardwareInfoAttributes.h"

#include <gtest/gtest.h>

#include <boost/numeric/conversion/converter_policies.hpp>
#include <optional>

#include "vu3710api/atat/ErrorJson.h"
#include "vu3710api/vusdo/hardware/RecordingHardware.h"

namespace {

class FakeHardware : public hardware_test::RecordingHardware {
  public:
    bool hasPendingChanges() override { return pending; }
    double readTemperature() override { return temperature; }
    uint64_t getHardwareTraits() override { return memory; }
    uint64_t readDatapathStatus() override { return datapath; }
    bool isPllLocked() override { return locked; }
    std::string getDeviceInformation() override { return information; }

    bool pending = true;
    double temperature = 25.0;
    uint64_t memory = 0x60000000;
    uint64_t datapath = 7;
    bool locked = true;
    std::string information = "Not Available";
};

class HardwareInfoAttributesTest : public ::testing::Test {
  protected:
    // Outlives a group made in a test body, which needs the registry when it removes its entries.
    atat::AttributeRegistry registry{static_cast<int32_t>(0xBFFA000C),
                                     static_cast<int32_t>(0xBFFA0014),
                                     static_cast<int32_t>(0xBFFA4001)};
    FakeHardware hardware;
};

TEST_F(HardwareInfoAttributesTest, RegistersSixComputedAttributes) {
    std::optional<vusdo::HardwareInfoAttributes> group;
    group.emplace(registry, &hardware);
    EXPECT_EQ(registry.size(), 6u);
    EXPECT_EQ(registry.getPublicAPIAttribute<double>(1150086, nullptr).getValue(), 25.0);
    EXPECT_EQ(registry.getPublicAPIAttribute<long>(1150069, nullptr).getValue(), 0x60000000L);
    EXPECT_EQ(registry.getPublicAPIAttribute<long>(1150511, nullptr).getValue(), 7L);
    EXPECT_TRUE(registry.getPublicAPIAttribute<bool>(1151303, nullptr).getValue());
    EXPECT_EQ(registry.getPublicAPIAttribute<std::string>(1050510, nullptr).getValue(),
              "Not Available");
    EXPECT_TRUE(registry.getPublicAPIAttribute<bool>(1100146, nullptr).getValue());
    EXPECT_TRUE(registry.find(1150086, nullptr).isDirty());

    // Nothing tells the group about these changes; the new values show up because each read asks
    // the hardware again.
    hardware.temperature = 31.5;
    hardware.pending = false;
    EXPECT_EQ(registry.getPublicAPIAttribute<double>(1150086, nullptr).getValue(), 31.5);
    EXPECT_FALSE(registry.getPublicAPIAttribute<bool>(1100146, nullptr).getValue());

    // A computed attribute cannot be set: the write ends in an error status.
    auto error = atat_test::captureError(
        [&] { registry.getPublicAPIAttribute<bool>(1151303, nullptr).setValue(false); });
    EXPECT_EQ(static_cast<uint32_t>(error.code), 0xBFFA000Du);

    group.reset();
    EXPECT_EQ(registry.size(), 0u);
}

TEST_F(HardwareInfoAttributesTest, MemorySizeAboveTheSignedRangeFailsTheRead) {
    vusdo::HardwareInfoAttributes group(registry, &hardware);
    // 2^63 is one more than a 64-bit signed long can hold, so the checked conversion throws
    // instead of giving a negative size.
    hardware.memory = 0x8000000000000000ull;
    // The datapath word is converted without a range check: all 64 bits set read back as -1.
    hardware.datapath = 0xFFFFFFFFFFFFFFFFull;
    EXPECT_THROW(registry.getPublicAPIAttribute<long>(1150069, nullptr).getValue(),
                 boost::numeric::positive_overflow);
    EXPECT_EQ(registry.getPublicAPIAttribute<long>(1150511, nullptr).getValue(), -1L);
}

TEST_F(HardwareInfoAttributesTest, PartialConstructionLeavesNoEntries) {
    // Occupies one of the six ids in advance, so that the group's constructor fails on a
    // duplicate.
    atat::Attribute<bool> taken(1151303, nullptr, false, false);
    registry.add(taken);
    auto error =
        atat_test::captureError([&] { vusdo::HardwareInfoAttributes(registry, &hardware); });
    EXPECT_EQ(static_cast<uint32_t>(error.code), 0xBFFA4001u);
    // Only the entry added beforehand is left. No destructor runs for an object whose constructor
    // throws, so the group's earlier entries have to be removed by its already built parts or by
    // the constructor itself.
    EXPECT_EQ(registry.size(), 1u);
    EXPECT_EQ(&registry.find(1151303, nullptr), &taken);
}

}  // namespace
