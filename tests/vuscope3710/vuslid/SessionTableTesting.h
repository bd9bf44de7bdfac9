// Helpers of the session-table tests: the whole table stack over a base name
// in the test's state folder, child processes with a ready signal, and removal
// of the named semaphores the children and the test leave behind.
#pragma once

#include <glob.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "vuscope3710/vuslid/SidlTesting.h"
#include "vuslid/SessionTableStack.h"

namespace vuslid::testing {

// The session table's objects over base, built at once.
struct SessionStack : SessionTableStack {
    SessionStack(const std::string& base, vuerr::Status& status) : SessionTableStack(base.c_str()) {
        build(status);
    }
};

// A session using every channel of the device.
inline SessionDescription wholeDevice(uint64_t session, int32_t autoClose, int32_t priority = 0) {
    SessionDescription d;
    d.session = session;
    d.autoClose = autoClose;
    d.channelMask = SessionInformationManager::kAllChannels;
    d.channelCount = 64;
    d.priority = priority;
    d.resourceName = "PXI1Slot2";
    return d;
}

// Runs body in a child process; the child writes one byte to ready() when it
// wants the parent to go on, and ends with body's result (kThrew when body
// throws: the child never returns into the test program's own course).
class Child {
  public:
    static constexpr int kThrew = 125;
    explicit Child(const std::function<int(int readyFd)>& body) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            int code = kThrew;
            try {
                code = body(fds[1]);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "the child's body threw: %s\n", error.what());
            } catch (...) {
                std::fprintf(stderr, "the child's body threw\n");
            }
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
