// The controller, driver client and timestamp adjuster over stand-ins of the
// session's state machine, time coordinator and session operations.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/status/Exception.h"
#include "vu3710api/vusdo/hardware/RecordingHardware.h"
#include "vu3710api/vusdo/lockStep/LockstepTesting.h"
#include "vusdo/lockStep/LockstepControllerImpl.h"
#include "vusdo/lockStep/LockstepDriverClientImpl.h"
#include "vusdo/lockStep/LockstepTimestampAdjusterImpl.h"
#include "vusdo/session/HardwareIsDone.h"

namespace {

using lockstep_test::FailedStatus;
using vutest::OwnedStatus;

// Throws through the library's own error path, so the class under test has to turn a vuerr
// exception into a status; the std::runtime_error case further down covers exceptions of another
// kind.
[[noreturn]] void raise(int32_t code) {
    vuerr::throwError(code, vuerr::ErrorContext{"test", 1, "test", "k"});
}

// Logs every call into one shared list; `failing` names a call that throws.
struct Log {
    std::vector<std::string> calls;
    // Compared with the whole noted text, so a call that notes its arguments must be named here
    // with them.
    std::string failing;
    int32_t code = -1;

    // The call is recorded before it may throw, so a failing call still appears in the list. A
    // test can therefore tell a call that failed from one that was not reached.
    void note(const std::string& call) {
        calls.push_back(call);
        if (call == failing) raise(code);
    }
};

// Holds the log by reference, so the log has to outlive it. Each override adds just its own name,
// which lets a test compare the order of calls with a plain list of strings.
struct FakeTransition : amiss::SessionStateTransitionInterface {
    explicit FakeTransition(Log& log) : log(log) {}
    void verify() override { log.note("verify"); }
    void invalidate() override { log.note("invalidate"); }
    void commit() override { log.note("commit"); }
    void uncommit() override { log.note("uncommit"); }
    void initiate() override { log.note("initiate"); }
    void abort() override { log.note("abort"); }
    Log& log;
};

struct FakeCoordinator {
    void coordinate() { log->note("coordinate"); }
    Log* log;
};

class LockstepControllerImplTest : public ::testing::Test {
  protected:
    // Declared first because the transition and the coordinator below bind to it in their
    // initializers, and members are built in declaration order. The controller comes last for the
    // same reason: it receives the addresses of the others.
    Log log;
    FakeTransition transition{log};
    FakeCoordinator coordinator{&log};
    hardware_test::RecordingHardware hardware;
    vusdo::HardwareIsDone hardwareIsDone{&hardware};
    // Starts false and not set by the user, so both can only change through a write during the
    // test.
    atat::Attribute<bool> fetchCacheInvalid{1100148, "", false, false};
    LockstepControllerImpl<FakeCoordinator> controller{&transition, &hardwareIsDone,
                                                       &fetchCacheInvalid, &coordinator};
};

TEST_F(LockstepControllerImplTest, InitiateInvalidatesTheCacheThenInitiatesAndCoordinates) {
    OwnedStatus status;
    controller.initiate(&status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"initiate", "coordinate"}));
    // The cache attribute writes nothing to the log, so it is checked by its state: it must be
    // true and must also count as set by the user.
    EXPECT_TRUE(fetchCacheInvalid.getDesired());
    EXPECT_TRUE(fetchCacheInvalid.isSetByUser());
}

