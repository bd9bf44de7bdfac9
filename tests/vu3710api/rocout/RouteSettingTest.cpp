// Route settings and route handles over the route-control session with the
// stand-in library: connect by difference, release, replacement of routes
// that fail, and teardown.
#include "rocout/RouteSetting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rocout/RouteHandle.h"
#include "rocout/session/RoCoSession.h"
#include "testing/RaisedStatus.h"
#include "vu3710api/rocout/RoCoStandIn.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> keysOf(const rocout::RouteSetting::Destinations& destinations) {
    std::vector<std::string> texts;
    for (const auto& [key, name] : destinations) texts.push_back(key + " " + name);
    return texts;
}

class RouteSettingTest : public rocout_test::WithStandIn {
  protected:
    // The calls since the last look, then forgets them.
    std::vector<std::string> calls() {
        auto lines = standIn.log();
        standIn.clearLog();
        return lines;
    }
    // The session is created by the first route, so connect a first route
    // and clear the log.
    void connectPfi0ToPfi1(rocout::RouteSetting& setting) {
        // In a fresh test this uses up the first ids: session s1, attributes a1 and route 1.
        // Expectations after it go on from a2 and route 2.
        setting.setSource("PFI0");
        setting.setDestinations("PFI1");
        setting.connect();
        standIn.clearLog();
    }

    rocout::RoCoSession session;
};

TEST_F(RouteSettingTest, SourcesAndDestinationsAreQualifiedAndKeyedWithoutLibraryCalls) {
    rocout::RouteSetting setting(session, "Dev1");
    setting.setSource("PFI0");
    EXPECT_EQ(setting.desiredSource(), "/Dev1/PFI0");
    EXPECT_EQ(setting.desiredSourceKey(), "/dev1/pfi0");
    setting.setSource("/Dev2/PXI_Trig0");
    EXPECT_EQ(setting.desiredSource(), "/Dev2/PXI_Trig0");
    // A leading slash alone does not qualify a name. Without a second one the device is still put
    // in front, hence the double slash.
    setting.setSource("/PFI0");
    EXPECT_EQ(setting.desiredSource(), "/Dev1//PFI0");
    // A blank name is trimmed to nothing and stays empty; it does not become "/Dev1/".
    setting.setSource(" \t");
    EXPECT_EQ(setting.desiredSource(), "");
    EXPECT_EQ(setting.desiredSourceKey(), "");

    // The list is cut at commas and the names are trimmed. "pfi1" folds to the key "/dev1/pfi1"
    // that " PFI1 " already took, so the first spelling stays, and empty pieces add nothing.
    setting.setDestinations(" PFI1 ,pfi1,,PXI_Trig0,");
    EXPECT_THAT(keysOf(setting.destinations()),
                ElementsAre("/dev1/pfi1 /Dev1/PFI1", "/dev1/pxi_trig0 /Dev1/PXI_Trig0"));
    setting.setDestinations("");
    EXPECT_THAT(setting.destinations(), IsEmpty());
    EXPECT_THAT(keysOf(setting.parseDestinations(",, ,")), IsEmpty());
    EXPECT_THAT(calls(), IsEmpty());
}

TEST_F(RouteSettingTest, ConnectCalculatesProgrammedRoutesOnceAndRepeatsNothing) {
    {
        rocout::RouteSetting setting(session, "Dev1");
        setting.setSource("PFI0");
        setting.setDestinations("PFI1,PXI_Trig0");
        setting.connect();
        // Attributes a1 go with route 1 and a2 with route 2, both in session s1, which is not
        // created until the first calculation needs it. No reserve or program call follows,
        // because the calculation itself takes the route to its target state.
        EXPECT_THAT(
            calls(),
            ElementsAre(
                "RouteAttributes_new() = a1", "RouteAttributes_setCalculationTargetState(a1, 2)",
                "createSession() = s1", "calculateRoute(s1, /Dev1/PFI0, /Dev1/PFI1, a1) = 1",
                "RouteAttributes_new() = a2", "RouteAttributes_setCalculationTargetState(a2, 2)",
                "calculateRoute(s1, /Dev1/PFI0, /Dev1/PXI_Trig0, a2) = 2"));
        EXPECT_EQ(setting.committedSource(), "/Dev1/PFI0");
        // State 3 is the one the handle test below pairs with kProgrammed; 1 is calculated and 2
        // is reserved.
        EXPECT_EQ(standIn.routeState(1), 3);
        EXPECT_EQ(standIn.routeState(2), 3);

        setting.connect();
        // Connect goes by the case-fold keys, so another order, case or spacing of the same
        // terminals is no difference and causes no call.
        setting.setDestinations("pxi_trig0 , PFI1");  // same keys
        setting.connect();
        EXPECT_THAT(calls(), IsEmpty());
    }
    // The destructor destroys the routes without resetting terminals.
    EXPECT_THAT(calls(), ElementsAre("destroyRoute(s1, 1)", "RouteAttributes_destroy(a1)",
                                     "destroyRoute(s1, 2)", "RouteAttributes_destroy(a2)"));
    EXPECT_EQ(standIn.liveCount("routes"), 0);
    EXPECT_EQ(standIn.liveCount("attributes"), 0);
}

