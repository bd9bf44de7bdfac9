// The acquisition wait and the software trigger on a driver object whose
// acquisition status and software edge are scripted.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "vuDavuvCommon/Elaborations.h"
#include "vuscope3710/DriverSessionTesting.h"
#include "vuscope3710/vuDavuvCommon/DeviceLayerStub.h"

namespace vuscopecommon {
namespace {

// The code has its top bit set, so it goes through an unsigned literal and a cast and ends up
// negative, as an error status must be.
constexpr ViStatus kTimedOut = static_cast<ViStatus>(0xBFFA2003u);

// Replaces the two device calls, so that the wait and trigger code of the base runs against a
// script. The read counter shows how often the wait polled.
class ScriptedAcquisition : public vutest::DeviceLayerStub {
  public:
    // The state reported by each status read; the last one repeats.
    std::vector<ViInt32> states{0};
    ViStatus statusResult = 0;
    int reads = 0;
    // Stays at -1 until an edge is sent.
    ViInt32 edge = -1;
    ViStatus edgeResult = 0;

    ViStatus acquisitionStatus(ViSession, ViInt32* state) override {
        // Past the end of the script the last state repeats. With {0, 0, 0, 0, 1} the fifth read,
        // index 4, gives 1, and so would a sixth. The script must hold at least one state, since
        // size() - 1 wraps on an empty vector.
        const size_t i = static_cast<size_t>(reads) < states.size() ? reads : states.size() - 1;
        *state = states[i];
        ++reads;
        return statusResult;
    }
    ViStatus sendSoftwareTriggerEdge(ViSession, ViInt32 which) override {
        edge = which;
        return edgeResult;
    }
};

class AcquisitionWait : public vutest::DriverSessionTest {
  protected:
    ScriptedAcquisition driver_;
};

TEST_F(AcquisitionWait, ZeroReturnsWithoutReadingTheStatus) {
    EXPECT_EQ(driver_.waitForAcquisitionToFinish(vi_, 0), VI_SUCCESS);
    EXPECT_EQ(driver_.reads, 0);
}

TEST_F(AcquisitionWait, NoLimitPollsUntilComplete) {
    driver_.states = {0, 0, 0, 0, 1};
    EXPECT_EQ(driver_.waitForAcquisitionToFinish(vi_, -1), VI_SUCCESS);
    EXPECT_EQ(driver_.reads, 5);
}

TEST_F(AcquisitionWait, TheLimitIsElapsedTime) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(driver_.waitForAcquisitionToFinish(vi_, 1), kTimedOut);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Only the lower bound is checked, because a loaded machine can stretch the wait. The state
    // stays 0, so nothing but the limit can end it.
    EXPECT_GE(elapsed, std::chrono::milliseconds(1));
    EXPECT_GE(driver_.reads, 1);  // how often it polls within the limit depends on the machine's load
    const vutest::RecordedError error = takeError(vi_);
    EXPECT_EQ(error.primary, kTimedOut);
    vuhtl::String expected;
    ASSERT_EQ(vumxlDavuvElaborations::getElaborationString(vi_, 3050, expected), 0);
    EXPECT_EQ(error.elaboration, expected.c_str());
}

TEST_F(AcquisitionWait, BelowNoLimitEndsAfterOneRead) {
    // Only -1 means no limit. With -2 the status is still read once, and as that state is 0 the
    // wait times out.
    EXPECT_EQ(driver_.waitForAcquisitionToFinish(vi_, -2), kTimedOut);
    EXPECT_EQ(driver_.reads, 1);
}

TEST_F(AcquisitionWait, StatusErrorsEndTheWaitAndWarningsAreKept) {
    // The state is still 0 and there is no limit, so this call returns only because the error ends
    // the wait. The error is returned but not recorded in the session.
    driver_.statusResult = static_cast<ViStatus>(0xBFFA4001u);
    EXPECT_EQ(driver_.waitForAcquisitionToFinish(vi_, -1), static_cast<ViStatus>(0xBFFA4001u));
    EXPECT_EQ(takeError(vi_).primary, 0);
    // A positive status is a warning. The state is complete at once, and the warning comes back in
    // place of VI_SUCCESS.
    driver_.statusResult = 0x3FFA4001;
    driver_.states = {1};
    EXPECT_EQ(driver_.waitForAcquisitionToFinish(vi_, 5), 0x3FFA4001);
}

TEST_F(AcquisitionWait, SoftwareTriggerSendsTheAdvanceEdge) {
    EXPECT_EQ(driver_.sendSWTrigger(vi_), VI_SUCCESS);
    EXPECT_EQ(driver_.edge, 2);
    driver_.edgeResult = static_cast<ViStatus>(0xBFFA4001u);
    EXPECT_EQ(driver_.sendSWTrigger(vi_), static_cast<ViStatus>(0xBFFA4001u));
    // Unlike a status error during the wait, a failed trigger is also recorded in the session.
    EXPECT_EQ(takeError(vi_).primary, static_cast<ViStatus>(0xBFFA4001u));
}

}  // namespace
}  // namespace vuscopecommon
