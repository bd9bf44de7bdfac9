// The scope expert's destination and source route groups over the
// route-control session with the stand-in library: terminal resolution at
// verify, the commit and invalidation route steps, and teardown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/function.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "rocout/session/RoCoSession.h"
#include "vu3710api/rocout/RoCoStandIn.h"
#include "vu3710api/vusdo/expert/AuxTerminalMapper.h"
#include "vu3710api/vusdo/session/SessionPolicyFixture.h"
#include "vusdo/expert/DestinationRoutes.h"
#include "vusdo/expert/RouteSteps.h"
#include "vusdo/expert/SourceRoutes.h"
#include "vusdo/session/DeviceAttributeGroups.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using vusdo::SourceRoutes;

using expert_test::auxMapper;

class RouteGroupsTest : public rocout_test::WithStandIn,
                        protected session_test::SessionPolicyFixture {
  protected:
    void SetUp() override {
        WithStandIn::SetUp();
        // A skip inside the base SetUp returns from that function alone, so it has to be checked
        // here before a session is created.
        if (IsSkipped()) return;
        session = std::make_unique<rocout::RoCoSession>();
        exported = std::make_unique<vusdo::ExportedTerminalAttributes>(registry, policies);
        sources = std::make_unique<SourceRoutes>(*session, "Dev1", auxMapper);
        // The destination group attaches its resolvers to verifyRoot and reads the exported
        // attributes, so both must exist before it.
        destinations = std::make_unique<vusdo::DestinationRoutes>(*exported, verifyRoot, *session,
                                                                  "Dev1", auxMapper);
    }
    void TearDown() override {
        // Runs against the order of construction: the groups release their routes through the
        // session and read the attributes, so these two go last.
        destinations.reset();
        sources.reset();
        exported.reset();
        session.reset();
    }

    void setOutput(int32_t identifier, const std::string& terminals) {
        // Sets the attribute and nothing more. The route sees the new terminals when verifyRoot is
        // next resolved.
        registry.getPublicAPIAttribute<std::string>(identifier, nullptr).setValue(terminals);
    }
    void setSource(SourceRoutes::Entry entry, const std::string& source) {
        // Takes the place of the expert's verify, which writes the chosen source into this same
        // kind of node.
        sources->entry(entry).getNode().recruitCoercedWriter().setCoerced(source);
    }
    void commit() {
        // Resolving comes first because commitRoutes works from the desired terminals that the
        // resolvers leave behind.
        verifyRoot.resolve();
        vusdo::commitRoutes(*destinations, *sources);
    }
    vusdo::DestinationRoutes::Route& route(size_t index) {
        return *destinations->routes().at(index);
    }
    std::vector<std::string> calls() {
        auto lines = standIn.routeLog();
        standIn.clearLog();
        return lines;
    }

    // The identifiers do not run in step with the route index: 1150097 feeds route 0 and 1150101
    // feeds route 5, while event 2 has 1150098.
    static constexpr int32_t kStartTriggerOutput = 1150097;
    static constexpr int32_t kDoneOutput = 1150101;

    // Declared before the groups, so it outlives the resolvers that they attach to it.
    midt::Dependency verifyRoot{"Verify Root Node"};
    std::unique_ptr<rocout::RoCoSession> session;
    std::unique_ptr<vusdo::ExportedTerminalAttributes> exported;
    std::unique_ptr<SourceRoutes> sources;
    std::unique_ptr<vusdo::DestinationRoutes> destinations;
};

TEST_F(RouteGroupsTest, TheGroupsHoldTheirRoutesInEventOrder) {
    // The other tests address routes by index, 0 for the start trigger and 5 for Done, so a new
    // event placed in between would shift them.
    ASSERT_EQ(destinations->routes().size(), 17u);
    EXPECT_EQ(route(0).getRouteName(), "ExportedStartTrigger");
    EXPECT_EQ(route(5).getRouteName(), "Done");
    EXPECT_EQ(route(16).getRouteName(), "Lockstep");
    EXPECT_EQ(route(16).getDeviceName(), "Dev1");
    ASSERT_EQ(sources->routes().size(), 5u);
    EXPECT_EQ(sources->routes()[1]->getName(), "ImportedStartTrigger");
    EXPECT_EQ(sources->routes()[1]->getNode().getName(), "Source Route");
    EXPECT_EQ(sources->routes()[4]->getName(), "ImportedSyncPulse");
}

