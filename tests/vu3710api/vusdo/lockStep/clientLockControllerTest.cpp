// The session-lock loader works on process-wide state (a load-once guard and
// an exit hook), so each case that loads runs in a fresh process: a re-executed
// test binary (threadsafe death-test style) that exits 0 when every check
// held and otherwise prints what failed.
#include "vusdo/lockStep/clientLockController.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "quorinch/QUORINClientImpl.h"
#include "support/vudynlib/LoadLock.h"
#include "support/PlatformTesting.h"
#include "vu3710api/atat/ErrorJson.h"
#include "vu3710api/quorinch/QuorinStandIn.h"

namespace client_lock_controller_test {

namespace {

using namespace vusdo::lockStep;
using vutest::OwnedStatus;

constexpr int32_t kDllFailedToLoad = static_cast<int32_t>(0xBFFA9170u);

// Collects failed checks of a child process.
class Checks {
  public:
    // A failure is only recorded and the body runs on, so one run can report several. The usual
    // test macros would not help here: a failure they note in the child process does not reach the
    // parent, which sees the exit code.
    void expect(bool condition, const std::string& what) {
        if (!condition) failures_ << what << "\n";
    }
    template <typename A, typename B>
    void equal(const A& actual, const B& expected, const std::string& what) {
        // Needs operator== from the two types, and operator<< for the message, which is why values
        // such as atomics are passed as the result of load().
        if (!(actual == expected)) {
            failures_ << what << ": got " << actual << ", expected " << expected << "\n";
        }
    }
    // Uses std::exit and not _exit, so the exit hooks run as well. A crash in the loader's unload
    // at exit would therefore change the exit code and fail the test.
    [[noreturn]] void exit() {
        const std::string text = failures_.str();
        if (!text.empty()) std::cerr << text;
        std::exit(text.empty() ? 0 : 1);
    }

  private:
    std::ostringstream failures_;
};

// The controls of the test IVI engine, resolved from the loaded library.
struct TestEngine {
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so this never
    // loads the engine itself and a null handle proves that it is unloaded. A handle that is
    // obtained adds a reference, which keeps the engine mapped until the destructor gives it back.
    explicit TestEngine(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_NOLOAD)) {
        if (handle == nullptr) return;
        setNextResult = reinterpret_cast<void (*)(int32_t)>(dlsym(handle, "testivi_setNextResult"));
        lockCalls = reinterpret_cast<int (*)()>(dlsym(handle, "testivi_lockCalls"));
        unlockCalls = reinterpret_cast<int (*)()>(dlsym(handle, "testivi_unlockCalls"));
        lastSession = reinterpret_cast<uintptr_t (*)()>(dlsym(handle, "testivi_lastSession"));
    }
    ~TestEngine() {
        if (handle != nullptr) dlclose(handle);
    }
    bool loaded() const { return handle != nullptr && setNextResult && lockCalls && unlockCalls; }

    void* handle;
    void (*setNextResult)(int32_t) = nullptr;
    int (*lockCalls)() = nullptr;
    int (*unlockCalls)() = nullptr;
    uintptr_t (*lastSession)() = nullptr;
};

class ClientLockControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The threadsafe style starts the test binary again for each child, so loads made by
        // earlier tests are not inherited. It has to be set before EXPECT_EXIT runs, and the old
        // value is kept so that TearDown can restore it for other tests.
        style_ = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    void TearDown() override { GTEST_FLAG_SET(death_test_style, style_); }

    std::string style_;
};

bool isUnavailable(const ClientLockFunctions& record) {
    // All three parts must agree: a cleared flag with a pointer left behind does not count as
    // unavailable.
    return !record.available && record.functions.lock == nullptr &&
           record.functions.unlock == nullptr;
}

bool isAvailable(const ClientLockFunctions& record) {
    // A session gets the wrappers and not the engine's own entry points. That is why its record
    // can still be called after the engine has been unloaded.
    return record.available && record.functions.lock == &lockSession &&
           record.functions.unlock == &unlockSession;
}

