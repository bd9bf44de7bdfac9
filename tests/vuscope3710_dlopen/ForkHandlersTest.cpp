// A program's own fork handlers that call the driver, which the program loads
// at run time: one handler of the three (prepare, parent, child), registered
// before the driver is loaded or after. Prepare and parent read an attribute
// of the parent's simulated session, child opens, reads and closes a session
// of its own. Registered before, a handler runs while the driver is held for
// the fork (glibc runs prepare handlers in the reverse order of registration,
// parent and child handlers in order): each call is refused at once and the
// fork goes on; registered after, each call succeeds. Five forks a row, each
// under an alarm; then the parent's own read and close succeed. Each row runs
// in a process of its own, which loads the driver after it was started.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"

namespace vutest {
namespace forkhandlers {
namespace {

// The driver's refusal of a call from a fork handler while it is held for
// the fork.
constexpr ViStatus kRefusedInFork = static_cast<ViStatus>(0xBFFA4039);
constexpr int kForks = 5;
// Far longer than a fork takes on a loaded machine; the child's own alarm is
// set by its handler, the parent waits for the child somewhat longer.
constexpr unsigned kAlarmSeconds = 20;
constexpr int kChildWaitMs = 30'000;
// The row's process as a whole, between the forks.
constexpr unsigned kRowAlarmSeconds = 120;
constexpr const char* kSimulated = "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe";

enum class Handler { Prepare, Parent, Child };

struct Row {
    const char* name;
    Handler handler;
    bool registeredBefore;  // before the driver is loaded
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

// The driver's exports the handlers and the row call, resolved by name.
struct DriverCalls {
    explicit DriverCalls(void* library)
        : open(reinterpret_cast<decltype(open)>(dlsym(library, "vuDavuv3710_InitWithOptions"))),
          close(reinterpret_cast<decltype(close)>(dlsym(library, "vuDavuv3710_close"))),
          readReal64(reinterpret_cast<decltype(readReal64)>(
              dlsym(library, "vuDavuv3710_GetAttributeViReal64"))),
          errorMessage(reinterpret_cast<decltype(errorMessage)>(
              dlsym(library, "vuDavuv3710_GetErrorMessage"))) {}
    bool complete() const {
        return open != nullptr && close != nullptr && readReal64 != nullptr &&
               errorMessage != nullptr;
    }

