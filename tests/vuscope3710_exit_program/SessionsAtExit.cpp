// A user's program that ends with driver sessions open, through exit() or a
// return from main, run by the tests of a program's end (SessionsAtExitTest).
// It takes the state folder and the data root from the relocation map that
// VURELOCATIONS_MAP names, as a user's program does. Every mode ends with
// SIGALRM when it hangs.
//
//   hold <Never|SameProcess|AnyProcess> <exit|return> <delay us>
//       opens the real device "PXI1Slot2" with that auto-close behaviour and a
//       simulated session, writes "ready", waits for a byte on its input, waits
//       the delay and ends with both sessions open.
//   request
//       opens and closes a simulated session, writes "ready", waits for a byte
//       on its input, opens "PXI1Slot2" closable from any process, writes the
//       status and closes what it opened.
//   take <opens> <seed> <exit|return>
//       writes "ready", waits for a byte on its input, then opens and closes
//       "PXI1Slot2" closable from any process opens times (each session may be
//       closed for another process meanwhile), writes "<granted> <timed out>
//       <refused> <other> <first other>" and ends with its last session open.
//   keep <Never|SameProcess|AnyProcess> <none|exit|_exit> <exit|return>
//       opens "PXI1Slot2" with that auto-close behaviour; unless none, forks a
//       child that ends at once that way without calling the driver, waits
//       for it and writes "child <status>" when it did not end with 0. Writes
//       "ready", waits for a byte on its input, writes the status of a commit
//       on its session (which another process may have closed meanwhile) and
//       ends with it open.
//   ask <tries>
//       as request, but asks again while the holder's watcher does not reply
//       in time (at most tries opens; a loaded machine slows its close).
//   unshared <mode> <arguments>
//       runs the mode in a pid namespace of its own (unshare --pid --fork
//       --mount-proc), which ends with this process.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "vuDavuv3710.h"

namespace {

constexpr ViStatus kReplyTimedOut = -52007;
constexpr ViStatus kResourceReserved = static_cast<ViStatus>(0xBFFA402Eu);
constexpr const char* kDevice = "PXI1Slot2";
constexpr const char* kAnyProcess = "Simulate=0,DriverSetup=AutoCloseBehavior:AnyProcess";

ViStatus open(const char* resource, const std::string& options, ViSession* vi) {
    return vuDavuv3710_InitWithOptions(const_cast<ViRsrc>(resource), VI_FALSE, VI_FALSE,
                                       const_cast<ViString>(options.c_str()), vi);
}

void say(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// Writes "ready" and waits for the test's go (false when the input ended).
bool readyAndWait() {
    say("ready\n");
    char go = 0;
    return read(STDIN_FILENO, &go, 1) == 1;
}

// The program's end: exit() runs the exit handlers from here, a return
// from main runs them after main.
int end(const char* how) {
    if (std::strcmp(how, "exit") == 0) std::exit(0);
    return 0;
}

int hold(const char* behaviour, const char* how, long delayUs) {
    ViSession device = 0;
    ViSession simulated = 0;
    const ViStatus opened = open(
        kDevice, std::string("Simulate=0,DriverSetup=AutoCloseBehavior:") + behaviour, &device);
    const ViStatus openedSimulated =
        open("PXI1Slot9", "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe", &simulated);
    if (opened < 0 || openedSimulated < 0) {
        std::fprintf(stderr, "open: %d, simulated: %d\n", opened, openedSimulated);
        return 2;
    }
    if (!readyAndWait()) return 3;
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    return end(how);
}

int request() {
    ViSession vi = 0;
    if (open("PXI1Slot9", "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe", &vi) < 0 ||
        vuDavuv3710_close(vi) < 0)
        return 2;
    if (!readyAndWait()) return 3;
    const ViStatus opened = open(kDevice, kAnyProcess, &vi);
    std::printf("%d\n", opened);
    std::fflush(stdout);
    if (opened >= 0) vuDavuv3710_close(vi);
    return 0;
}

int take(int opens, unsigned seed, const char* how) {
    if (!readyAndWait()) return 3;
    std::mt19937 random(seed);
    int granted = 0;
    int timedOut = 0;
    int refused = 0;
    int other = 0;
    ViStatus firstOther = 0;
    for (int i = 0; i < opens; ++i) {
        ViSession vi = 0;
        const ViStatus opened = open(kDevice, kAnyProcess, &vi);
        if (opened >= 0) {
            ++granted;
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
            // The last one stays open to the end.
            if (i + 1 < opens) vuDavuv3710_close(vi);
        } else if (opened == kReplyTimedOut) {
            ++timedOut;
        } else if (opened == kResourceReserved) {
            ++refused;
        } else if (other++ == 0) {
            firstOther = opened;
        }
    }
    std::printf("%d %d %d %d %d\n", granted, timedOut, refused, other, firstOther);
    std::fflush(stdout);
    return end(how);
}

int keep(const char* behaviour, const std::string& child, const char* how) {
    ViSession vi = 0;
    const ViStatus opened = open(
        kDevice, std::string("Simulate=0,DriverSetup=AutoCloseBehavior:") + behaviour, &vi);
    if (opened < 0) {
        std::fprintf(stderr, "open: %d\n", opened);
        return 2;
    }
    if (child != "none") {
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) return 4;
        if (pid == 0) {
            if (child == "exit") std::exit(0);
            _exit(0);
        }
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::printf("child %d\n", status);
    }
    if (!readyAndWait()) return 3;
    std::printf("%d\n", vuDavuv3710_Commit(vi));
    std::fflush(stdout);
    return end(how);
}

int ask(int tries) {
    ViSession vi = 0;
    if (open("PXI1Slot9", "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe", &vi) < 0 ||
        vuDavuv3710_close(vi) < 0)
        return 2;
    if (!readyAndWait()) return 3;
    ViStatus opened = kReplyTimedOut;
    for (int i = 0; i < tries && opened == kReplyTimedOut; ++i) opened = open(kDevice, kAnyProcess, &vi);
    std::printf("%d\n", opened);
    std::fflush(stdout);
    if (opened >= 0) vuDavuv3710_close(vi);
    return 0;
}

// The mode of arguments in a pid namespace of its own; the namespace's first
// process (this program again) is killed when this one ends.
int unshared(char** arguments) {
    std::vector<char*> argv{const_cast<char*>("unshare"), const_cast<char*>("--pid"),
                            const_cast<char*>("--fork"), const_cast<char*>("--mount-proc"),
                            const_cast<char*>("--kill-child")};
    for (char** argument = arguments; *argument != nullptr; ++argument) argv.push_back(*argument);
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::perror("unshare");
    return 5;
}

}  // namespace

int main(int argc, char** argv) {
    alarm(300);  // the tests' own deadlines come first
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "hold" && argc == 5) return hold(argv[2], argv[3], std::atol(argv[4]));
    if (mode == "request" && argc == 2) return request();
    if (mode == "take" && argc == 5)
        return take(std::atoi(argv[2]), static_cast<unsigned>(std::atoi(argv[3])), argv[4]);
    if (mode == "keep" && argc == 5) return keep(argv[2], argv[3], argv[4]);
    if (mode == "ask" && argc == 3) return ask(std::atoi(argv[2]));
    if (mode == "unshared" && argc > 2) {
        argv[1] = argv[0];  // the program runs again with the rest
        return unshared(argv + 1);
    }
    std::fprintf(stderr, "usage: see the head of SessionsAtExit.cpp\n");
    return 64;
}