// Runs body in a fresh process, whose exit code tells whether every check held.
void runInOwnProcess(void (*body)(Checks&)) {
    // The body may return early, as some do after a failed precondition; checks.exit() still runs
    // and turns what was recorded so far into the exit code.
    EXPECT_EXIT(
        {
            Checks checks;
            body(checks);
            checks.exit();
        },
        ::testing::ExitedWithCode(0), "");
}

// The record of a session constructed with the engine at path.
ClientLockFunctions loadFrom(const char* path) {
    // The path has to be in place before the load below, which is what opens the library.
    setIviLibraryForTesting(path);
    // Filled in any case: a record that says available is cleared.
    ClientLockFunctions record{true, {&lockSession, &unlockSession}};
    loadClientLockFunctions(record);
    return record;
}

// At namespace scope because the hook is a lambda without captures. Every child starts with its
// own zero.
std::atomic<int> loadLockEntries{0};

// An engine that cannot be used leaves every session without the lock
// functions, and each session tries again, inside the load lock.
void checkRetriedWithout(Checks& checks, const char* path) {
    // Installed before the first try and removed before the checks, so that only the two loads are
    // counted.
    vudynlib::setLoadHook([] { ++loadLockEntries; });
    const ClientLockFunctions first = loadFrom(path);
    const ClientLockFunctions second = loadFrom(path);
    vudynlib::setLoadHook(nullptr);
    checks.expect(isUnavailable(first), "first unavailable");
    checks.expect(isUnavailable(second), "second unavailable");
    // Two sessions make two loads: a failed try is not remembered, so an engine that turns up
    // later could still be found.
    checks.equal(iviLoadCountForTesting(), 2, "loads");
    checks.equal(clientLockOnce().loaded.load(), 0, "loaded");
    // A lower bound, since other work under the same load lock may enter the hook too.
    checks.expect(loadLockEntries.load() >= 2, "each try inside the load lock");
}

// The engine-missing error of a wrapper: code, context and usage.
void checkEngineMissing(Checks& checks, const OwnedStatus& status, int64_t line) {
    // `line` is the source position the wrapper writes into its error. Lock and unlock have
    // different ones, so this also tells which wrapper reported the error.
    const auto read = vutest::parseRaisedStatus(status.code, status.json, atat_test::entryText);
    checks.equal(read.code, kDllFailedToLoad, "code");
    checks.equal(read.file, std::string("vusdo/lockStep/clientLockController"), "file");
    checks.equal(read.line, line, "line");
    checks.equal(read.component, std::string("vu3710api"), "component");
    checks.equal(read.errorConstant, std::string("vumxl::kErrorDllFailedToLoad"), "constant");
    checks.equal(read.translator, std::string("mxlator_vu3710API"), "translator");
    checks.equal(read.entries.size(), 1u, "entries");
    // The size check above only records a failure and does not stop, so the element access needs
    // its own guard.
    if (!read.entries.empty()) {
        checks.equal(read.entries[0], std::string("usage kUsageTypeLibraryName=libivi.so (string)"),
                     "usage");
    }
}

// Only looks at the initial values of the load-once record and loads nothing, so it can run in the
// test process itself.
TEST(ClientLockNames, TheEngineIsLoadedByItsUnversionedName) {
    EXPECT_STREQ(kIviLibrary, "libivi.so");
    EXPECT_EQ(clientLockOnce().backoffMs, 1);
    EXPECT_EQ(clientLockOnce().load, &loadIviLibrary);
    EXPECT_EQ(clientLockOnce().unload, &unloadIviLibrary);
}