TEST_F(RouteGroupsTest, ResolversMapTheAttributesValuesToDeviceTerminals) {
    const struct {
        // The value is split at commas without trimming, and the mapper is case-sensitive: a name
        // it does not know passes through unchanged. The result is sorted without duplicates. "
        // VAL_PFI_1" therefore comes before "PFI0", since a blank sorts before letters, and
        // VAL_TTL7 and VAL_LBUS_7 both become PXI_Trig7 and appear once.
        const char* value;
        std::vector<std::string> terminals;
    } cases[] = {
        {"VAL_PFI_3", {"AUX0/PFI3"}},
        {"VAL_NO_SOURCE", {}},
        {"VAL_PFI_0,VAL_LBUS_2", {"PFI0", "PXI_Trig2"}},
        {"VAL_PFI_0, VAL_PFI_1", {" VAL_PFI_1", "PFI0"}},  // the blank keeps the name unmapped
        {"val_pfi_1", {"val_pfi_1"}},
        {"VAL_TTL7,VAL_LBUS_7", {"PXI_Trig7"}},
    };
    for (const auto& c : cases) {
        setOutput(kDoneOutput, c.value);
        verifyRoot.resolve();
        EXPECT_THAT(route(5).getDesiredTerminals(), ::testing::ElementsAreArray(c.terminals))
            << c.value;
    }
    // Setting Done's attribute has no effect on the start trigger's route.
    EXPECT_THAT(route(0).getDesiredTerminals(), IsEmpty());
    EXPECT_THAT(calls(), IsEmpty());  // verify makes no route-control call
}

TEST_F(RouteGroupsTest, ACommitConnectsTheEventToTheMappedTerminalOnce) {
    setOutput(kStartTriggerOutput, "VAL_PFI_1");
    commit();
    // The library session is opened by the first commit that needs a route, not when RoCoSession
    // is constructed. Later logs therefore start without createSession.
    EXPECT_THAT(
        calls(),
        ElementsAre("createSession() = s1",
                    "calculateRoute(s1, /Dev1/ExportedStartTrigger, /Dev1/AUX0/PFI1, a1) = 1"));
    // Connected terminals are kept without the device prefix, the same form as the desired ones,
    // so the two lists can be compared.
    EXPECT_THAT(route(0).getConnectedTerminals(), ElementsAre("AUX0/PFI1"));
    commit();
    EXPECT_THAT(calls(), IsEmpty());

    // Another spelling of the same terminal is not reconnected.
    setOutput(kStartTriggerOutput, "aux0/pfi1");
    // The lowercase name passes the mapper unchanged, so it is the comparison with the connected
    // AUX0/PFI1 that has to ignore case.
    commit();
    EXPECT_THAT(calls(), IsEmpty());

    // Another terminal: the old one is released and reset, the new connected.
    setOutput(kStartTriggerOutput, "VAL_PFI_0");
    commit();
    EXPECT_THAT(calls(),
                ElementsAre("destroyRoute(s1, 1)", "resetTerminal(s1, /Dev1/AUX0/PFI1, default)",
                            "calculateRoute(s1, /Dev1/ExportedStartTrigger, /Dev1/PFI0, a2) = 2"));
}

// Done is route 5 and the start trigger is route 0. If commit finished one route before going to
// the next, it would connect PFI0 to the start trigger and then reset that terminal while
// releasing Done. Commit therefore releases what is no longer wanted across the routes before it
// connects anything new.
TEST_F(RouteGroupsTest, ATerminalMovedBetweenEventsIsResetBeforeItIsReconnected) {
    setOutput(kDoneOutput, "VAL_PFI_0");
    commit();
    calls();
    setOutput(kDoneOutput, "VAL_NO_SOURCE");
    setOutput(kStartTriggerOutput, "VAL_PFI_0");
    commit();
    EXPECT_THAT(calls(),
                ElementsAre("destroyRoute(s1, 1)", "resetTerminal(s1, /Dev1/PFI0, default)",
                            "calculateRoute(s1, /Dev1/ExportedStartTrigger, /Dev1/PFI0, a2) = 2"));
}

