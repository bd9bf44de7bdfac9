// The sessions' turns on sessions of the IVI engine stand-in, with threads
// that hold and wait: a turn taken again by its holder, a turn handed over
// to a thread that slept for it while its holder takes it again and again, a
// session closed under a waiter, and a waiter that holds the engine's lock
// itself passing by a holder that waits for it.
#include "vuDavuvCommon/SessionTurns.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "ivi_standin.h"

namespace vutest {
namespace {

using namespace std::chrono_literals;
using vuscopecommon::lockIviSession;
using vuscopecommon::unlockIviSession;

// A thread of the test; one that has not ended within the bound ends the
// program (a hang), since its locks cannot be taken back.
class Party {
  public:
    template <typename Body>
    explicit Party(Body body) : thread_([this, body] {
                                    status_ = body();
                                    done_ = true;
                                }) {}
    ~Party() { join(); }
    bool done() const { return done_; }
    ViStatus join() {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (!done_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
        if (!done_) {
            std::fprintf(stderr, "a thread waiting for a session's turn hung\n");
            std::_Exit(1);
        }
        if (thread_.joinable()) thread_.join();
        return status_;
    }

  private:
    std::atomic<bool> done_{false};
    ViStatus status_ = VI_SUCCESS;
    std::thread thread_;
};

class SessionTurns : public ::testing::Test {
  protected:
    void SetUp() override {
        IviStandIn_Reset();
        vi_ = newSession();
    }
    void TearDown() override {
        vuscopecommon::retireSessionTurn(vi_);
        IviStandIn_Reset();
    }
    static ViSession newSession() {
        ViSession vi = 0;
        EXPECT_EQ(Ivi_SpecificDriverNew("vuDavuv", "", &vi), VI_SUCCESS);
        vuscopecommon::openSessionTurn(vi);
        return vi;
    }

    ViSession vi_ = 0;
};

TEST_F(SessionTurns, ATurnTakenTwiceIsGivenUpAtTheSecondUnlock) {
    ASSERT_EQ(lockIviSession(vi_, nullptr), VI_SUCCESS);
    ViBoolean callerHasLock = VI_FALSE;
    ASSERT_EQ(lockIviSession(vi_, &callerHasLock), VI_SUCCESS);
    EXPECT_EQ(callerHasLock, VI_TRUE);
    // A lock the caller says it has already changes no count.
    EXPECT_EQ(lockIviSession(vi_, &callerHasLock), VI_SUCCESS);
    Party other([this] {
        const ViStatus locked = lockIviSession(vi_, nullptr);
        unlockIviSession(vi_, nullptr);
        return locked;
    });
    EXPECT_EQ(unlockIviSession(vi_, &callerHasLock), VI_SUCCESS);
    EXPECT_EQ(callerHasLock, VI_FALSE);
    EXPECT_EQ(unlockIviSession(vi_, &callerHasLock), VI_SUCCESS);  // says it has none: nothing
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(other.done());
    EXPECT_EQ(unlockIviSession(vi_, nullptr), VI_SUCCESS);
    EXPECT_EQ(other.join(), VI_SUCCESS);
}

TEST_F(SessionTurns, AHolderTakingItAgainAndAgainLetsInAThreadThatSleptForIt) {
    std::atomic<bool> stop{false};
    std::atomic<int> holds{0};
    Party holder([&] {
        while (!stop) {
            const ViStatus locked = lockIviSession(vi_, nullptr);
            if (locked < 0) return locked;
            ++holds;
            std::this_thread::sleep_for(20ms);
            unlockIviSession(vi_, nullptr);
        }
        return VI_SUCCESS;
    });
    while (holds == 0) std::this_thread::sleep_for(1ms);
    Party waiter([this] {
        const ViStatus locked = lockIviSession(vi_, nullptr);
        if (locked >= 0) unlockIviSession(vi_, nullptr);
        return locked;
    });
    const auto until = std::chrono::steady_clock::now() + 3s;
    while (!waiter.done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    const bool letIn = waiter.done();
    stop = true;
    EXPECT_TRUE(letIn) << "the holder took the turn " << holds << " times meanwhile";
    EXPECT_EQ(waiter.join(), VI_SUCCESS);
    EXPECT_EQ(holder.join(), VI_SUCCESS);
}

TEST_F(SessionTurns, AThreadWaitingWhileTheSessionIsDisposedFindsItGoneAndHoldsNothing) {
    ASSERT_EQ(lockIviSession(vi_, nullptr), VI_SUCCESS);
    Party waiter([this] {
        const ViStatus locked = lockIviSession(vi_, nullptr);
        if (locked >= 0) unlockIviSession(vi_, nullptr);
        return locked;
    });
    std::this_thread::sleep_for(50ms);
    ASSERT_FALSE(waiter.done());
    EXPECT_EQ(Ivi_Dispose(vi_), VI_SUCCESS);
    vuscopecommon::retireSessionTurn(vi_);
    unlockIviSession(vi_, nullptr);
    EXPECT_EQ(waiter.join(), IVI_ERROR_INVALID_SESSION_HANDLE);
    // The turn serves a later session, free.
    const ViSession next = newSession();
    Party user([next] {
        const ViStatus locked = lockIviSession(next, nullptr);
        if (locked >= 0) unlockIviSession(next, nullptr);
        return locked;
    });
    EXPECT_EQ(user.join(), VI_SUCCESS);
    vuscopecommon::retireSessionTurn(next);
}

TEST_F(SessionTurns, AThreadHoldingTheEnginesLockPassesByAHolderThatWaitsForIt) {
    std::atomic<bool> engineHeld{false};
    std::atomic<bool> turnTaken{false};
    // This thread holds the engine's lock without the turn (as the engine
    // does on its own behalf), then locks through the driver: it passes by
    // the turn's holder, which waits for the engine's lock, instead of
    // waiting for it.
    Party engineHolder([&] {
        ViStatus status = Ivi_LockSession(vi_, nullptr);
        engineHeld = true;
        while (!turnTaken) std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(50ms);
        if (status >= 0) status = lockIviSession(vi_, nullptr);
        if (status >= 0) status = unlockIviSession(vi_, nullptr);
        Ivi_UnlockSession(vi_, nullptr);
        return status;
    });
    while (!engineHeld) std::this_thread::sleep_for(1ms);
    Party turnHolder([&] {
        turnTaken = true;
        const ViStatus locked = lockIviSession(vi_, nullptr);  // the turn, then the engine's wait
        if (locked >= 0) unlockIviSession(vi_, nullptr);
        return locked;
    });
    EXPECT_EQ(engineHolder.join(), VI_SUCCESS);
    EXPECT_EQ(turnHolder.join(), VI_SUCCESS);
}

}  // namespace
}  // namespace vutest
