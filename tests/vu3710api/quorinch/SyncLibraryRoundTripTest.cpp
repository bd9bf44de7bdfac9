// The session's Lockstep objects driven by the synchronisation library
// stand-in through the records a registered client hands it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorinch/QUORINClientImpl.h"
#include "vu3710api/quorinch/QuorinStandIn.h"
#include "vu3710api/vusdo/hardware/RecordingHardware.h"
#include "vu3710api/vusdo/lockStep/LockstepTesting.h"
#include "vusdo/lockStep/LockstepAdjustmentImpl.h"
#include "vusdo/lockStep/LockstepAttributeControllerImpl.h"
#include "vusdo/lockStep/clientLockController.h"

namespace {

using vutest::OwnedStatus;

class SyncLibraryRoundTripTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The skip returns from SetUp, so no client is registered and the test body does not run.
        QUORIN_REQUIRE_STAND_IN(standIn);
        client.registerSession(kSession);
    }

    static constexpr uint32_t kSession = 12;
    quorin_test::QuorinStandIn standIn;
    lockstep_test::SessionAttributes session;
    hardware_test::RecordingHardware hardware;
    LockstepAttributeControllerImpl attributes{&session.registry, &session.aliases};
    LockstepAdjustmentImpl adjustment{&hardware, &session.registry};
    ClientLockFunctions noLock;  // the engine was not loaded
    quorinch::QUORINClientImpl client{&adjustment, &attributes, nullptr,           nullptr, nullptr,
                                      nullptr,     nullptr,     &noLock.functions, kSession};
};

TEST_F(SyncLibraryRoundTripTest, AttributeReadsAndWritesGoThroughTheBindings) {
    char text[64] = "unset";
    size_t deliveries = 0;
    OwnedStatus status;
    ASSERT_TRUE(
        standIn.getAttributeString(kSession, "", 4872, text, sizeof text, &deliveries, &status));
    EXPECT_STREQ(text, "OnboardClock");
    EXPECT_EQ(deliveries, 1u);

    // A failed read delivers the empty text once.
    OwnedStatus failed;
    // The failing read gets a status of its own, because the calls below need one without an
    // error. The delivery count adds up over calls, hence 2 here.
    standIn.getAttributeString(kSession, "", 4885, text, sizeof text, &deliveries, &failed);
    EXPECT_EQ(deliveries, 2u);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(failed.code, lockstep_test::kWrongType);

    // A source is set first so that writing the empty text shows a change, from PFI0 to
    // VAL_NO_SOURCE.
    session.inputClockSource.setDesired("PFI0");
    ASSERT_TRUE(standIn.setAttributeString(kSession, "", 4886, "", &status));
    EXPECT_EQ(session.inputClockSource.getDesired(), "VAL_NO_SOURCE");

    int32_t type = -1;
    ASSERT_TRUE(standIn.getAttributeInt32(kSession, "", 5145, &type, &status));
    EXPECT_EQ(type, 1);
    // The binding translates the value: 2 written by the library is stored as 1002.
    ASSERT_TRUE(standIn.setAttributeInt32(kSession, "", 5145, 2, &status));
    EXPECT_EQ(static_cast<int32_t>(session.triggerType.getDesired()), 1002);
    EXPECT_EQ(status.code, 0);
}

TEST_F(SyncLibraryRoundTripTest, AdjustmentsReachTheHardware) {
    session.coarseStep.setDesired(4e-9);
    OwnedStatus status;
    ASSERT_TRUE(standIn.adjustLockstepCoarse(kSession, 4, &status));
    // With a coarse step of 4 ns, 10.4 ns is 2.6 steps, which reaches the hardware rounded to 3.
    ASSERT_TRUE(standIn.adjustSampleClockTimebaseCoarse(kSession, 2.6 * 4e-9, &status));
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(hardware.calls(), (std::vector<std::string>{"resetLockstepGenerator(4,1000)",
                                                          "adjustCoarseTimebase(3)"}));
    // The session supplied no controller: the record's entry is empty.
    bool done = false;
    EXPECT_FALSE(standIn.isDone(kSession, &done, &status));
}

TEST_F(SyncLibraryRoundTripTest, WithoutTheEngineTheLockPairIsEmpty) {
    OwnedStatus status;
    bool handled = false;
    // An empty entry is reported by the return value alone; the status stays 0.
    EXPECT_FALSE(standIn.lockSession(kSession, &handled, &status));
    EXPECT_FALSE(standIn.unlockSession(kSession, &status));
    EXPECT_EQ(status.code, 0);
}

}  // namespace