TEST_F(RouteGroupsTest, SourceRoutesConnectTheChosenTerminalToTheDevicesInput) {
    setSource(SourceRoutes::kImportedStartTrigger, "VAL_PFI_2");
    // VAL_IMMEDIATE stands for no external terminal, so this entry must end up without a route.
    setSource(SourceRoutes::kImportedReferenceTrigger, "VAL_IMMEDIATE");
    commit();
    EXPECT_THAT(calls(), ElementsAre("createSession() = s1",
                                     "calculateRoute(s1, /Dev1/AUX0/PFI2, "
                                     "/Dev1/ImportedStartTrigger, a1) = 1"));
    EXPECT_EQ(sources->entry(SourceRoutes::kImportedReferenceTrigger).getSetting().routes().size(),
              0u);

    // No source any more: the route is released and none is made.
    setSource(SourceRoutes::kImportedStartTrigger, "VAL_IMMEDIATE");
    commit();
    // A source route is released by unprogramming and unreserving, while a destination route is
    // destroyed. The calculated source route stays in the library and can be used again.
    EXPECT_THAT(calls(), ElementsAre("unprogramRoute(s1, 1)", "unreserveRoute(s1, 1)",
                                     "resetTerminal(s1, /Dev1/ImportedStartTrigger, default)"));
}

TEST_F(RouteGroupsTest, InvalidationReleasesEverythingAndTheNextCommitRestoresIt) {
    setOutput(kDoneOutput, "VAL_LBUS_1");
    setSource(SourceRoutes::kImportedArmTrigger, "VAL_PFI_0");
    commit();
    calls();

    vusdo::invalidateRoutes(*destinations, *sources);
    // Done was connected first as route 1 and the arm trigger second as route 2. Invalidation goes
    // the other way round: sources first, then destinations.
    EXPECT_THAT(calls(),
                ElementsAre("unprogramRoute(s1, 2)", "unreserveRoute(s1, 2)",
                            "resetTerminal(s1, /Dev1/ImportedArmTrigger, default)",
                            "destroyRoute(s1, 1)", "resetTerminal(s1, /Dev1/PXI_Trig1, default)"));
    // The connected list must be empty after the release, otherwise the next commit would find
    // nothing to do.
    EXPECT_THAT(route(5).getConnectedTerminals(), IsEmpty());

    // Called without resolving verifyRoot again: the desired terminals and the source nodes
    // outlast the invalidation.
    vusdo::commitRoutes(*destinations, *sources);
    // Done is calculated anew and gets number 3 because its route was destroyed. The arm trigger's
    // route 2 was kept, so reserving and programming it is enough.
    EXPECT_THAT(calls(), ElementsAre("calculateRoute(s1, /Dev1/Done, /Dev1/PXI_Trig1, a3) = 3",
                                     "reserveRoute(s1, 2)", "programRoute(s1, 2)"));
}

// With groups whose mapper counts its calls: a commit that changes no route
// input neither calls the route-control library nor maps a name again.
TEST_F(RouteGroupsTest, ACommitWithNoRouteInputChangedDoesNothing) {
    // The old groups go first, so that the old destination resolvers leave verifyRoot before new
    // ones are attached to it.
    destinations.reset();
    sources.reset();
    // Shared ownership lets copies of the mapper functor count into the same integer, which the
    // test can still read and reset.
    auto mapped = std::make_shared<int>(0);
    const vusdo::TerminalNameMapper counting = [mapped](const std::string& name) {
        ++*mapped;
        return auxMapper(name);
    };
    sources = std::make_unique<SourceRoutes>(*session, "Dev1", counting);
    destinations = std::make_unique<vusdo::DestinationRoutes>(*exported, verifyRoot, *session,
                                                              "Dev1", counting);
    setOutput(kDoneOutput, "VAL_PFI_0,VAL_LBUS_1");
    setSource(SourceRoutes::kImportedStartTrigger, "VAL_PFI_2");
    commit();
    EXPECT_THAT(calls(), Contains(::testing::HasSubstr("calculateRoute")));
    *mapped = 0;

    // The helper also resolves verifyRoot, so the zero count covers both halves: the resolvers map
    // nothing again, and neither do the source routes.
    commit();
    commit();
    EXPECT_THAT(calls(), IsEmpty());
    EXPECT_EQ(*mapped, 0);

    // The same source written again is no change either.
    setSource(SourceRoutes::kImportedStartTrigger, "VAL_PFI_2");
    commit();
    EXPECT_THAT(calls(), IsEmpty());
    EXPECT_THAT(route(5).getConnectedTerminals(), ElementsAre("PFI0", "PXI_Trig1"));
}