TEST_F(LockstepControllerImplTest, FirstFailureStopsTheSequence) {
    log.failing = "initiate";
    // The literal is above INT32_MAX, so the cast turns it into the negative code -1074118647.
    // Negative codes are errors, positive ones are warnings.
    log.code = static_cast<int32_t>(0xBFFA4009u);
    OwnedStatus status;
    controller.initiate(&status);
    EXPECT_EQ(status.code, static_cast<int32_t>(0xBFFA4009u));
    // The failing call was noted before it threw; the missing "coordinate" shows that the
    // exception ended the sequence there.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"initiate"}));

    log.calls.clear();
    log.failing = "commit";
    OwnedStatus commit;
    controller.commit(&commit);
    EXPECT_EQ(commit.code, static_cast<int32_t>(0xBFFA4009u));

    log.calls.clear();
    // With an error already in the status neither request may reach the session. The log was
    // cleared just before, so a single call would make it non-empty.
    FailedStatus failed;
    controller.initiate(&failed);
    controller.commit(&failed);
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(LockstepControllerImplTest, IsDoneAsksTheHardware) {
    OwnedStatus status;
    hardware.answers.acquisitionDone = false;
    EXPECT_FALSE(controller.isDone(&status));
    hardware.answers.acquisitionDone = true;
    EXPECT_TRUE(controller.isDone(&status));
    EXPECT_EQ(status.code, 0);
    // The hardware still answers true at this point, so the false below can only come from the
    // failed status.
    FailedStatus failed;
    EXPECT_FALSE(controller.isDone(&failed));
}

// The session operations the driver client and the timestamp adjuster call.
struct FakeSession {
    void measureTdcAfterSettling() { log.note("measureTdcAfterSettling"); }
    void setTdcParameter() { log.note("setTdcParameter"); }
    void sendSyncPulse() { log.note("sendSyncPulse"); }
    void readTdcMeasurement(double* seconds) {
        log.note("readTdcMeasurement");
        *seconds = 12.5e-9;
    }
    // Logs first, then throws if told to, and only then looks at `valid`. On false both outputs
    // stay untouched, and a set `throwing` wins over `valid`.
    bool getRecordTriggerTime(uint32_t record, uint64_t* numerator, uint64_t* denominator,
                              double timeout) {
        // std::to_string prints a double with six decimals, so a timeout of 0 is logged as
        // "0.000000".
        log.note("getRecordTriggerTime(" + std::to_string(record) + "," + std::to_string(timeout) +
                 ")");
        if (throwing) throwing();
        if (!valid) return false;
        *numerator = 3;
        *denominator = 250;
        return true;
    }

    Log log;
    bool valid = true;
    // Lets a test throw any exception type, whereas `failing` in the log can only raise a vuerr
    // error. An empty function counts as false and is skipped.
    std::function<void()> throwing;
};

TEST(LockstepDriverClientImplTest, EachRequestRunsOneSessionOperation) {
    FakeSession session;
    LockstepDriverClientImpl<FakeSession> client(&session);
    OwnedStatus status;
    client.startTdcMeasurement(1, &status);
    client.disableTdc(2, &status);
    client.sendSyncPulse(3, &status);
    // The reserved request has to succeed without touching the session: the status stays 0 and the
    // expected list below has no entry for it.
    client.reservedRequest(4, &status);
    EXPECT_EQ(client.readTdcMeasurement(1, 2, 3, &status, 4), 12.5e-9);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(session.log.calls,
              (std::vector<std::string>{"measureTdcAfterSettling", "setTdcParameter",
                                        "sendSyncPulse", "readTdcMeasurement"}));

    session.log.calls.clear();
    FailedStatus failed;
    client.startTdcMeasurement(1, &failed);
    EXPECT_EQ(client.readTdcMeasurement(0, 0, 0, &failed, 0), 0.0);
    EXPECT_TRUE(session.log.calls.empty());

    // The fake throws before it writes its output, so the 0.0 below is the client's own result for
    // a failure, and the session's code must arrive in the status unchanged.
    session.log.failing = "readTdcMeasurement";
    session.log.code = -52007;
    OwnedStatus timeout;
    EXPECT_EQ(client.readTdcMeasurement(0, 0, 0, &timeout, 0), 0.0);
    EXPECT_EQ(timeout.code, -52007);
}

// The boolean alone does not tell success: true is also returned on an error, which is then found
// in the status. False means that the timing is not valid and that no error was added.
TEST(LockstepTimestampAdjusterImplTest, FalseOnlyWhileTheTimingIsNotValid) {
    FakeSession session;
    LockstepTimestampAdjusterImpl<FakeSession> adjuster(&session);
    uint64_t numerator = 0;
    uint64_t denominator = 0;
    OwnedStatus status;
    EXPECT_TRUE(adjuster.getTimestampAdjustment(7, &numerator, &denominator, &status));
    EXPECT_EQ(numerator, 3u);
    EXPECT_EQ(denominator, 250u);
    EXPECT_EQ(session.log.calls, (std::vector<std::string>{"getRecordTriggerTime(7,0.000000)"}));

    session.valid = false;
    EXPECT_FALSE(adjuster.getTimestampAdjustment(8, &numerator, &denominator, &status));
    EXPECT_EQ(status.code, 0);

    // `valid` is still false here, but the fake throws before it looks at it. The exception is no
    // vuerr error, so it is reported as a software fault, and the result is true.
    session.throwing = [] { throw std::runtime_error("broken"); };
    EXPECT_TRUE(adjuster.getTimestampAdjustment(9, &numerator, &denominator, &status));
    EXPECT_EQ(status.code, vuerr::kSoftwareFault);

    session.log.calls.clear();
    FailedStatus failed;
    EXPECT_TRUE(adjuster.getTimestampAdjustment(9, &numerator, &denominator, &failed));
    EXPECT_TRUE(session.log.calls.empty());
}

TEST(LockstepTimestampAdjusterImplTest, AWarningLeftBehindStillMeansNotAvailable) {
    FakeSession session;
    session.valid = false;
    LockstepTimestampAdjusterImpl<FakeSession> adjuster(&session);
    uint64_t numerator = 0;
    uint64_t denominator = 0;
    OwnedStatus status;
    // A positive code is a warning, so the adjuster must still ask the session. The answer is
    // false and the 5 is kept, which would fail if any nonzero code were treated as an error.
    status.code = 5;
    EXPECT_FALSE(adjuster.getTimestampAdjustment(1, &numerator, &denominator, &status));
    EXPECT_EQ(status.code, 5);
}

}  // namespace
