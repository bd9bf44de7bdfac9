/*
 * Builds the scope's FPGA resources from a discovery table and checks which of the six subsystems,
 * types 2001 to 2006, they report as present. The build helper edits the table, discovers it over
 * the register bus, finds the board context of type 2000 and constructs the resources from it. A
 * subsystem that is left out or too new is merely absent and fails only when its getter is called,
 * while a contradictory version makes construction itself throw.
 */
#include "vu3710API/hardware/UmbraDavuvDefaultFpgaResources.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/status/Status.h"
#include "testing/RaisedStatus.h"
#include "vu3710api/vuifw/FpgaTestRig.h"
#include "vuifw/SubsystemMap.h"

namespace {

using vu3710API::UmbraDavuvDefaultFpgaResources;
using vufpgamodel::DiscoveryTable;

// Renders every entry of a raised status as empty text, for tests that look at the code, constant,
// component or file instead.
std::string noEntry(const rapidjson::Value&) {
    return {};
}

class UmbraDavuvDefaultFpgaResourcesTest : public vutest::FpgaBusTest {
  protected:
    // The board with the six scope subsystems, the one of type `skipped`
    // left out and the one of type `changed` given the versions.
    std::unique_ptr<UmbraDavuvDefaultFpgaResources> build(uint64_t skipped = 0,
                                                          uint64_t changed = 0,
                                                          uint64_t version = 0,
                                                          uint64_t oldest = 0) {
        DiscoveryTable table = DiscoveryTable::board();
        // The defaults of 0 match no type in this range, so build() with no arguments adds all six
        // subsystems unversioned.
        for (uint64_t type = 2001; type <= 2006; ++type) {
            if (type == skipped) continue;
            if (type == changed) {
                table.addBoardChild(type, 0, type * 0x100, version, oldest);
            } else {
                table.addBoardChild(type, 0, type * 0x100);
            }
        }
        // The table has to be in place before the SubsystemMap is constructed, as the map takes
        // its contexts from it.
        engine().discovery().setTable(table);
        map = std::make_unique<vuifw::SubsystemMap>(bus, status);
        EXPECT_EQ(status.code, 0);
        vuifw::Context* boardContext = map->getContext(0, status)->findSubsystem(2000, 0, status);
        return std::make_unique<UmbraDavuvDefaultFpgaResources>(session, bus, *boardContext);
    }

    // Held by the fixture because build() passes the resources a context obtained from this map,
    // which must outlive them. A second build() in one test replaces the map, so resources from
    // the first must not be used after it.
    std::unique_ptr<vuifw::SubsystemMap> map;
};

TEST_F(UmbraDavuvDefaultFpgaResourcesTest, AllSixSubsystemsOfTheBoard) {
    auto resources = build();
    EXPECT_TRUE(resources->hasDatapathControl() && resources->hasDecimation() &&
                resources->hasFetchChannelSelect() && resources->hasFilters() &&
                resources->hasTrigger() && resources->hasProbeCompensation());
    // The low 16 bits of the identity hold the subsystem type, which proves that each getter
    // returns its own subsystem and not just a present one.
    EXPECT_EQ(resources->getTrigger().context().getIdentity() & 0xFFFF, 2002u);
    EXPECT_EQ(resources->getDatapathControl().context().getIdentity() & 0xFFFF, 2004u);
}

// No table is set here, so this covers the table the model starts with and not the one build()
// assembles.
TEST_F(UmbraDavuvDefaultFpgaResourcesTest, TheModelsDefaultBoardCarriesTheSixSubsystems) {
    vuifw::SubsystemMap served(bus, status);
    vuifw::Context* boardContext = served.getContext(0, status)->findSubsystem(2000, 0, status);
    ASSERT_EQ(status.code, 0);
    UmbraDavuvDefaultFpgaResources resources(session, bus, *boardContext);
    EXPECT_TRUE(resources.hasDatapathControl() && resources.hasDecimation() &&
                resources.hasFetchChannelSelect() && resources.hasFilters() &&
                resources.hasTrigger() && resources.hasProbeCompensation());
}

TEST_F(UmbraDavuvDefaultFpgaResourcesTest, AMissingSubsystemFailsAtItsGetterOnly) {
    auto resources = build(2003);
    EXPECT_FALSE(resources->hasFetchChannelSelect());
    const auto raised =
        vutest::captureRaisedStatus([&] { resources->getFetchChannelSelect(); }, noEntry);
    EXPECT_EQ(raised.code, vuerr::kResourceNotFound);
    EXPECT_EQ(raised.errorConstant, "nVUAPALS100_tStatus_kResourceNotFound");
    EXPECT_EQ(raised.component, "vu3710api");
    EXPECT_NE(raised.file.find("UmbraDavuvDefaultFpgaResources"), std::string::npos);
    EXPECT_NO_THROW(resources->getDatapathControl());
    EXPECT_NO_THROW(resources->getDecimation());
    EXPECT_NO_THROW(resources->getFilters());
    EXPECT_NO_THROW(resources->getTrigger());
    EXPECT_NO_THROW(resources->getProbeCompensation());
}

TEST_F(UmbraDavuvDefaultFpgaResourcesTest, AVersionTheMapDoesNotFitLeavesTheSubsystemAbsent) {
    auto resources = build(0, 2005, 1, 1);  // needs a map of version 1 or later
    EXPECT_FALSE(resources->hasFilters());
    EXPECT_TRUE(resources->hasTrigger());
}

TEST_F(UmbraDavuvDefaultFpgaResourcesTest, AnInconsistentSubsystemVersionIsThrown) {
    // Version 1 with an oldest compatible version of 2 contradicts itself, unlike the 1 and 1 of
    // the previous test, so it is raised as a software fault instead of leaving the subsystem
    // absent.
    const auto raised = vutest::captureRaisedStatus([&] { build(0, 2002, 1, 2); }, noEntry);
    EXPECT_EQ(raised.code, vuerr::kSoftwareFault);
}

}  // namespace