// The first commit gives Done route 1 and the start trigger's source route 2; the numbers in the
// logs below follow from that.
TEST_F(RouteGroupsTest, AChangedRouteInputIsReconnectedAtTheNextCommit) {
    setSource(SourceRoutes::kImportedStartTrigger, "VAL_PFI_2");
    setOutput(kDoneOutput, "VAL_PFI_0");
    commit();
    calls();

    setSource(SourceRoutes::kImportedStartTrigger, "VAL_PFI_0");
    commit();
    // The old source is released before the new one is connected, as both end at the same input
    // terminal. Route 2 is not destroyed, so the new route becomes 3.
    EXPECT_THAT(calls(), ElementsAre("unprogramRoute(s1, 2)", "unreserveRoute(s1, 2)",
                                     "resetTerminal(s1, /Dev1/ImportedStartTrigger, default)",
                                     "calculateRoute(s1, /Dev1/PFI0, "
                                     "/Dev1/ImportedStartTrigger, a3) = 3"));
    // Back to the first source: its route, kept calculated, is programmed again.
    setSource(SourceRoutes::kImportedStartTrigger, "VAL_PFI_2");
    commit();
    EXPECT_THAT(calls(), ElementsAre("unprogramRoute(s1, 3)", "unreserveRoute(s1, 3)",
                                     "resetTerminal(s1, /Dev1/ImportedStartTrigger, default)",
                                     "reserveRoute(s1, 2)", "programRoute(s1, 2)"));

    setOutput(kDoneOutput, "VAL_LBUS_1");
    commit();
    // The number is 4, not 5, because going back to the first source reused route 2 without a new
    // calculation.
    EXPECT_THAT(calls(),
                ElementsAre("destroyRoute(s1, 1)", "resetTerminal(s1, /Dev1/PFI0, default)",
                            "calculateRoute(s1, /Dev1/Done, /Dev1/PXI_Trig1, a4) = 4"));
}

// A release that failed part way is tried again by the next commit, even
// though no route input changed in between.
TEST_F(RouteGroupsTest, AFailedReleaseIsRetriedByTheNextCommit) {
    setSource(SourceRoutes::kImportedArmTrigger, "VAL_PFI_0");
    commit();
    calls();
    setSource(SourceRoutes::kImportedArmTrigger, "VAL_IMMEDIATE");
    // Makes one unprogramRoute call fail. The commit below still returns normally: an error while
    // releasing is not thrown to the caller.
    standIn.failCall("unprogramRoute", -89010);
    commit();
    calls();
    commit();
    // The retry runs the whole release sequence again from its first step, not just the part that
    // was left over.
    EXPECT_THAT(calls(), ElementsAre("unprogramRoute(s1, 1)", "unreserveRoute(s1, 1)",
                                     "resetTerminal(s1, /Dev1/ImportedArmTrigger, default)"));
    // Once the release has succeeded the route counts as settled, and further commits are quiet
    // again.
    commit();
    EXPECT_THAT(calls(), IsEmpty());
}

TEST_F(RouteGroupsTest, ARouteControlErrorLeavesTheRoutesMadeBeforeIt) {
    setOutput(kStartTriggerOutput, "VAL_PFI_0");
    setOutput(kDoneOutput, "VAL_PFI_0, VAL_PFI_1");  // " VAL_PFI_1" is unknown to the library
    // Resolved outside the EXPECT_THROW, so the exception must come from the commit. An unknown
    // name is no error at verify.
    verifyRoot.resolve();
    EXPECT_THROW(vusdo::commitRoutes(*destinations, *sources), vuerr::ExceptionBase);
    EXPECT_THAT(route(0).getConnectedTerminals(), ElementsAre("PFI0"));
    // The list is sorted, so " VAL_PFI_1" is tried before "PFI0" and its failure ends the commit.
    // Done has no terminal, while route 0, handled earlier, keeps its connection.
    EXPECT_THAT(route(5).getConnectedTerminals(), IsEmpty());
    EXPECT_THAT(standIn.log(), Contains("calculateRoute(s1, /Dev1/Done, /Dev1/VAL_PFI_1, a2) ! " +
                                        std::to_string(VUROCOAPI_STANDIN_UNKNOWN_TERMINAL)));
    // A failing reset while releasing is ignored.
    standIn.failCall("resetTerminal", -89010);
    vusdo::invalidateRoutes(*destinations, *sources);
    // The route counts as disconnected even though the reset failed, so a later commit would
    // connect it again.
    EXPECT_THAT(route(0).getConnectedTerminals(), IsEmpty());
}

