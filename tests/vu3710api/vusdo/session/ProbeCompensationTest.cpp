// The probe-compensation output: generator and route switched together
// through the attribute 1150066, and the generator never left running
// against the attribute's value or after the object is gone.
#include "vusdo/session/ProbeCompensation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "rocout/session/RoCoSession.h"
#include "rocout/session/RoCoSessionNull.h"
#include "vu3710api/rocout/RoCoStandIn.h"
#include "vu3710api/vusdo/hardware/RecordingHardware.h"
#include "atat/attributes/AttributeRegistry.h"
#include "vusdo/session/ProbeCompensationAttribute.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ProbeCompensationTest : public rocout_test::WithStandIn {
  protected:
    void SetUp() override {
        WithStandIn::SetUp();
        // A skip in the base SetUp returns only from the base, so this method has to stop by
        // itself. The three pointers then stay null, and resetting them in TearDown does nothing.
        if (IsSkipped()) return;
        session = std::make_unique<rocout::RoCoSession>();
        compensation = std::make_unique<vusdo::ProbeCompensation>(hardware, *session, "Dev1",
                                                                  "PFI0", "PulseWave0");
        attribute = std::make_unique<vusdo::ProbeCompensationAttribute>(registry, *compensation);
    }
    void TearDown() override {
        // The attribute goes first because it was built on the compensation object, and the
        // session goes last because the compensation object was given a reference to it and makes
        // release calls when destroyed.
        attribute.reset();
        compensation.reset();
        session.reset();
    }
    // Returns the route log and empties it, so each expectation sees only the calls since the last
    // one. The hardware log is different: it keeps growing until a test calls clear().
    std::vector<std::string> routeCalls() {
        auto lines = standIn.routeLog();
        standIn.clearLog();
        return lines;
    }

    atat::AttributeRegistry registry{static_cast<int32_t>(0xBFFA000Cu),
                                     static_cast<int32_t>(0xBFFA0014u),
                                     static_cast<int32_t>(0xBFFA0015u)};
    hardware_test::RecordingHardware hardware;
    std::unique_ptr<rocout::RoCoSession> session;
    std::unique_ptr<vusdo::ProbeCompensation> compensation;
    std::unique_ptr<vusdo::ProbeCompensationAttribute> attribute;
};

TEST_F(ProbeCompensationTest, OnSwitchesTheGeneratorOnThenRoutesItOffReleasesThenSwitchesOff) {
    attribute->attribute().setValue(true);
    // Route and hardware calls land in separate logs, so this test cannot show which of the two
    // came first. The order is shown by the failure tests below.
    EXPECT_THAT(hardware.calls(), ElementsAre("setProbeCompensationEnabled(true)"));
    EXPECT_THAT(routeCalls(),
                ElementsAre("createSession() = s1",
                            "calculateRoute(s1, /Dev1/PulseWave0, /Dev1/PFI0, a1) = 1"));

    attribute->attribute().setValue(false);
    // Switching off gives the route back and resets the terminal but does not destroy the route.
    // Route 1 therefore still exists, and the next switch on needs no calculateRoute.
    EXPECT_THAT(routeCalls(), ElementsAre("unprogramRoute(s1, 1)", "unreserveRoute(s1, 1)",
                                          "resetTerminal(s1, /Dev1/PFI0, default)"));
    // This log was not cleared after the switch on, so it holds both calls.
    EXPECT_THAT(hardware.calls(), ElementsAre("setProbeCompensationEnabled(true)",
                                              "setProbeCompensationEnabled(false)"));

    // On again reprograms the kept route.
    attribute->attribute().setValue(true);
    EXPECT_THAT(routeCalls(), ElementsAre("reserveRoute(s1, 1)", "programRoute(s1, 1)"));
}

TEST_F(ProbeCompensationTest, AFailedConnectSwitchesTheGeneratorOffAgain) {
    // The connect fails after the generator is already on, so enabling has to undo that step
    // itself. The true and false calls in the hardware log show both the order and the undo.
    standIn.failCall("calculateRoute", -89020);
    EXPECT_THROW(attribute->attribute().setValue(true), vuerr::ExceptionBase);
    // The setter threw, so the attribute still reads false and agrees with the generator.
    EXPECT_FALSE(attribute->attribute().getCoerced());
    EXPECT_THAT(hardware.calls(), ElementsAre("setProbeCompensationEnabled(true)",
                                              "setProbeCompensationEnabled(false)"));
}