TEST_F(RouteSettingTest, DroppingADestinationReleasesOnlyItsRoute) {
    rocout::RouteSetting setting(session, "Dev1");
    setting.setSource("PFI0");
    setting.setDestinations("PFI1,PFI2,PFI3");
    setting.connect();
    standIn.clearLog();

    setting.setDestinations("PFI1,PFI3");
    setting.connect();
    // Routes are numbered in destination order here, so PFI2 has route 2. A release undoes
    // programming first, then the reservation, and puts the terminal back to its default last.
    EXPECT_THAT(calls(), ElementsAre("unprogramRoute(s1, 2)", "unreserveRoute(s1, 2)",
                                     "resetTerminal(s1, /Dev1/PFI2, default)"));
    // The released route is back at calculated (1) and still exists in the library, which makes
    // the short reconnect below possible.
    EXPECT_EQ(standIn.routeState(2), 1);

    // Wanted again: the kept route is reserved and programmed, not calculated.
    setting.setDestinations("PFI1,PFI2,PFI3");
    setting.connect();
    EXPECT_THAT(calls(), ElementsAre("reserveRoute(s1, 2)", "programRoute(s1, 2)"));
}

TEST_F(RouteSettingTest, DisconnectThenConnectReprogramsTheKeptRoutes) {
    rocout::RouteSetting setting(session, "Dev1");
    setting.setSource("PFI0");
    setting.setDestinations("PFI1,PFI2");
    setting.connect();
    standIn.clearLog();

    setting.disconnect();
    EXPECT_THAT(calls(),
                ElementsAre("unprogramRoute(s1, 1)", "unreserveRoute(s1, 1)",
                            "resetTerminal(s1, /Dev1/PFI1, default)", "unprogramRoute(s1, 2)",
                            "unreserveRoute(s1, 2)", "resetTerminal(s1, /Dev1/PFI2, default)"));
    setting.disconnect();  // nothing programmed any more
    EXPECT_THAT(calls(), IsEmpty());

    setting.connect();
    EXPECT_THAT(calls(), ElementsAre("reserveRoute(s1, 1)", "programRoute(s1, 1)",
                                     "reserveRoute(s1, 2)", "programRoute(s1, 2)"));
}

TEST_F(RouteSettingTest, ChangingTheSourceKeepsTheOldRoutesCalculatedForLater) {
    rocout::RouteSetting setting(session, "Dev1");
    connectPfi0ToPfi1(setting);

    setting.setSource("PFI2");
    setting.connect();
    // Both routes end at PFI1, so the one from PFI0 is let go before the one from PFI2 is
    // calculated and thereby programmed.
    EXPECT_THAT(calls(),
                ElementsAre("unprogramRoute(s1, 1)", "unreserveRoute(s1, 1)",
                            "resetTerminal(s1, /Dev1/PFI1, default)", "RouteAttributes_new() = a2",
                            "RouteAttributes_setCalculationTargetState(a2, 2)",
                            "calculateRoute(s1, /Dev1/PFI2, /Dev1/PFI1, a2) = 2"));
    EXPECT_EQ(standIn.routeState(1), 1);
    EXPECT_EQ(setting.routes().size(), 2u);

    setting.setSource("pfi0");  // the first source again, spelt otherwise
    setting.connect();
    EXPECT_THAT(calls(), ElementsAre("unprogramRoute(s1, 2)", "unreserveRoute(s1, 2)",
                                     "resetTerminal(s1, /Dev1/PFI1, default)",
                                     "reserveRoute(s1, 1)", "programRoute(s1, 1)"));
    // The committed name takes the latest spelling, although route 1 was calculated as /Dev1/PFI0.
    // The match went by the key "/dev1/pfi0".
    EXPECT_EQ(setting.committedSource(), "/Dev1/pfi0");
}