    decltype(&vuDavuv3710_InitWithOptions) open;
    decltype(&vuDavuv3710_close) close;
    decltype(&vuDavuv3710_GetAttributeViReal64) readReal64;
    decltype(&vuDavuv3710_GetErrorMessage) errorMessage;
};

// What the handlers share with the row's process: set before the forks.
struct HandlerState {
    const DriverCalls* calls = nullptr;
    Handler handler = Handler::Prepare;
    ViSession parentSession = VI_NULL;
    bool armed = false;
    // The statuses of the handler's calls in the last fork: prepare and
    // parent the read; child the open, the read and the close.
    ViStatus results[3] = {};
    int count = 0;
};
HandlerState state;

ViStatus readRange(ViSession vi) {
    ViReal64 range = 0.0;
    return state.calls->readReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &range);
}

void onPrepare() {
    if (state.armed && state.handler == Handler::Prepare)
        state.results[state.count++] = readRange(state.parentSession);
}

void onParent() {
    if (state.armed && state.handler == Handler::Parent)
        state.results[state.count++] = readRange(state.parentSession);
}

void onChild() {
    if (!state.armed) return;
    alarm(kAlarmSeconds);  // not inherited: the child's own
    if (state.handler != Handler::Child) return;
    ViSession vi = VI_NULL;
    state.results[state.count++] =
        state.calls->open(const_cast<ViRsrc>("PXI1Slot3"), VI_FALSE, VI_FALSE, kSimulated, &vi);
    state.results[state.count++] = readRange(vi);
    state.results[state.count++] = state.calls->close(vi);
}

void registerHandlers() {
    if (pthread_atfork(onPrepare, onParent, onChild) != 0) {
        std::fprintf(stderr, "pthread_atfork failed\n");
        std::exit(2);
    }
}

// Whether the last fork's handler calls all returned expected.
bool handlerCallsReturned(ViStatus expected, int calls) {
    if (state.count != calls) return false;
    for (int i = 0; i < calls; ++i)
        if (state.results[i] != expected) return false;
    return true;
}

std::string lastResults() {
    std::string text;
    for (int i = 0; i < state.count; ++i)
        text += (i != 0 ? ", " : "") + std::to_string(state.results[i]);
    return "[" + text + "]";
}

// The child's end: 0 when its handler's calls (if it was the child's)
// returned expected.
[[noreturn]] void endChild(ViStatus expected) {
    alarm(0);
    const bool ok = state.handler != Handler::Child || handlerCallsReturned(expected, 3);
    _exit(ok ? 0 : 1);
}

// The child's exit status, or a text saying why there is none (it was killed
// after kChildWaitMs).
std::string waitForChild(pid_t pid) {
    for (int waited = 0; waited < kChildWaitMs; ++waited) {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
            return "the child ended with status " + std::to_string(status);
        }
        if (ended < 0) return "waitpid failed";
        usleep(1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return "the child did not end";
}

// The row in the calling process, which has not loaded the driver: the
// failures, one a line (empty when all went well).
std::string runRow(const Row& row) {
    std::string failures;
    const auto fail = [&](const std::string& what) { failures += what + "\n"; };
    state.handler = row.handler;
    if (row.registeredBefore) registerHandlers();
    void* library = dlopen(VUSCOPE3710_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return dlerror();
    static const DriverCalls calls(library);
    if (!calls.complete()) return "an export is missing";
    state.calls = &calls;
    const ViStatus opened = calls.open(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE, VI_FALSE,
                                       kSimulated, &state.parentSession);
    if (opened != VI_SUCCESS) return "the parent's open: " + std::to_string(opened);
    if (!row.registeredBefore) registerHandlers();

    const ViStatus expected = row.registeredBefore ? kRefusedInFork : VI_SUCCESS;
    const int parentCalls = row.handler == Handler::Child ? 0 : 1;
    state.armed = true;
    for (int round = 0; round < kForks; ++round) {
        state.count = 0;
        alarm(kAlarmSeconds);
        const pid_t pid = fork();
        if (pid == 0) endChild(expected);
        alarm(kRowAlarmSeconds);
        if (pid < 0) {
            fail("fork failed");
            break;
        }
        const std::string child = waitForChild(pid);
        if (!child.empty()) fail("fork " + std::to_string(round) + ": " + child);
        if (!handlerCallsReturned(expected, parentCalls))
            fail("fork " + std::to_string(round) + ": the handler's calls returned " +
                 lastResults() + ", not " + std::to_string(expected));
    }
    state.armed = false;

    const ViStatus read = readRange(state.parentSession);
    if (read != VI_SUCCESS) fail("the parent's read after the forks: " + std::to_string(read));
    const ViStatus closed = calls.close(state.parentSession);
    if (closed != VI_SUCCESS) fail("the parent's close: " + std::to_string(closed));
    char text[1024] = "";
    if (calls.errorMessage(VI_NULL, kRefusedInFork, sizeof text, text) < 0 ||
        std::strstr(text, "called from a fork handler") == nullptr)
        fail(std::string("the refusal's text: ") + text);
    return failures;
}

class ForkHandlers : public ::testing::TestWithParam<Row> {};

TEST_P(ForkHandlers, CallTheDriverRefusedWhileItIsHeldForTheForkServedOtherwise) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(kRowAlarmSeconds);
            const std::string failures = runRow(GetParam());
            std::fputs(failures.c_str(), stderr);
            std::exit(failures.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, ForkHandlers,
    ::testing::Values(Row{"PrepareRegisteredBefore", Handler::Prepare, true},
                      Row{"ParentRegisteredBefore", Handler::Parent, true},
                      Row{"ChildRegisteredBefore", Handler::Child, true},
                      Row{"PrepareRegisteredAfter", Handler::Prepare, false},
                      Row{"ParentRegisteredAfter", Handler::Parent, false},
                      Row{"ChildRegisteredAfter", Handler::Child, false}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace forkhandlers
}  // namespace vutest
