// A forked process that holds "PXI1Slot2" through the driver's public open
// with AutoCloseBehavior:AnyProcess and, once told to, reads an attribute of
// its session and closes it, reporting each result: whether an open or call
// of this process cost another program its session.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include "vuDavuv3710.h"

class AnyProcessHolder {
  public:
    AnyProcessHolder() {
        if (pipe(toChild_) != 0 || pipe(fromChild_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) run();
        close(toChild_[0]);
        close(fromChild_[1]);
    }
    ~AnyProcessHolder() {
        close(toChild_[1]);
        close(fromChild_[0]);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    AnyProcessHolder(const AnyProcessHolder&) = delete;
    AnyProcessHolder& operator=(const AnyProcessHolder&) = delete;

    bool started() const { return pid_ > 0; }
    // The child's open, its read after the go and its close, in this order.
    bool next(ViStatus& result) {
        return read(fromChild_[0], &result, sizeof result) == sizeof result;
    }
    void go() { (void)!write(toChild_[1], "g", 1); }
    // True when the child ended by itself with 0.
    bool endedWell() {
        int status = 0;
        const bool ended = waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

  private:
    [[noreturn]] void run() {
        alarm(60);
        close(toChild_[1]);
        close(fromChild_[0]);
        ViSession vi = VI_NULL;
        const ViStatus opened =
            vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE, VI_FALSE,
                                        "Simulate=0,DriverSetup=AutoCloseBehavior:AnyProcess", &vi);
        (void)!write(fromChild_[1], &opened, sizeof opened);
        char go = 0;
        if (opened >= 0 && read(toChild_[0], &go, 1) == 1) {
            ViInt32 type = 0;
            const ViStatus got =
                vuDavuv3710_GetAttributeViInt32(vi, "", VUSCOPE_ATTR_ACQUISITION_TYPE, &type);
            (void)!write(fromChild_[1], &got, sizeof got);
            const ViStatus closed = vuDavuv3710_close(vi);
            (void)!write(fromChild_[1], &closed, sizeof closed);
        }
        _exit(0);
    }

    int toChild_[2] = {-1, -1};
    int fromChild_[2] = {-1, -1};
    pid_t pid_ = -1;
};