TEST_F(RouteSettingTest, ABlankSourceReleasesTheRoutesAndKeepsTheCommittedSource) {
    rocout::RouteSetting setting(session, "Dev1");
    connectPfi0ToPfi1(setting);
    setting.setSource("  ");
    setting.connect();
    EXPECT_THAT(calls(), ElementsAre("unprogramRoute(s1, 1)", "unreserveRoute(s1, 1)",
                                     "resetTerminal(s1, /Dev1/PFI1, default)"));
    // The committed source names the last source connected. It does not mean that a route is
    // programmed now; here none is.
    EXPECT_EQ(setting.committedSource(), "/Dev1/PFI0");
}

TEST_F(RouteSettingTest, AKeptRouteThatCannotBeProgrammedIsReplacedWithinTheConnect) {
    rocout::RouteSetting setting(session, "Dev1");
    connectPfi0ToPfi1(setting);
    setting.disconnect();
    standIn.clearLog();

    // Armed after the disconnect because a kept route goes through programRoute, while a new one
    // is programmed by calculateRoute. The replacement therefore does not meet this failure.
    standIn.failCall("programRoute", -89001);
    setting.connect();
    // The error does not reach the caller. Route 1 is destroyed straight from its reserved state,
    // and the same pair is calculated afresh as route 2 with new attributes.
    EXPECT_THAT(calls(), ElementsAre("reserveRoute(s1, 1)", "programRoute(s1, 1) ! -89001",
                                     "destroyRoute(s1, 1)", "RouteAttributes_destroy(a1)",
                                     "RouteAttributes_new() = a2",
                                     "RouteAttributes_setCalculationTargetState(a2, 2)",
                                     "calculateRoute(s1, /Dev1/PFI0, /Dev1/PFI1, a2) = 2"));
    EXPECT_EQ(standIn.routeState(2), 3);
}

TEST_F(RouteSettingTest, AFailingCalculationPropagatesAndKeepsTheCommittedSource) {
    rocout::RouteSetting setting(session, "Dev1");
    connectPfi0ToPfi1(setting);

    setting.setSource("PFI2");
    setting.setDestinations("PFI3,PFI4");
    standIn.failCall("calculateRoute", -89002, 1);  // the second new route fails
    const auto error = vutest::captureRaisedStatus(
        [&] { setting.connect(); }, [](const rapidjson::Value&) { return std::string(); });
    EXPECT_EQ(error.code, -89002);
    // The committed source does not move when a connect fails halfway, even though the route from
    // PFI2 to PFI3 was already made.
    EXPECT_EQ(setting.committedSource(), "/Dev1/PFI0");
    // The route made before the failure stays; the failed one is gone.
    EXPECT_EQ(setting.routes().size(), 2u);
    // The two left are a1 of PFI0 to PFI1 and a2 of PFI2 to PFI3. The failed PFI2 to PFI4 used a3,
    // which is destroyed again, so the next attempt below logs a4.
    EXPECT_EQ(standIn.liveCount("attributes"), 2);

    // A name the library does not know fails the same way at connect.
    setting.setSource("PFI0");
    setting.setDestinations("VAL_PFI_1");
    EXPECT_THROW(setting.connect(), vuerr::ExceptionBase);
    EXPECT_THAT(standIn.log(),
                ::testing::Contains("calculateRoute(s1, /Dev1/PFI0, /Dev1/VAL_PFI_1, a4) ! " +
                                    std::to_string(VUROCOAPI_STANDIN_UNKNOWN_TERMINAL)));
}