TEST_F(ClientLockControllerTest, PresentEngineLoadsOnceForConcurrentSessions) {
    runInOwnProcess([](Checks& checks) {
        setIviLibraryForTesting(VU_TEST_IVI_LOCK_LIBRARY);
        // Sized before the threads start and not changed afterwards, because each thread keeps a
        // reference to its own element.
        std::vector<ClientLockFunctions> records(8);
        std::vector<std::thread> threads;
        for (auto& record : records) {
            threads.emplace_back([&record] { loadClientLockFunctions(record); });
        }
        // All threads must have ended before the records are read, since the records themselves
        // are not synchronized.
        for (auto& thread : threads) thread.join();
        for (const auto& record : records) checks.expect(isAvailable(record), "available");
        ClientLockFunctions later;
        loadClientLockFunctions(later);
        checks.expect(isAvailable(later), "available later");
        // Eight concurrent calls and the later one, nine in all, have to share a single load;
        // `busy` must be back at 0 once nobody is loading.
        checks.equal(iviLoadCountForTesting(), 1, "loads");
        checks.equal(clientLockOnce().loaded.load(), 1, "loaded");
        checks.equal(clientLockOnce().busy.load(), 0, "busy");
    });
}

TEST_F(ClientLockControllerTest, WrappersMergeTheEnginesCodes) {
    runInOwnProcess([](Checks& checks) {
        ClientLockFunctions record = loadFrom(VU_TEST_IVI_LOCK_LIBRARY);
        TestEngine engine(VU_TEST_IVI_LOCK_LIBRARY);
        checks.expect(engine.loaded(), "engine loaded");
        if (!engine.loaded()) return;

        // The worse code wins and the first of two warnings stays. A status of 2 keeps its 2 when
        // the engine returns 3, but becomes -9 when it returns -9. A status of -1 stays as it is
        // and the engine is not called.
        const struct {
            const char* name;
            int32_t before;
            int32_t engineCode;
            int32_t after;
            bool called;
        } cases[] = {
            {"success", 0, 0, 0, true},
            {"warning into a clean status", 0, 3, 3, true},
            {"warning into a warning", 2, 3, 2, true},
            {"error into a warning", 2, -9, -9, true},
            {"error into a clean status", 0, -9, -9, true},
            {"failed status", -1, -9, -1, false},
        };
        for (const auto& c : cases) {
            OwnedStatus status;
            status.code = c.before;
            bool handled = false;
            // The counter runs on through all cases, so each case compares the difference to its
            // own starting value.
            const int calls = engine.lockCalls();
            engine.setNextResult(c.engineCode);
            record.functions.lock(5, &handled, &status);
            // The engine consumes the result when it is called, but the case with the failed
            // status does not call it. Without this reset its -9 would stay pending and be
            // returned by the next call.
            engine.setNextResult(0);
            checks.equal(status.code, c.after, std::string(c.name) + " code");
            // True is expected in all cases, also for an engine error and for the failed status
            // where the engine is not called, although it starts as false each time.
            checks.expect(handled, std::string(c.name) + " handled");
            checks.equal(engine.lockCalls() - calls, c.called ? 1 : 0,
                         std::string(c.name) + " calls");
            // Both cases in which the engine's error is newly raised must also carry a context
            // that names the lock wrapper.
            if (c.after == -9 && c.called) {
                const auto read =
                    vutest::parseRaisedStatus(status.code, status.json, atat_test::entryText);
                checks.equal(read.line, int64_t{50}, "lock line");
                checks.equal(read.file, std::string("vusdo/lockStep/clientLockController"),
                             "lock file");
            }
        }
        checks.equal(engine.lastSession(), uintptr_t{5}, "session");

        // Session 0 is no session: nothing is called, handled is false.
        OwnedStatus status;
        // Starts as true so that the wrapper has to write the false; left at false, an untouched
        // output would look the same.
        bool handled = true;
        record.functions.lock(0, &handled, &status);
        checks.expect(!handled, "session 0 not handled");
        record.functions.unlock(0, &status);
        checks.equal(status.code, 0, "session 0 status");

        engine.setNextResult(-7);
        record.functions.unlock(6, &status);
        const auto read = vutest::parseRaisedStatus(status.code, status.json, atat_test::entryText);
        checks.equal(read.code, -7, "unlock code");
        checks.equal(read.line, int64_t{71}, "unlock line");
        // One call in total, which also shows that the unlock of session 0 above did not reach the
        // engine.
        checks.equal(engine.unlockCalls(), 1, "unlock calls");
        record.functions.unlock(6, &status);  // failed status: no call
        checks.equal(engine.unlockCalls(), 1, "no unlock into a failed status");
    });
}

