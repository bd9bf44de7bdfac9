// The session's synchronisation client as the default factory builds it,
// driven through the synchronisation library stand-in.
#include "vusdo/session/LockstepSessionClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/PlatformTesting.h"
#include "vu3710api/quorinch/QuorinStandIn.h"
#include "vu3710api/vusdo/session/DavuvSessionFixture.h"
#include "vu3710api/vusdo/session/SyncTestScopes.h"

namespace {

using session_test::RecordingSession;
using vutest::OwnedStatus;

using session_test::ScopedDefaultFactory;
using session_test::ScopedIviEngine;

constexpr uint32_t kSession = 7;  // the fixture's sync session identifier

TEST(LockstepSessionClient, RegistersTheSessionsObjectsAndUnregistersAtClose) {
    ScopedDefaultFactory factory;
    quorin_test::QuorinStandIn standIn;
    QUORIN_REQUIRE_STAND_IN(standIn);
    ScopedIviEngine engine(VU_TEST_IVI_LOCK_LIBRARY);
    {
        RecordingSession s;
        ASSERT_TRUE(s.session.isRegisteredForSync());
        uint32_t versionA = 0, versionB = 0;
        const void* functions = nullptr;
        const void* extra = nullptr;
        // Starts at 1 so that the 0 expected below proves the registration was read out; type
        // starts at -1 for the same reason.
        uint64_t word = 1;
        ASSERT_TRUE(
            standIn.registration(kSession, &versionA, &versionB, &functions, &extra, &word));
        EXPECT_EQ(versionA, 0x1000000u);
        EXPECT_EQ(versionB, 0x1000000u);
        EXPECT_EQ(word, 0u);

        // The library reaches the session's attributes through the aliases...
        OwnedStatus status;
        int32_t type = -1;
        ASSERT_TRUE(standIn.getAttributeInt32(kSession, "", 5145, &type, &status));
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(type, 4);  // the immediate trigger (6) in the library's terms
        // ...its hardware-done query...
        bool done = false;
        ASSERT_TRUE(standIn.isDone(kSession, &done, &status));
        EXPECT_EQ(status.code, 0);
        // ...its record timing as the master...
        s.attribute<unsigned int>(8546).setValue(1);
        // The hardware's answer in seconds comes back as a fraction of sample periods: 2e-6 s *
        // 125e6 per second = 250 / 1.
        s.hardware->answers.triggerTimeOffset = 2e-6;
        s.hardware->answers.triggerTimeOffsetValid = true;
        uint64_t numerator = 0, denominator = 0;
        bool available = false;
        ASSERT_TRUE(standIn.getTimestampAdjustment(kSession, 4, &numerator, &denominator,
                                                   &available, &status));
        EXPECT_EQ(status.code, 0);
        EXPECT_TRUE(available);
        EXPECT_EQ(numerator, 250u);  // 2 us in units of 8 ns
        EXPECT_EQ(denominator, 1u);
        // The offset was asked from the hardware exactly once for the one request.
        EXPECT_EQ(s.hardware->callsTo("computeTriggerTimeOffset").size(), 1u);
        // ...and the session lock of the engine.
        bool handled = false;
        ASSERT_TRUE(standIn.lockSession(kSession, &handled, &status));
        EXPECT_TRUE(handled);
        ASSERT_TRUE(standIn.unlockSession(kSession, &status));
        EXPECT_EQ(status.code, 0);
    }
    // Exactly one unregistration, made by the session's destruction at the end of the block.
    EXPECT_EQ(standIn.unregistered(), (std::vector<uint32_t>{kSession}));
}

// The opposite direction to the test above: here the session is not the master and has to fetch
// the master's time from the library.
TEST(LockstepSessionClient, ReadsTheMastersTriggerTimesFromTheLibrary) {
    ScopedDefaultFactory factory;
    quorin_test::QuorinStandIn standIn;
    QUORIN_REQUIRE_STAND_IN(standIn);
    ScopedIviEngine engine(VU_TEST_IVI_LOCK_LIBRARY);
    RecordingSession s;
    s.attribute<unsigned int>(8634).setValue(3);  // another session is master
    s.attribute<unsigned int>(8546).setValue(1);
    // Session 3, record 5, time 500 / 2 = 250 units of 8 ns. The lookup returns it in seconds with
    // the sign turned: -2e-6.
    standIn.setRefTimestamp(3, 5, 500, 2);
    bool found = false;
    EXPECT_DOUBLE_EQ(s.session.lookupRecordTriggerTime(5, 0, found), -(1 / 125e6) * 500 / 2);
    EXPECT_TRUE(found);
    // The time was already there, so a single query was enough.
    EXPECT_EQ(standIn.callCount("vuquorin_getRefTimestamp"), 1u);
    // A record the master does not know yet: tried once with no time to wait.
    EXPECT_EQ(s.session.lookupRecordTriggerTime(6, 0, found), 0.0);
    // found is still true from the lookup before, so a miss has to write false and not just leave
    // it alone.
    EXPECT_FALSE(found);
}

TEST(LockstepSessionClient, WithoutTheEnginesLockTheSessionDoesNotRegister) {
    ScopedDefaultFactory factory;
    quorin_test::QuorinStandIn standIn;
    QUORIN_REQUIRE_STAND_IN(standIn);
    // With no lock library the session is still built and usable, but it must not reach the point
    // of calling the library's register function.
    ScopedIviEngine engine(nullptr);
    {
        RecordingSession s;
        EXPECT_FALSE(s.session.isRegisteredForSync());
    }
    EXPECT_EQ(standIn.registrationCount(), 0u);
    EXPECT_EQ(standIn.callCount("vuquorin_registerSession"), 0u);
    // A session that never registered must not unregister when it closes.
    EXPECT_EQ(standIn.callCount("vuquorin_unregisterSession"), 0u);
}

TEST(LockstepSessionClient, ARefusedRegistrationLeavesTheSessionUnsynchronised) {
    ScopedDefaultFactory factory;
    quorin_test::QuorinStandIn standIn;
    QUORIN_REQUIRE_STAND_IN(standIn);
    ScopedIviEngine engine(VU_TEST_IVI_LOCK_LIBRARY);
    // Must come before the session is built, since the refusal applies to the next registration.
    // The refusal does not make the session's construction fail.
    standIn.refuseNextRegistration(static_cast<int32_t>(0xBFFA4001u));
    {
        RecordingSession s;
        EXPECT_FALSE(s.session.isRegisteredForSync());
    }
    // The library never accepted the session, so closing it must not send an unregistration for
    // its identifier.
    EXPECT_EQ(standIn.callCount("vuquorin_unregisterSession"), 0u);
}

TEST(LockstepSessionClient, WithoutTheLibraryThereIsNoClient) {
    ScopedDefaultFactory factory;
    // Set up before the session, so that its construction already finds no library.
    quorin_test::AbsentLibrary absent;
    RecordingSession s;
    EXPECT_FALSE(s.session.isRegisteredForSync());
    EXPECT_EQ(vusdo::makeLockstepSessionClient(s.session), nullptr);
    // Starts at true so that the false expected below must have been written by the lookup.
    bool found = true;
    // Names another session as master, as in the trigger time test; without a client the lookup
    // gives 0.0 and not found instead of failing.
    s.attribute<unsigned int>(8634).setValue(3);
    EXPECT_EQ(s.session.lookupRecordTriggerTime(5, 0, found), 0.0);
    EXPECT_FALSE(found);
}

}  // namespace