TEST_F(RouteSettingTest, AFailedReleaseLeavesThatRouteAndReleasesTheOthers) {
    rocout::RouteSetting setting(session, "Dev1");
    setting.setSource("PFI0");
    setting.setDestinations("PFI1,PFI2");
    setting.connect();
    standIn.clearLog();

    standIn.failCall("unreserveRoute", -89003);
    setting.disconnect();
    // The single injected failure hits route 1. Its release stops there, so /Dev1/PFI1 is not
    // reset and the route stays reserved (2), while route 2 is released in full. disconnect()
    // raises nothing.
    EXPECT_THAT(calls(), ElementsAre("unprogramRoute(s1, 1)", "unreserveRoute(s1, 1) ! -89003",
                                     "unprogramRoute(s1, 2)", "unreserveRoute(s1, 2)",
                                     "resetTerminal(s1, /Dev1/PFI2, default)"));
    EXPECT_EQ(standIn.routeState(1), 2);
}

TEST_F(RouteSettingTest, DestructionDestroysTheRoutesOfEverySourceWithoutResets) {
    {
        rocout::RouteSetting setting(session, "Dev1");
        connectPfi0ToPfi1(setting);
        setting.setSource("PFI2");
        setting.connect();
        // Cleared inside the block, so the check below sees the destructor's calls alone. Route 1
        // is merely calculated and route 2 programmed, yet both are destroyed without unprogram or
        // unreserve.
        standIn.clearLog();
    }
    EXPECT_THAT(calls(), ElementsAre("destroyRoute(s1, 1)", "RouteAttributes_destroy(a1)",
                                     "destroyRoute(s1, 2)", "RouteAttributes_destroy(a2)"));
}

TEST_F(RouteSettingTest, RouteHandlesMoveThroughTheirStatesOnlyWhenTheCallSucceeds) {
    const struct {
        int32_t kind;
        rocout::RouteHandle::State state;
        int32_t libraryState;
    } kinds[] = {
        {1, rocout::RouteHandle::kCalculated, 1},
        {2, rocout::RouteHandle::kReserved, 2},
        {3, rocout::RouteHandle::kProgrammed, 3},
        {7, rocout::RouteHandle::kNone, 0},
    };
    for (const auto& k : kinds) {
        rocout::RouteHandle route(session);
        route.create("/Dev1/PFI0", "/Dev1/PFI1", k.kind);
        EXPECT_EQ(route.state(), k.state) << k.kind;
        EXPECT_EQ(route.getDestination(), "/Dev1/PFI1");
        EXPECT_EQ(route.isProgrammed(), k.state == rocout::RouteHandle::kProgrammed);
        EXPECT_EQ(standIn.routeState(route.routeId()), k.libraryState) << k.kind;
    }

    rocout::RouteHandle route(session);
    route.calculate("/Dev1/PFI0", "/Dev1/PFI1", nullptr);
    standIn.failCall("reserveRoute", -89004);
    // The handle's state follows a successful library call. After the failed reserve it is still
    // kCalculated, so the same call can be repeated, and the second one succeeds.
    EXPECT_THROW(route.reserve(), vuerr::ExceptionBase);
    EXPECT_EQ(route.state(), rocout::RouteHandle::kCalculated);
    route.reserve();
    route.program();
    // Unprogram goes back one step, to reserved. destroy() then works from there and sets the id
    // to 0, which leaves a second destroy() nothing to do.
    route.unprogram();
    EXPECT_EQ(route.state(), rocout::RouteHandle::kReserved);
    route.destroy();
    EXPECT_EQ(route.state(), rocout::RouteHandle::kNone);
    EXPECT_EQ(route.routeId(), 0);
    standIn.clearLog();
    route.destroy();  // nothing to destroy
    EXPECT_THAT(calls(), IsEmpty());
}

TEST_F(RouteSettingTest, AHandleWhoseRouteCannotBeDestroyedStillGoesQuietly) {
    {
        rocout::RouteHandle route(session);
        route.create("/Dev1/PFI0", "/Dev1/PFI1", 3);
        standIn.failCall("destroyRoute", -89005);
        // Clearing the log does not disarm the injected failure; the destructor's destroyRoute
        // still meets it.
        standIn.clearLog();
    }
    // The destructor keeps the error to itself, since an exception leaving it would end the
    // program, and it still frees the attributes.
    EXPECT_THAT(calls(),
                ElementsAre("destroyRoute(s1, 1) ! -89005", "RouteAttributes_destroy(a1)"));
}

}  // namespace
