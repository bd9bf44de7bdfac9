/*
 * Exercises the rules by which a session table grants or refuses a reservation of a device. The
 * fixture builds a real table stack, holds its lock in guard_ through the whole test and installs
 * recordClose as the close function. A test registers sessions with add, asks for the device with
 * reserve, then compares the result with the session numbers recordClose noted and with the
 * records left in the table. The fixture and the callback share state through the global recorder,
 * which must be set before a reservation can close a session.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vuscope3710/vuslid/SessionTableTesting.h"
#include "vuslid/SidlErrors.h"

namespace vuslid {
namespace {

using testing::kDeviceA;
using testing::kDeviceB;
using testing::OwnedStatus;
using testing::readStatus;
using testing::SessionStack;

// The close function of these tests: records the handle and, unless told
// not to, removes the session as the driver's close does.
struct CloseRecorder {
    SessionStack* stack = nullptr;
    // When false, recordClose still returns 0, so the caller is told of success while the record
    // stays in the table.
    bool removes = true;
    bool registersAnother = false;  // as another opener would while the lock is free
    std::vector<uint32_t> closed;
};
// A close function receives a session number and no context, so the running test's recorder is
// reached through this global. SetUp points it at the fixture's member and TearDown clears it.
CloseRecorder* recorder = nullptr;

// Notes the session first, so that a close counts even when the record is left in place. The
// manager's methods ask for a guard and the callback is given none, so it takes its own. The code
// returned is that of the removal and the optional registration together.
int32_t recordClose(uint32_t session) {
    recorder->closed.push_back(session);
    if (!recorder->removes) return 0;
    OwnedStatus status;
    ScopedLock guard(*recorder->stack->manager, status);
    recorder->stack->manager->removeSessionForThisProcess(guard, session, status);
    // Session 99 has autoClose 0, so the reservation that caused this close meets a conflict it
    // cannot clear by closing again.
    if (recorder->registersAnother)
        recorder->stack->manager->addSessionForThisProcess(guard, kDeviceA,
                                                           testing::wholeDevice(99, 0), status);
    return status.code;
}

class SessionPolicyTest : public testing::SessionTableTest {
  protected:
    // The order matters: the base class supplies base_, the stack is built over it, recorder is
    // set before the close function can run, and the lock is taken before setCloseFunction, which
    // needs the guard.
    void SetUp() override {
        SessionTableTest::SetUp();
        stack_ = std::make_unique<SessionStack>(base_, status_);
        ASSERT_EQ(status_.code, 0);
        close_.stack = stack_.get();
        recorder = &close_;
        guard_ = std::make_unique<ScopedLock>(*stack_->manager, status_);
        stack_->manager->setCloseFunction(*guard_, &recordClose, status_);
    }
    // Undoes SetUp in reverse. The guard refers to the manager inside the stack, so it must go
    // first, and the base class removes the semaphores only after the stack that uses them is
    // gone.
    void TearDown() override {
        guard_.reset();
        stack_.reset();
        recorder = nullptr;
        SessionTableTest::TearDown();
    }

    SessionInformationManager& manager() { return *stack_->manager; }

    // Registers a session for this process on top of wholeDevice's defaults. The ASSERT ends only
    // this helper, not the calling test.
    void add(uint64_t session, int32_t autoClose, int32_t priority = 0, int32_t kind = 0,
             uint64_t mask = SessionInformationManager::kAllChannels,
             const uint8_t* device = kDeviceA) {
        SessionDescription d = testing::wholeDevice(session, autoClose, priority);
        d.kind = kind;
        d.channelMask = mask;
        manager().addSessionForThisProcess(*guard_, device, d, status_);
        ASSERT_EQ(status_.code, 0);
    }
    // Returns 0 when the device was reserved, or the error code. A status of its own keeps an
    // expected refusal out of status_, which later calls share. A refusal must also carry the name
    // of the error constant, not just the code.
    int32_t reserve(int32_t priority = 0, int32_t kind = 0,
                    uint64_t mask = SessionInformationManager::kAllChannels,
                    const uint8_t* device = kDeviceA) {
        OwnedStatus status;
        manager().reserveForThisProcess(*guard_, device, kResourceReserved, kind, mask, priority,
                                        status);
        if (status.code == kResourceReserved) {
            EXPECT_EQ(readStatus(status).errorConstant, "errorCodeIfResourceReserved");
        }
        return status.code;
    }
    // Counts the records the manager finds for the device, so a test can tell a session that was
    // closed from one whose record remains.
    size_t records(const uint8_t* device = kDeviceA) {
        std::vector<const uint8_t*> found;
        manager().getSessions(*guard_, device, found, status_);
        return found.size();
    }

    OwnedStatus status_;
    // Declared before guard_, so that destruction in reverse order also releases the lock before
    // the manager goes.
    std::unique_ptr<SessionStack> stack_;
    std::unique_ptr<ScopedLock> guard_;
    CloseRecorder close_;
};

TEST_F(SessionPolicyTest, NeverClosableSessionsReserveTheDevice) {
    add(1, 0);
    EXPECT_EQ(reserve(), kResourceReserved);
    EXPECT_TRUE(close_.closed.empty());
    EXPECT_EQ(records(), 1u);
}

TEST_F(SessionPolicyTest, SameProcessSessionsAreClosedThroughTheCloseFunction) {
    add(1, 1);
    EXPECT_EQ(reserve(), 0);
    EXPECT_EQ(close_.closed, std::vector<uint32_t>{1});
    EXPECT_EQ(records(), 0u);
}

// The close reports success but session 1 is still registered. The single entry in closed shows
// that the same session is not tried again; without that limit the reservation would find it
// forever.
TEST_F(SessionPolicyTest, ACloseThatLeavesItsRecordFailsInsteadOfLooping) {
    close_.removes = false;
    add(1, 1);
    EXPECT_EQ(reserve(), kResourceReserved);
    EXPECT_EQ(close_.closed, std::vector<uint32_t>{1});
}

// Session 1 is closed and removed, and the callback registers session 99 in its place. 99 has
// autoClose 0, so the reservation fails with one close made and one record left.
TEST_F(SessionPolicyTest, AConflictMetAfterACloseFailsTheReservation) {
    close_.registersAnother = true;
    add(1, 1);
    EXPECT_EQ(reserve(), kResourceReserved);
    EXPECT_EQ(close_.closed, std::vector<uint32_t>{1});
    EXPECT_EQ(records(), 1u);  // only the session that may not be closed
}

// Against an existing priority of 5, a request with 4 is refused without calling the close
// function, while a request with 5 closes the session and succeeds.
TEST_F(SessionPolicyTest, AHigherExistingPriorityBlocksTheClose) {
    add(1, 1, 5);
    EXPECT_EQ(reserve(4), kResourceReserved);
    EXPECT_TRUE(close_.closed.empty());
    EXPECT_EQ(reserve(5), 0);  // an equal priority may close
    EXPECT_EQ(close_.closed, std::vector<uint32_t>{1});
}

TEST_F(SessionPolicyTest, OnlyConflictingSessionsCount) {
    struct Case {
        const char* what;
        int32_t existingKind;
        uint64_t existingMask;
        const uint8_t* existingDevice;
        int32_t kind;
        uint64_t mask;
        bool conflict;
    };
    // Two sessions conflict when device, channels and kind all meet. Masks 0x3 and 0x2 share bit 1
    // and conflict, 0x1 and 0x2 share none. Kinds 0 and 1 live side by side, but kind 2 on either
    // side conflicts with kind 1.
    const Case cases[] = {
        {"another device", 0, ~0ull, kDeviceB, 0, ~0ull, false},
        {"disjoint channels", 0, 0x1, kDeviceA, 0, 0x2, false},
        {"shared channel", 0, 0x3, kDeviceA, 0, 0x2, true},
        {"different kinds", 0, ~0ull, kDeviceA, 1, ~0ull, false},
        {"existing kind 2", 2, ~0ull, kDeviceA, 1, ~0ull, true},
        {"new kind 2", 1, ~0ull, kDeviceA, 2, ~0ull, true},
    };
    uint64_t session = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With autoClose 0 a conflict shows as a refusal instead of a close. The record is removed
        // at the end of each round, so the next case is judged against its own session alone.
        add(++session, 0, 0, c.existingKind, c.existingMask, c.existingDevice);
        EXPECT_EQ(reserve(0, c.kind, c.mask), c.conflict ? kResourceReserved : 0);
        OwnedStatus status;
        manager().removeSessionForThisProcess(*guard_, session, status);
        EXPECT_EQ(status.code, 0);
    }
}

TEST_F(SessionPolicyTest, OverlapWithinTheProcessDropsTheConflict) {
    add(1, 0);
    const ProcessIdentity self = stack_->checker.getCurrentProcessIdentity(status_);
    // The two calls differ only in the last number before the status: 1 drops the conflict with
    // this process's own session, though its autoClose is 0, and 0 keeps it.
    EXPECT_TRUE(manager().canReserve(*guard_, kDeviceA, self, 0, ~0ull, 0, 1, status_));
    EXPECT_FALSE(manager().canReserve(*guard_, kDeviceA, self, 0, ~0ull, 0, 0, status_));
    EXPECT_EQ(status_.code, 0);
}

TEST_F(SessionPolicyTest, RecordsOfDeadOrReusedProcessesAreErased) {
    ProcessIdentity reused = stack_->checker.getCurrentProcessIdentity(status_);
    reused.instance += 1;    // this pid, another process instance,
    reused.startTicks += 1;  // which started at another time
    SessionDescription d;
    d.session = 1;
    // With autoClose 0 this record would block the reservation below if its owner counted as
    // alive.
    d.autoClose = 0;
    d.channelMask = ~0ull;
    d.resourceName = "PXI1Slot2";
    manager().addSession(*guard_, kDeviceA, reused, d, status_);
    ASSERT_EQ(status_.code, 0);
    EXPECT_FALSE(manager().isDeviceReserved(*guard_, kDeviceA, status_));
    EXPECT_EQ(reserve(), 0);
    // isDeviceReserved erased it: nothing is left to walk.
    EXPECT_EQ(stack_->table->begin(status_), stack_->table->end());
}

TEST_F(SessionPolicyTest, ClosingAChildClosesItsParentUnlessDisabled) {
    add(1, 1);
    SessionDescription child;
    child.session = 2;
    child.parent = 1;
    child.autoClose = 1;
    child.kind = 1;
    child.channelMask = ~0ull;
    child.resourceName = "Child";
    child.parentResourceName = "PXI1Slot2";
    manager().addSessionForThisProcess(*guard_, kDeviceA, child, status_);
    // Removing the child makes the manager call the close function for parent 1, whose own removal
    // leaves no records. The child's kind 1 does not conflict with the parent's kind 0.
    manager().removeSessionForThisProcess(*guard_, 2, status_);
    EXPECT_EQ(close_.closed, std::vector<uint32_t>{1});
    EXPECT_EQ(records(), 0u);

    add(3, 1);
    child.session = 4;
    child.parent = 3;
    manager().addSessionForThisProcess(*guard_, kDeviceA, child, status_);
    // Must come before the child's removal, which is what triggers the parent's close. The list of
    // closed sessions then still holds just 1 from the first half, and session 3 keeps its record.
    manager().disableParentAutoClose(*guard_, 4, status_);
    manager().removeSessionForThisProcess(*guard_, 4, status_);
    EXPECT_EQ(close_.closed, std::vector<uint32_t>{1});
    EXPECT_EQ(records(), 1u);
    EXPECT_EQ(status_.code, 0);
}

TEST_F(SessionPolicyTest, QueriesSeeLiveRecordsOfTheDevice) {
    add(1, 0, 0, 0, 0x3);
    add(2, 2, 0, 1, 0x4);
    add(3, 0, 0, 0, 0x8, kDeviceB);
    std::vector<uint64_t> masks;
    manager().getChannelMasks(*guard_, kDeviceA, masks, status_);
    EXPECT_EQ(masks, (std::vector<uint64_t>{0x3, 0x4}));
    EXPECT_TRUE(manager().hasMatchingSession(*guard_, kDeviceA, 2, 1, 0x4, status_));
    // Mask 0x1 lies within session 1's 0x3, but that session was added with another autoClose and
    // kind. A match needs one record that fits in every respect, not fields gathered from several.
    EXPECT_FALSE(manager().hasMatchingSession(*guard_, kDeviceA, 2, 1, 0x1, status_));
    EXPECT_TRUE(manager().isDeviceReserved(*guard_, kDeviceB, status_));
    EXPECT_EQ(status_.code, 0);
    manager().removeSessionForThisProcess(*guard_, 2, status_);
    EXPECT_EQ(status_.code, 0);
}

}  // namespace
}  // namespace vuslid