TEST_F(RouteGroupsTest, DestroyingTheGroupsDestroysTheirRoutesWithoutResets) {
    // Two terminals on one event make two routes, 1 and 2, and the sync pulse source makes route
    // 3.
    setOutput(kStartTriggerOutput, "VAL_PFI_0,VAL_PFI_1");
    setSource(SourceRoutes::kImportedSyncPulse, "VAL_LBUS_4");
    commit();
    calls();
    destinations.reset();
    sources.reset();
    // Destruction destroys source routes as well, unlike a release at commit, and leaves the
    // terminals without a reset.
    EXPECT_THAT(calls(),
                ElementsAre("destroyRoute(s1, 1)", "destroyRoute(s1, 2)", "destroyRoute(s1, 3)"));
    EXPECT_EQ(standIn.liveCount("routes"), 0);
    EXPECT_EQ(standIn.liveCount("attributes"), 0);
    // The resolvers left the verify root.
    EXPECT_THAT(verifyRoot.getPrerequisites(), IsEmpty());
}

TEST_F(RouteGroupsTest, AnEmptyMapperFailsOnlyWhenANameIsMapped) {
    destinations.reset();
    sources.reset();
    // A default-constructed mapper is accepted by both constructors; calling it is what throws.
    const vusdo::TerminalNameMapper empty;
    sources = std::make_unique<SourceRoutes>(*session, "Dev1", empty);
    destinations =
        std::make_unique<vusdo::DestinationRoutes>(*exported, verifyRoot, *session, "Dev1", empty);
    verifyRoot.resolve();  // every list is empty (no source)
    setOutput(kDoneOutput, "VAL_PFI_0");
    // Destination names are mapped by the resolvers, so the error shows up at verify.
    EXPECT_THROW(verifyRoot.resolve(), boost::bad_function_call);
    // Source names are mapped when connecting, so here the error shows up at commit time. The
    // mapper is called even though no source was written to this entry.
    EXPECT_THROW(sources->entry(SourceRoutes::kImportedStartTrigger).connectSource(),
                 boost::bad_function_call);
}

TEST_F(RouteGroupsTest, TheGroupNeedsOneTerminalAttributePerEvent) {
    // Sixteen readers for seventeen events. The same reader is repeated because the count alone is
    // under test.
    std::vector<vusdo::DestinationRoutes::TerminalReader*> readers(
        16, &exported->exportedStartTriggerOutputTerminal);
    // A separate root keeps the failed construction away from verifyRoot, where the fixture's own
    // resolvers are attached.
    midt::Dependency otherRoot("Other Root");
    EXPECT_THROW(vusdo::DestinationRoutes(readers, otherRoot, *session, "Dev1", auxMapper),
                 std::invalid_argument);
    const auto& events = vusdo::DestinationRoutes::exportedEvents();
    EXPECT_STREQ(events[2].eventName, "ExportedReferenceTrigger");
    EXPECT_EQ(events[2].attributeId, 1150098);
}

TEST_F(RouteGroupsTest, TheDeviceFactoryGivesTheExpertTheseGroups) {
    const vusdo::RouteGroupContext context{session.get(), "Dev1", auxMapper};
    const vusdo::RouteGroupFactory factory = vusdo::deviceRouteGroupFactory();
    // The factory returns the abstract group, which is all the expert sees. The cast below reaches
    // the concrete class to write a source.
    const std::unique_ptr<vusdo::SourceRouteGroup> madeSources = factory.makeSourceRoutes(context);
    auto* concrete = dynamic_cast<SourceRoutes*>(madeSources.get());
    ASSERT_NE(concrete, nullptr);
    EXPECT_EQ(concrete->routes().size(), static_cast<size_t>(SourceRoutes::kEntryCount));
    concrete->entry(SourceRoutes::kImportedStartTrigger)
        .getNode()
        .recruitCoercedWriter()
        .setCoerced(std::string("VAL_PFI_1"));
    calls();
    // Connects through the interface what was written through the concrete class, which shows that
    // both views act on the same routes.
    madeSources->connectAll();
    EXPECT_THAT(calls(), Contains(::testing::HasSubstr("calculateRoute")));
    madeSources->disconnectAll();
}

}  // namespace
