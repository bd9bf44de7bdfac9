// The scope expert with the device's own route groups on the route-control
// stand-in: the source nodes that verify writes are the nodes of the source
// routes, so what verify chooses is what commit connects.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "rocout/session/RoCoSession.h"
#include "vu3710api/rocout/RoCoStandIn.h"
#include "vu3710api/vusdo/expert/AuxTerminalMapper.h"
#include "vu3710api/vusdo/expert/ScopeExpertFixture.h"
#include "vusdo/expert/RouteSteps.h"
#include "vusdo/expert/SourceRoutes.h"

namespace {

using namespace expert_test;
using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;
using vusdo::SourceRoutes;

class ExpertRoutesTest : public ScopeExpertTest {
  protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body does not run, but TearDown still does;
        // resetting the null pointers there does nothing.
        if (!standIn.available()) GTEST_SKIP() << "the route-control stand-in is not built";
        session = std::make_unique<rocout::RoCoSession>();
        routeFactory = vusdo::deviceRouteGroupFactory();
        routeSession = session.get();
        mapper = auxMapper;
        expert = makeSuppliedExpert(2);
        // The cast proves that the factory made the concrete group, whose entry() the tests need.
        // The pointer is borrowed from the expert and dangles once the expert is reset.
        sources = dynamic_cast<SourceRoutes*>(expert->sourceRoutes.get());
        ASSERT_NE(sources, nullptr);
    }
    void TearDown() override {
        // The expert's route groups release their routes through the session, so the session must
        // still exist while the expert is destroyed.
        expert.reset();
        session.reset();
    }

    // Reading also empties the log, so a result holds just the calls made since the previous read.
    std::vector<std::string> routeCalls() {
        auto lines = standIn.routeLog();
        standIn.clearLog();
        return lines;
    }

    // Declared first, so it is constructed before the session and destroyed after the session and
    // expert that call into it.
    rocout_test::StandIn standIn;
    std::unique_ptr<rocout::RoCoSession> session;
    std::unique_ptr<TestExpert> expert;
    SourceRoutes* sources = nullptr;
};

TEST_F(ExpertRoutesTest, TheExpertWritesIntoTheSourceRoutesNodes) {
    struct Binding {
        vusdo::RouteSourceNode& expertNode;
        SourceRoutes::Entry entry;
    };
    const Binding bindings[] = {
        {expert->routeSources.referenceTrigger, SourceRoutes::kImportedReferenceTrigger},
        {expert->routeSources.startTrigger, SourceRoutes::kImportedStartTrigger},
        {expert->routeSources.advanceTrigger, SourceRoutes::kImportedAdvanceTrigger},
        {expert->routeSources.armTrigger, SourceRoutes::kImportedArmTrigger},
        {expert->routeSources.syncPulse, SourceRoutes::kImportedSyncPulse},
    };
    for (const Binding& binding : bindings) {
        vusdo::SourceRoute& route = sources->entry(binding.entry);
        // Comparing addresses shows that both names refer to one node, not to two nodes kept equal
        // by copying.
        EXPECT_EQ(&binding.expertNode, &route.getNode()) << route.getName();
        // Written on one side, read on the other.
        writeNode(binding.expertNode, std::string("VAL_PFI_0"));
        EXPECT_EQ(route.getSourceText(), "VAL_PFI_0") << route.getName();
        writeNode(route.getNode(), std::string(""));
        EXPECT_EQ(read(binding.expertNode), "") << route.getName();
    }
}

TEST_F(ExpertRoutesTest, VerifyChoosesTheSourcesCommitConnects) {
    setDesired(attributes->startTriggerSource.acqArmSource, std::string("VAL_PFI_1"));
    setDesired(attributes->trigger.triggerType, vusdo::TriggerType::Digital);
    setDesired(attributes->trigger.triggerSource, std::string("VAL_PFI_0"));
    setDesired(attributes->clocking.clockSyncPulseSource, std::string("VAL_LBUS_3"));
    expert->verify();
    // The nodes hold the attribute's spelling. Mapping to a device terminal comes later, when
    // commit turns VAL_PFI_1 into AUX0/PFI1.
    EXPECT_EQ(sources->entry(SourceRoutes::kImportedStartTrigger).getSourceText(), "VAL_PFI_1");
    EXPECT_EQ(sources->entry(SourceRoutes::kImportedReferenceTrigger).getSourceText(),
              "VAL_PFI_0");
    // No advance trigger was set, so its source is empty, and the commit below must not mention
    // that terminal.
    EXPECT_EQ(sources->entry(SourceRoutes::kImportedAdvanceTrigger).getSourceText(), "");
    EXPECT_EQ(sources->entry(SourceRoutes::kImportedSyncPulse).getSourceText(),
              "VAL_LBUS_3");
    // Drops whatever was logged so far, so the next read shows the commit alone.
    routeCalls();

    expert->commit();
    const auto calls = routeCalls();
    // The results 1 and 2 are route numbers: the reference trigger is connected before the start
    // trigger, although its attribute was set later. The order comes from the group, not from the
    // setting.
    EXPECT_THAT(calls, Contains("calculateRoute(s1, /PXI1Slot2/PFI0, "
                                "/PXI1Slot2/ImportedReferenceTrigger, a1) = 1"));
    EXPECT_THAT(calls, Contains("calculateRoute(s1, /PXI1Slot2/AUX0/PFI1, "
                                "/PXI1Slot2/ImportedStartTrigger, a2) = 2"));
    EXPECT_THAT(calls, Contains(::testing::HasSubstr("/PXI1Slot2/ImportedSyncPulse")));
    EXPECT_THAT(calls, Not(Contains(::testing::HasSubstr("ImportedAdvanceTrigger"))));

    // A software start trigger takes no external source: the route goes.
    setDesired(attributes->startTriggerSource.acqArmSource, std::string("VAL_SW_TRIG_FUNC"));
    expert->verify();
    EXPECT_EQ(sources->entry(SourceRoutes::kImportedStartTrigger).getSourceText(), "");
    expert->commit();
    EXPECT_THAT(routeCalls(),
                Contains("resetTerminal(s1, /PXI1Slot2/ImportedStartTrigger, default)"));
}

// A setting that reaches no route: the commit it causes makes no
// route-control call; a later change of a route's source still reconnects.
TEST_F(ExpertRoutesTest, ACommitWithoutRouteChangesLeavesTheRoutesAlone) {
    // Makes one real route first, so that the quiet commits below have something they could
    // wrongly touch.
    setDesired(attributes->trigger.triggerType, vusdo::TriggerType::Digital);
    setDesired(attributes->trigger.triggerSource, std::string("VAL_PFI_0"));
    expert->verify();
    expert->commit();
    routeCalls();

    // Two different values, so the second pass also changes the setting and verify and commit have
    // a reason to run.
    for (double holdoff : {1.0e-6, 2.0e-6}) {
        setDesired(attributes->trigger.triggerHoldoff, holdoff);
        expert->verify();
        expert->commit();
        EXPECT_THAT(routeCalls(), IsEmpty()) << holdoff;
    }

    setDesired(attributes->trigger.triggerSource, std::string("VAL_PFI_2"));
    expert->verify();
    expert->commit();
    // The new route has number 2, directly after the first commit's route 1: the holdoff commits
    // calculated nothing in between.
    EXPECT_THAT(routeCalls(), Contains("calculateRoute(s1, /PXI1Slot2/AUX0/PFI2, "
                                       "/PXI1Slot2/ImportedReferenceTrigger, a2) = 2"));
}

}  // namespace
