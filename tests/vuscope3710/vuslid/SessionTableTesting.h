// Helpers of the session-table tests: the whole table stack over a base name
// in the test's state folder, child processes with a ready signal, and removal
// of the named semaphores the children and the test leave behind.
#pragma once

#include <glob.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "vuscope3710/vuslid/SidlTesting.h"
#include "vuslid/GrowableSharedMemory.h"
#include "vuslid/SessionInformationManager.h"

namespace vuslid::testing {

// Table, auto-close manager and manager as the process-wide holder builds
// them, over the names derived from base.
struct SessionStack {
    ProcessChecker checker;
    std::string baseName;
    std::string mutexName;
    CrossProcessAutoCloseSharedObjectsFactory objects;
    CrossProcessAutoCloseThreadFactory watchers{objects};
    CrossProcessAutoCloseThreadSignallerFactory signallers{objects};
    std::unique_ptr<SessionInformationTable> table;
    std::unique_ptr<MutexCrossProcess> mutex;
    std::unique_ptr<AutoCloseManager> autoClose;
    std::unique_ptr<SessionInformationManager> manager;

    SessionStack(const std::string& base, vuerr::Status& status,
                 ProcessCheckerInterface* checkerOverride = nullptr)
        : baseName(base), mutexName(base + "AutoCloseManagerMutex"), objects(baseName.c_str(), 4) {
        table = std::make_unique<SessionInformationTable>(
            std::make_unique<GrowableSharedMemory>(base.c_str(), status));
        {
            ScopedLock guard(*table, status);
            table->initialise(status);
        }
        mutex = std::make_unique<MutexCrossProcess>(mutexName.c_str(), status);
        autoClose = std::make_unique<AutoCloseManager>(*mutex, watchers, signallers);
        manager = std::make_unique<SessionInformationManager>(
            *autoClose, checkerOverride ? *checkerOverride : checker, *table);
    }
    ~SessionStack() {
        manager.reset();
        autoClose.reset();
    }
};

// Runs body in a child process; the child writes one byte to ready() when it
// wants the parent to go on, and ends with body's result.
class Child {
  public:
    explicit Child(const std::function<int(int readyFd)>& body) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const int code = body(fds[1]);
            _exit(code);
        }
        close(fds[1]);
        readFd_ = fds[0];
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            wait();
        }
        if (readFd_ >= 0) close(readFd_);
    }

    pid_t pid() const { return pid_; }
    // Waits up to timeoutMs for the child's ready byte.
    bool waitReady(int timeoutMs = 10000) {
        pollfd p{readFd_, POLLIN, 0};
        char c;
        return poll(&p, 1, timeoutMs) == 1 && read(readFd_, &c, 1) == 1;
    }
    // The child's exit code (-signal when killed).
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    static void signalReady(int fd) {
        const char c = 1;
        (void)!write(fd, &c, 1);
    }

  private:
    pid_t pid_ = -1;
    int readFd_ = -1;
    bool reaped_ = false;
};

// Unlinks the named semaphores whose names match pattern ("vuX*").
inline void removeSemaphores(const std::string& pattern) {
    glob_t found{};
    if (glob(("/dev/shm/sem." + pattern).c_str(), 0, nullptr, &found) == 0)
        for (size_t i = 0; i < found.gl_pathc; ++i) unlink(found.gl_pathv[i]);
    globfree(&found);
}

// A state folder and a base name of this test program for one test; the
// semaphores under that base are removed afterwards.
class SessionTableTest : public StateDirTest {
  protected:
    void SetUp() override {
        StateDirTest::SetUp();
        base_ = "vuTestSessions" + std::to_string(getpid());
    }
    void TearDown() override {
        removeSemaphores(base_ + "*");
        StateDirTest::TearDown();
    }

    std::string base_;
};

inline const uint8_t kDeviceA[16] = {0xA};
inline const uint8_t kDeviceB[16] = {0xB};

}  // namespace vuslid::testing