TEST_F(ProbeCompensationTest, AFailedSwitchOffLeavesRouteGeneratorAndAttributeOn) {
    attribute->attribute().setValue(true);
    // Throws away the route calls of the switch on, so that the later check sees only those of the
    // switch off.
    routeCalls();
    hardware.clear();
    hardware.failOnce("setProbeCompensationEnabled");
    EXPECT_THROW(attribute->attribute().setValue(false), vuerr::ExceptionBase);
    EXPECT_TRUE(attribute->attribute().getCoerced());
    // The refused call is logged too. No call with true follows, because the generator never went
    // off; only the route has to be put back.
    EXPECT_THAT(hardware.calls(), ElementsAre("setProbeCompensationEnabled(false)"));
    // The route was released before the generator refused, and is back.
    EXPECT_THAT(routeCalls(), ElementsAre("unprogramRoute(s1, 1)", "unreserveRoute(s1, 1)",
                                          "resetTerminal(s1, /Dev1/PFI0, default)",
                                          "reserveRoute(s1, 1)", "programRoute(s1, 1)"));

    // Off then works as usual.
    hardware.clear();
    attribute->attribute().setValue(false);
    EXPECT_FALSE(attribute->attribute().getCoerced());
    EXPECT_THAT(routeCalls(), ElementsAre("unprogramRoute(s1, 1)", "unreserveRoute(s1, 1)",
                                          "resetTerminal(s1, /Dev1/PFI0, default)"));
    EXPECT_THAT(hardware.calls(), ElementsAre("setProbeCompensationEnabled(false)"));
}

TEST_F(ProbeCompensationTest, ClosingReleasesTheRouteAndSwitchesOffEvenWhenTheLibraryFails) {
    attribute->attribute().setValue(true);
    routeCalls();
    hardware.clear();
    // The failure is set after the switch on, so that it meets only the release made while
    // closing.
    standIn.failCall("unprogramRoute", -89021);
    attribute.reset();
    compensation.reset();
    // A failed call is logged with its code after the exclamation mark. The close then goes
    // straight to destroyRoute, without the unreserve and terminal reset of a normal switch off,
    // and lets no error out.
    EXPECT_THAT(routeCalls(), ElementsAre("unprogramRoute(s1, 1) ! -89021", "destroyRoute(s1, 1)"));
    EXPECT_THAT(hardware.calls(), ElementsAre("setProbeCompensationEnabled(false)"));
}

// A route-control session whose releases fail with an error the route
// setting does not absorb.
class FailingReleaseSession : public rocout::RoCoSessionNull {
  public:
    void unprogramRoute(uint32_t) override {
        if (fail) throw std::runtime_error("release failed");
    }
    // False at first, so that enable() works and a test can choose the moment from which releases
    // fail.
    bool fail = false;
};

// The inner scope ends the compensation object while hardware and session are still alive, so the
// calls of its destructor can be checked afterwards.
TEST(ProbeCompensation, AFailedReleaseKeepsTheGeneratorOnUntilTheObjectGoes) {
    hardware_test::RecordingHardware hardware;
    FailingReleaseSession session;
    {
        vusdo::ProbeCompensation compensation(hardware, session, "Dev1", "PFI0", "PulseWave0");
        compensation.enable();
        session.fail = true;
        // disable() releases the route first, so the exception leaves it before the generator is
        // touched. That is why the log still holds only the call with true.
        EXPECT_THROW(compensation.disable(), std::runtime_error);
        EXPECT_THAT(hardware.calls(), ElementsAre("setProbeCompensationEnabled(true)"));
        // Emptied here so that the check after the scope sees only what the destructor did. The
        // session is still set to fail at that point.
        hardware.clear();
    }
    // The destructor swallows the failure and switches the generator off.
    EXPECT_THAT(hardware.calls(), ElementsAre("setProbeCompensationEnabled(false)"));
}

TEST(ProbeCompensation, OnASimulatedDeviceTheNullSessionServes) {
    hardware_test::RecordingHardware hardware;
    rocout::RoCoSessionNull session;
    vusdo::ProbeCompensation compensation(hardware, session, "Sim1", "PFI0", "PulseWave0");
    compensation.enable();
    compensation.disable();
    EXPECT_THAT(hardware.calls(), ElementsAre("setProbeCompensationEnabled(true)",
                                              "setProbeCompensationEnabled(false)"));
}

}  // namespace