TEST_F(ClientLockControllerTest, AbsentEngineIsRetriedByEverySession) {
    runInOwnProcess([](Checks& checks) {
        vutest::TempDirectory dir;
        // The directory is fresh and nothing creates the file, so this path cannot be opened even
        // where a real engine is installed.
        const std::string absent = dir.file("libivi.so");
        checkRetriedWithout(checks, absent.c_str());

        OwnedStatus status;
        bool handled = false;
        // Called directly, because the records made above hold null pointers. The wrapper must
        // report the missing engine and leave `handled` alone.
        lockSession(5, &handled, &status);
        checkEngineMissing(checks, status, 46);
        checks.expect(!handled, "handled unchanged");
    });
}

TEST_F(ClientLockControllerTest, EngineLackingAnEntryPointIsNotUsed) {
    runInOwnProcess([](Checks& checks) {
        // This build can be opened and has the lock entry point, but looking up the unlock one
        // fails. That must count as no engine at all, with the same retries as for a missing file.
        checkRetriedWithout(checks, VU_TEST_IVI_LOCK_INCOMPLETE_LIBRARY);

        // The library stays loaded: a child forked while it was unmapped
        // would die at its own first load.
        void* kept = dlopen(VU_TEST_IVI_LOCK_INCOMPLETE_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
        checks.expect(kept != nullptr, "incomplete engine still loaded");
        // Gives back only the reference that the probe above took, so the library stays mapped.
        if (kept != nullptr) dlclose(kept);

        // The lock entry alone is not kept either.
        OwnedStatus status;
        bool handled = false;
        // The loaded library does contain a lock entry, so an error here shows that the loader did
        // not keep half a pair.
        lockSession(5, &handled, &status);
        checkEngineMissing(checks, status, 46);
        OwnedStatus unlock;
        unlockSession(5, &unlock);
        checkEngineMissing(checks, unlock, 67);
    });
}

TEST_F(ClientLockControllerTest, AfterTheExitUnloadTheWrappersReportTheMissingEngine) {
    runInOwnProcess([](Checks& checks) {
        ClientLockFunctions record = loadFrom(VU_TEST_IVI_LOCK_LIBRARY);
        checks.expect(isAvailable(record), "available");

        // Calls the exit hook by hand, so that the state after the unload can still be examined by
        // a living process.
        releaseIviLibraryAtExit(&clientLockOnce());
        checks.equal(clientLockOnce().loaded.load(), 0, "loaded");
        // Created only after the release: an instance made earlier would hold its own reference,
        // and the engine would stay mapped.
        TestEngine engine(VU_TEST_IVI_LOCK_LIBRARY);
        checks.expect(engine.handle == nullptr, "engine closed");

        OwnedStatus status;
        // Starts as true here and as false in the absent-engine test; together they show that the
        // wrapper does not write it when the engine is missing.
        bool handled = true;
        record.functions.lock(5, &handled, &status);
        checkEngineMissing(checks, status, 46);
        checks.expect(handled, "handled unchanged");
        OwnedStatus unlock;
        record.functions.unlock(5, &unlock);
        checkEngineMissing(checks, unlock, 67);

        releaseIviLibraryAtExit(&clientLockOnce());  // nothing left to unload
        releaseIviLibraryAtExit(nullptr);
    });
}

// Where a forked child's exit hook would report an unload (the unload takes
// the load lock).
int childUnloads = -1;

// The exit hook's unload belongs to the process that loaded the engine: a
// child forked after the load and ending by exit() leaves it (its exit hook
// finds the load its parent's).
TEST_F(ClientLockControllerTest, AForkedChildsExitLeavesTheEngineToItsParent) {
    runInOwnProcess([](Checks& checks) {
        // A child hung in its exit (an unload behind a lock copied taken)
        // ends this process, which then fails the test.
        alarm(60);
        ClientLockFunctions record = loadFrom(VU_TEST_IVI_LOCK_LIBRARY);
        checks.expect(isAvailable(record), "available");
        // Carries one bit of news from the child: a byte means that its exit took the load lock,
        // end of file means that it did not.
        int unloads[2];
        checks.expect(pipe(unloads) == 0, "pipe");
        const pid_t pid = fork();
        if (pid == 0) {
            close(unloads[0]);
            childUnloads = unloads[1];
            // Set after the fork, so only the child reports. The lambda has no captures, which is
            // why the descriptor goes through a global.
            vudynlib::setLoadHook([] { (void)!write(childUnloads, "u", 1); });
            // Has to be std::exit, because _exit would skip the exit hook that is being tested.
            std::exit(0);
        }
        // Without closing its own write end, the parent's read below would wait forever, as end of
        // file only comes when the last writer is closed.
        close(unloads[1]);
        checks.expect(pid > 0, "forked");
        char seen = 0;
        // read returns 0 at end of file, so the child ended without writing; 1 would mean that it
        // went into an unload.
        checks.equal(read(unloads[0], &seen, 1), 0, "the child's exit took the load lock");
        close(unloads[0]);
        int status = -1;
        checks.equal(waitpid(pid, &status, 0), pid, "waited");
        checks.expect(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the child ended by exit(0)");
        // The child's exit must not have touched this process: the engine is still mapped and
        // still counted as loaded.
        TestEngine engine(VU_TEST_IVI_LOCK_LIBRARY);
        checks.expect(engine.loaded(), "still loaded here");
        checks.equal(clientLockOnce().loaded.load(), 1, "loaded");
    });
}

TEST_F(ClientLockControllerTest, UnloadWaitsForRunningWrappers) {
    runInOwnProcess([](Checks& checks) {
        ClientLockFunctions record = loadFrom(VU_TEST_IVI_LOCK_LIBRARY);
        std::atomic<bool> started{false};
        std::atomic<int> unexpected{0};
        std::thread locker([&] {
            // Enough calls to keep the wrapper busy while the main thread unloads. The loop goes
            // on after the unload, so later calls meet the missing engine.
            for (int i = 0; i < 20000; ++i) {
                OwnedStatus status;
                bool handled = false;
                record.functions.lock(9, &handled, &status);
                started = true;
                // A call may hit the engine, giving 0, or come too late, giving the load error;
                // another code is a failure. A call into an unmapped engine would crash the child
                // and fail the test that way.
                if (status.code != 0 && status.code != kDllFailedToLoad) ++unexpected;
            }
        });
        while (!started) std::this_thread::yield();
        // Starts only after at least one lock call has returned, so that the unload runs against a
        // thread that is really using the wrapper.
        releaseIviLibraryAtExit(&clientLockOnce());
        locker.join();
        checks.equal(unexpected.load(), 0, "unexpected codes");
    });
}

TEST_F(ClientLockControllerTest, TheSyncLibraryLocksThroughTheSessionsPair) {
    runInOwnProcess([](Checks& checks) {
        quorin_test::QuorinStandIn standIn;
        if (!standIn.available()) return;
        ClientLockFunctions record = loadFrom(VU_TEST_IVI_LOCK_LIBRARY);
        {
            // The client gets the address of the function pair inside `record`, so the record has
            // to outlive it; the inner block makes sure that the client is destroyed first.
            quorinch::QUORINClientImpl client(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, &record.functions, 31);
            client.registerSession(31);
            TestEngine engine(VU_TEST_IVI_LOCK_LIBRARY);
            OwnedStatus status;
            bool handled = false;
            checks.expect(standIn.lockSession(31, &handled, &status), "lock reached");
            checks.expect(handled, "handled");
            checks.expect(standIn.unlockSession(31, &status), "unlock reached");
            checks.equal(status.code, 0, "status");
            checks.equal(engine.lockCalls(), 1, "lock calls");
            checks.equal(engine.unlockCalls(), 1, "unlock calls");
            checks.equal(engine.lastSession(), uintptr_t{31}, "session number");
        }
    });
}

}  // namespace

}  // namespace client_lock_controller_test
