// What the fork tests share: how long a step may take before it counts as
// hung, and the other whiles that a loaded machine stretches (the only parts
// of them that follow the load beside them: their work is fixed), and the
// naming of a hung process's stack. A process that the test may
// find hung installs stackOnSignal() first; the watch then sends it
// kStackSignal, and the process writes its calling thread's stack to the
// test's stack file before the watch ends it.
#pragma once

#include <execinfo.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "testing/AddressSanitizer.h"

namespace forkstress {

// The monotonic clock, in seconds.
inline double secondsNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A while that takes seconds on an idle machine, stretched by the load on
// the machine's cores (the one-minute load average over the cores online),
// at most 300 s.
inline int stretchedByTheLoad(double seconds) {
    double load = 0.0;
    if (getloadavg(&load, 1) != 1) load = 0.0;
    const long cores = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    const double stretch = std::max(1.0, load / static_cast<double>(cores));
    return static_cast<int>(std::min(300.0, seconds * stretch));
}

// 30 s (60 s with AddressSanitizer, under which an open beside a forking
// thread on a machine loaded several times over took more than 20 s),
// stretched by the load.
inline int hangSeconds() {
#ifdef VU_TEST_ASAN
    return stretchedByTheLoad(60.0);
#else
    return stretchedByTheLoad(30.0);
#endif
}

constexpr int kStackSignal = SIGUSR2;

namespace detail {
inline int& stackFile() {
    static int file = -1;
    return file;
}

inline void writeStack(int) {
    const int file = stackFile();
    if (file < 0) return;
    void* frames[64];
    const int count = backtrace(frames, 64);
    constexpr char kHeader[] = "--- a stack:\n";
    (void)!write(file, kHeader, sizeof kHeader - 1);
    backtrace_symbols_fd(frames, count, file);
}
}  // namespace detail

// The file that the stacks go to (made before the processes that write to
// it are forked, so that they share it), or -1.
inline int makeStackFile() {
    const int file = memfd_create("fork-stress-stacks", 0);
    detail::stackFile() = file;
    return file;
}

// Makes the calling process write a thread's stack to the stack file when
// that thread gets kStackSignal. backtrace() loads its unwinder at its first
// call: made here, before any fork, so that the handler loads nothing.
inline void stackOnSignal() {
    void* frames[4];
    (void)backtrace(frames, 4);
    struct sigaction action {};
    action.sa_handler = detail::writeStack;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(kStackSignal, &action, nullptr);
}

// Asks thread tid of process pid for its stack and gives it a moment to
// write it.
inline void askForStack(pid_t pid, pid_t tid) {
    syscall(SYS_tgkill, pid, tid, kStackSignal);
    std::this_thread::sleep_for(std::chrono::seconds(1));
}

// What the stack file holds (cleared after).
inline std::string takeStacks(int file) {
    if (file < 0) return {};
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t got = pread(file, buffer, sizeof buffer, at);
        if (got <= 0) break;
        text.append(buffer, static_cast<size_t>(got));
        at += got;
    }
    (void)!ftruncate(file, 0);
    lseek(file, 0, SEEK_SET);
    return text;
}

}  // namespace forkstress
