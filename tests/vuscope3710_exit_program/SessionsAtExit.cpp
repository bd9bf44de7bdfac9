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
//   closer <configuration> <before|after> <exit|return>
//       registers an exit handler before or after it opens the configuration's
//       sessions (real-any: "PXI1Slot2" closable from any process; real-any-
//       simulated: the same and two simulated sessions; real-same, real-never:
//       the device with that behaviour; simulated: two simulated sessions;
//       real-default: the device with no behaviour named) and ends with them
//       open. The handler closes them, opens and closes one more as the
//       first, and writes "closed" when every status was 0 (the statuses
//       otherwise).
//   looper <simulated|real> <fetch|measurement> <exit|return>
//       opens a session, starts a thread that initiates and fetches (or
//       fetches the amplitude spectrum) in a loop, writes "looping <status>"
//       with the status of the loop's first round and ends while it loops.
//   exiter <fetch|reopen> <delay us>
//       opens "PXI1Slot2"; the main thread fetches from it (or closes and
//       reopens it) in a loop, writes "looping <status>" after the first
//       round, and another thread calls exit() the delay after that round.
//   keep <Never|SameProcess|AnyProcess> <none|exit|_exit|open> <exit|return>
//       opens "PXI1Slot2" with that auto-close behaviour; unless none, forks a
//       child that ends at once that way without calling the driver (open:
//       that asks for "PXI1Slot2", opens and closes a simulated session and
//       ends by exit(), with 1 when the device was not refused), waits
//       for it and writes "child <status>" when it did not end with 0. Writes
//       "ready", waits for a byte on its input, writes the status of a commit
//       on its session (which another process may have closed meanwhile) and
//       ends with it open.
//   ask <tries>
//       as request, but asks again while the holder's watcher does not reply
//       in time (at most tries opens; a loaded machine slows its close).
//   fork <Never|SameProcess|AnyProcess> <ask|after-close> <idle|busy>
//       opens "PXI1Slot2" with that auto-close behaviour (busy: a thread
//       waits in a fetch from it, again and again, and the fork comes while
//       it waits) and forks a child that opens
//       "PXI1Slot2" closable from any process (asking again while a watcher
//       does not reply in time), closes it and ends by exit() (by _exit()
//       when busy). ask: the
//       child asks while the parent holds the device, and the parent closes
//       its session once the child has ended; after-close: the parent closes
//       its session first and the child asks then. Writes "child <status of
//       the child's open> close <status of the parent's close>".
//   forker <children>
//       opens a simulated session, starts a thread that waits in a fetch from
//       it, again and again, and forks children one after the other (each
//       while the thread waits)
//       that each open and close a simulated session and end by exit();
//       writes "ended <children that ended with 0> of <children>".
//   forks-beside-opens <forks>
//       a thread opens and closes "PXI1Slot2" (the real device) again and
//       again while the main thread forks children that end at once by
//       _exit(); writes "forked <forks> failures <failed opens or closes>"
//       (a fork that waits for ever ends the program by its alarm).
//   failed-parent <rounds>
//       in each round a process of its own (this one calls no driver
//       function) makes one open that is refused ("PXI1Slot99", a device that
//       is not installed) and no other, then forks a child that opens
//       "PXI1Slot2" closable from any process and tells its status; that
//       process then asks for the device (the child's watcher serves the
//       request; every third round it does not ask) while the child ends by
//       exit() 0-40 ms after the ask began, without closing. Writes "ended
//       <children that ended with 0 and left no auto-close file in the state
//       folder> of <rounds>".
//   idle
//       opens a simulated session, writes "ready", waits for a byte on its
//       input and ends (keeping the session table mapped meanwhile).
//   exec <Never|SameProcess|AnyProcess> <mode> <arguments>
//       opens "PXI1Slot2" with that auto-close behaviour and, with the session
//       open, replaces its image by this program running the mode.
//   unshared <mode> <arguments>
//       runs the mode in a pid namespace of its own (unshare --pid --fork
//       --mount-proc), which ends with this process.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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
constexpr const char* kSimulated = "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe";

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
            // Its text names what refused it (a file, its owner and mode).
            ViStatus code = 0;
            char text[1024] = "";
            vuDavuv3710_GetError(VI_NULL, &code, sizeof text, text);
            std::fprintf(stderr, "take: open %d: %s\n", opened, text);
        }
    }
    std::printf("%d %d %d %d %d\n", granted, timedOut, refused, other, firstOther);
    std::fflush(stdout);
    return end(how);
}

// A forked child's own sessions: the device its parent holds is refused to
// it, a simulated session opens and closes. 0 when each call answers so.
int openInChild() {
    ViSession vi = 0;
    const ViStatus refused = open(kDevice, "Simulate=0,DriverSetup=AutoCloseBehavior:Never", &vi);
    if (refused >= 0) vuDavuv3710_close(vi);
    ViSession simulated = 0;
    const bool opened = open("PXI1Slot9", kSimulated, &simulated) == 0;
    const bool closed = opened && vuDavuv3710_close(simulated) == 0;
    if (refused != kResourceReserved || !closed) {
        std::fprintf(stderr, "child: device %d, simulated %s\n", refused,
                     closed ? "closed" : "failed");
        return 1;
    }
    return 0;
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
            if (child == "open") std::exit(openInChild());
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

// --- A forked child's own sessions -------------------------------------------

// Asks for the device as a process of its own would, again while a holder's
// watcher does not reply in time (at most ten times: a loaded machine slows
// its close); the session it gets is closed at once.
ViStatus askForDevice() {
    ViSession vi = 0;
    ViStatus opened = kReplyTimedOut;
    for (int i = 0; i < 10 && opened == kReplyTimedOut; ++i) opened = open(kDevice, kAnyProcess, &vi);
    if (opened >= 0) vuDavuv3710_close(vi);
    return opened;
}

// Fetches that the waiting thread has started.
std::atomic<int> fetchesStarted{0};

// Starts a thread that stays inside the driver on vi: it initiates an
// acquisition whose software trigger never comes and fetches from it, each
// fetch waiting two seconds for the trigger, until the process ends (once
// the session is closed its calls fail at once).
bool startWaitingInDriver(ViSession vi) {
    if (vuDavuv3710_ConfigureVertical(vi, const_cast<ViChar*>("0"), 10.0, 0.0,
                                      VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE) < 0 ||
        vuDavuv3710_ConfigureHorizontalTiming(vi, 1.0e9, 1000, 50.0, 1, VI_TRUE) < 0 ||
        vuDavuv3710_ConfigureTriggerSoftware(vi, 0.0, 0.0) < 0 ||
        vuDavuv3710_InitiateAcquisition(vi) < 0)
        return false;
    std::thread([vi] {
        std::vector<ViReal64> samples(1000);
        for (;;) {
            vu3710API_WaveformInfo info{};
            fetchesStarted.fetch_add(1);
            const auto start = std::chrono::steady_clock::now();
            vuDavuv3710_Fetch(vi, const_cast<ViChar*>("0"), 2.0, 1000, samples.data(), &info);
            if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(100))
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }).detach();
    return true;
}

// Returns a moment after the waiting thread has started its next fetch, so
// that a fork finds it waiting for the trigger, not amid the calls around
// the wait (a child's leak check would count what those hold on the
// thread's stack, which the child does not have).
void whileAFetchWaits() {
    const int started = fetchesStarted.load();
    while (fetchesStarted.load() == started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

int forkChild(const char* behaviour, const std::string& when, const std::string& load) {
    ViSession vi = 0;
    const ViStatus opened = open(
        kDevice, std::string("Simulate=0,DriverSetup=AutoCloseBehavior:") + behaviour, &vi);
    if (opened < 0 || (load == "busy" && !startWaitingInDriver(vi))) {
        std::fprintf(stderr, "open: %d\n", opened);
        return 2;
    }
    const bool afterClose = when == "after-close";
    int go[2];
    int answer[2];
    if (pipe(go) != 0 || pipe(answer) != 0) return 4;
    if (load == "busy") whileAFetchWaits();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return 4;
    if (pid == 0) {
        alarm(60);  // a hang of the child ends it by SIGALRM, which its parent reports
        char byte = 0;
        if (afterClose && read(go[0], &byte, 1) != 1) std::exit(3);
        const ViStatus status = askForDevice();
        (void)!write(answer[1], &status, sizeof status);
        // Beside a busy parent, by _exit: the child may have inherited what
        // the waiting thread's call held on its stack, which a sanitized
        // build's leak check would report at exit().
        if (load == "busy") _exit(0);
        std::exit(0);
    }
    ViStatus closed = 0;
    if (afterClose) {
        closed = vuDavuv3710_close(vi);
        (void)!write(go[1], "g", 1);
    }
    ViStatus childOpen = 0;
    if (read(answer[0], &childOpen, sizeof childOpen) != sizeof childOpen) childOpen = -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("child ended %d\n", status);
        std::fflush(stdout);
        return 0;
    }
    if (!afterClose) closed = vuDavuv3710_close(vi);
    std::printf("child %d close %d\n", childOpen, closed);
    std::fflush(stdout);
    return 0;
}

int forker(int children) {
    ViSession vi = 0;
    if (open("PXI1Slot9", kSimulated, &vi) != 0 || !startWaitingInDriver(vi)) return 2;
    int ended = 0;
    for (int i = 0; i < children; ++i) {
        whileAFetchWaits();
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) return 4;
        if (pid == 0) {
            ViSession own = 0;
            const bool opened = open("PXI1Slot8", kSimulated, &own) == 0;
            std::exit(opened && vuDavuv3710_close(own) == 0 ? 0 : 1);
        }
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            ++ended;
        else
            std::fprintf(stderr, "child %d ended with %d\n", i, status);
    }
    std::printf("ended %d of %d\n", ended, children);
    std::fflush(stdout);
    std::_Exit(0);  // the thread still waits in the driver
}

// The auto-close files in the state folder (of the relocation map that
// VURELOCATIONS_MAP names) that the process pid made.
int autoCloseFilesOf(pid_t pid) {
    std::ifstream map(std::getenv("VURELOCATIONS_MAP") ? std::getenv("VURELOCATIONS_MAP") : "");
    std::string line;
    std::string state;
    while (std::getline(map, line))
        if (line.rfind("sharedstatedir=", 0) == 0) state = line.substr(15);
    const std::string mark = "_" + std::to_string(pid) + "_";
    int found = 0;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(state + "/vu-davuv", error)) {
        const std::string name = entry.path().filename().string();
        found += name.find("CrossProcessAutoCloseThread") != std::string::npos &&
                 name.find(mark) != std::string::npos;
    }
    return found;
}

// One round of failed-parent, in a process of its own: 0 when the child
// ended with 0 and left no auto-close file.
int failedParentRound(long delayUs, bool ask) {
    alarm(60);  // a fork's child has no alarm of its parent's
    ViSession refused = 0;
    if (open("PXI1Slot99", "Simulate=0", &refused) >= 0) return 2;
    int go[2];
    int answer[2];
    if (pipe(go) != 0 || pipe(answer) != 0) return 4;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return 4;
    if (pid == 0) {
        alarm(60);  // a hang at its end ends it with SIGALRM
        ViSession vi = 0;
        const ViStatus opened = open(kDevice, kAnyProcess, &vi);
        (void)!write(answer[1], &opened, sizeof opened);
        char byte = 0;
        if (read(go[0], &byte, 1) != 1) std::exit(3);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        std::exit(opened == 0 ? 0 : 5);
    }
    ViStatus childOpen = -1;
    if (read(answer[0], &childOpen, sizeof childOpen) != sizeof childOpen) childOpen = -1;
    (void)!write(go[1], "g", 1);
    // Served, refused or timed out as the child's end falls: only the
    // child's end is judged here.
    ViSession vi = 0;
    if (ask && open(kDevice, kAnyProcess, &vi) >= 0) vuDavuv3710_close(vi);
    int status = 0;
    const bool ended =
        waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const int left = autoCloseFilesOf(pid);
    if (ended && left == 0) return 0;
    std::fprintf(stderr, "child (open %d, %s, end %ld us after the go) ended with %d, left %d\n",
                 childOpen, ask ? "asked" : "not asked", delayUs, status, left);
    return 1;
}

int failedParent(int rounds) {
    std::mt19937 random(23);
    int ended = 0;
    for (int i = 0; i < rounds; ++i) {
        const long delayUs = static_cast<long>(random() % 40000);
        std::fflush(nullptr);
        const pid_t parent = fork();
        if (parent < 0) return 4;
        if (parent == 0) std::exit(failedParentRound(delayUs, i % 3 != 2));
        int status = 0;
        if (waitpid(parent, &status, 0) == parent && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            ++ended;
    }
    std::printf("ended %d of %d\n", ended, rounds);
    std::fflush(stdout);
    return 0;
}

int idle() {
    ViSession vi = 0;
    if (open("PXI1Slot9", kSimulated, &vi) < 0) return 2;
    if (!readyAndWait()) return 3;
    return vuDavuv3710_close(vi) < 0 ? 4 : 0;
}

// Opens the device and runs the program again with arguments (an exec keeps
// the process, its id and its start time, and ends its liveness lock).
int execWithDeviceOpen(const char* behaviour, char** arguments) {
    ViSession vi = 0;
    const ViStatus opened = open(
        kDevice, std::string("Simulate=0,DriverSetup=AutoCloseBehavior:") + behaviour, &vi);
    if (opened < 0) {
        std::fprintf(stderr, "open: %d\n", opened);
        return 2;
    }
    std::fflush(nullptr);
    execv("/proc/self/exe", arguments);
    std::perror("exec");
    return 5;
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

// --- A user's exit handler that closes the sessions -------------------------

struct Opening {
    const char* resource;
    const char* options;
};

// The sessions of a configuration, the first one of them opened again by
// the handler.
std::vector<Opening> openingsOf(const std::string& configuration) {
    if (configuration == "real-any") return {{kDevice, kAnyProcess}};
    if (configuration == "real-any-simulated")
        return {{kDevice, kAnyProcess}, {"PXI1Slot9", kSimulated}, {"PXI1Slot8", kSimulated}};
    if (configuration == "real-same")
        return {{kDevice, "Simulate=0,DriverSetup=AutoCloseBehavior:SameProcess"}};
    if (configuration == "real-never")
        return {{kDevice, "Simulate=0,DriverSetup=AutoCloseBehavior:Never"}};
    if (configuration == "simulated") return {{"PXI1Slot9", kSimulated}, {"PXI1Slot8", kSimulated}};
    if (configuration == "real-default") return {{kDevice, "Simulate=0"}};
    return {};
}

std::vector<Opening> closerOpenings;
std::vector<ViSession> closerSessions;

void closeEverySession() {
    std::string statuses;
    bool failed = false;
    const auto note = [&](ViStatus status) {
        statuses += ' ';
        statuses += std::to_string(status);
        failed = failed || status != 0;
    };
    for (ViSession vi : closerSessions) note(vuDavuv3710_close(vi));
    ViSession again = 0;
    note(open(closerOpenings[0].resource, closerOpenings[0].options, &again));
    if (again != 0) note(vuDavuv3710_close(again));
    say(failed ? ("statuses" + statuses + "\n").c_str() : "closed\n");
}

int closer(const std::string& configuration, const std::string& when, const char* how) {
    closerOpenings = openingsOf(configuration);
    if (closerOpenings.empty() || (when != "before" && when != "after")) return 64;
    if (when == "before") std::atexit(closeEverySession);
    for (const Opening& opening : closerOpenings) {
        ViSession vi = 0;
        const ViStatus opened = open(opening.resource, opening.options, &vi);
        if (opened != 0) {
            std::fprintf(stderr, "open %s: %d\n", opening.resource, opened);
            std::_Exit(2);  // the handler has nothing to close
        }
        closerSessions.push_back(vi);
    }
    if (when == "after") std::atexit(closeEverySession);
    return end(how);
}

// --- Calls on other threads while the program ends ---------------------------

// The acquisition of one loop round: channel 0, one record.
constexpr ViInt32 kLoopLength = 1000;

bool configureLoop(ViSession vi) {
    return vuDavuv3710_ConfigureVertical(vi, const_cast<ViChar*>("0"), 10.0, 0.0,
                                         VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE) >= 0 &&
           vuDavuv3710_ConfigureHorizontalTiming(vi, 1.0e9, kLoopLength, 50.0, 1, VI_TRUE) >= 0 &&
           vuDavuv3710_ConfigureTriggerImmediate(vi) >= 0;
}

// One round: initiate, then fetch the record or its amplitude spectrum
// (samples sized for it); the first failing status, or 0.
ViStatus loopRound(ViSession vi, bool measurement, std::vector<ViReal64>& samples) {
    vu3710API_WaveformInfo info{};
    const ViStatus initiated = vuDavuv3710_InitiateAcquisition(vi);
    if (initiated < 0) return initiated;
    const ViStatus fetched =
        measurement ? vuDavuv3710_FetchArrayMeasurement(
                          vi, const_cast<ViChar*>("0"), 5.0, VUSCOPE_VAL_AMPLITUDE_SPECTRUM,
                          static_cast<ViInt32>(samples.size()), samples.data(), &info)
                    : vuDavuv3710_Fetch(vi, const_cast<ViChar*>("0"), 5.0, kLoopLength,
                                        samples.data(), &info);
    return fetched < 0 ? fetched : 0;
}

// Samples for a round: a record, or the amplitude spectrum of one.
std::vector<ViReal64> loopSamples(ViSession vi, bool measurement) {
    ViInt32 size = kLoopLength;
    if (measurement) vuDavuv3710_ActualMeasWfmSize(vi, VUSCOPE_VAL_AMPLITUDE_SPECTRUM, &size);
    return std::vector<ViReal64>(static_cast<size_t>(size > 0 ? size : kLoopLength));
}

void sayFirstRound(ViStatus status) {
    say(("looping " + std::to_string(status) + "\n").c_str());
}

int looper(const std::string& device, const std::string& what, const char* how) {
    ViSession vi = 0;
    const bool real = device == "real";
    if (open(real ? kDevice : "PXI1Slot9", real ? "Simulate=0" : kSimulated, &vi) != 0 ||
        !configureLoop(vi))
        return 2;
    const bool measurement = what == "measurement";
    static std::atomic<bool> looping{false};
    std::thread([vi, measurement] {
        std::vector<ViReal64> samples = loopSamples(vi, measurement);
        sayFirstRound(loopRound(vi, measurement, samples));
        looping.store(true);
        for (;;) loopRound(vi, measurement, samples);
    }).detach();
    while (!looping.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return end(how);
}

int exiter(const std::string& what, long delayUs) {
    ViSession vi = 0;
    if (open(kDevice, "Simulate=0", &vi) != 0 || !configureLoop(vi)) return 2;
    const bool reopen = what == "reopen";
    std::atomic<bool> started{false};
    std::thread([&started, delayUs] {
        while (!started.load()) std::this_thread::sleep_for(std::chrono::microseconds(100));
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        std::exit(0);
    }).detach();
    std::vector<ViReal64> samples = loopSamples(vi, false);
    for (;;) {
        ViStatus status = 0;
        if (reopen) {
            status = vuDavuv3710_close(vi);
            vi = 0;
            if (status >= 0) status = open(kDevice, "Simulate=0", &vi);
            if (status >= 0 && !configureLoop(vi)) status = -1;
        } else {
            status = loopRound(vi, false, samples);
        }
        if (!started.load()) {
            sayFirstRound(status);
            started.store(true);
        }
    }
}

}  // namespace

int forksBesideOpens(int forks) {
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::atomic<int> failures{0};
    std::thread opener([&] {
        while (!stop.load()) {
            ViSession vi = 0;
            if (open(kDevice, "Simulate=0", &vi) < 0 || vuDavuv3710_close(vi) < 0)
                failures.fetch_add(1);
            rounds.fetch_add(1);
        }
    });
    int forked = 0;
    for (; forked < forks; ++forked) {
        // Every fourth fork waits for a new round, so that forks land all
        // over the opens and closes, the first one among them.
        const int round = rounds.load();
        while (forked % 4 == 0 && rounds.load() == round && failures.load() == 0)
            std::this_thread::yield();
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) break;
        // The parent's fork is what is tried here. The child leaves by
        // _exit(): its exit() would run the leak check of a sanitized build,
        // whose allocator lock another thread of the parent may have held at
        // the fork (the sanitizer does not hold it across a fork).
        if (pid == 0) _exit(0);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    stop = true;
    opener.join();
    std::printf("forked %d failures %d\n", forked, failures.load());
    std::fflush(stdout);
    return 0;
}

int main(int argc, char** argv) {
    alarm(300);  // the tests' own deadlines come first
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "hold" && argc == 5) return hold(argv[2], argv[3], std::atol(argv[4]));
    if (mode == "request" && argc == 2) return request();
    if (mode == "closer" && argc == 5) return closer(argv[2], argv[3], argv[4]);
    if (mode == "looper" && argc == 5) return looper(argv[2], argv[3], argv[4]);
    if (mode == "exiter" && argc == 4) return exiter(argv[2], std::atol(argv[3]));
    if (mode == "take" && argc == 5)
        return take(std::atoi(argv[2]), static_cast<unsigned>(std::atoi(argv[3])), argv[4]);
    if (mode == "keep" && argc == 5) return keep(argv[2], argv[3], argv[4]);
    if (mode == "ask" && argc == 3) return ask(std::atoi(argv[2]));
    if (mode == "fork" && argc == 5) return forkChild(argv[2], argv[3], argv[4]);
    if (mode == "forker" && argc == 3) return forker(std::atoi(argv[2]));
    if (mode == "forks-beside-opens" && argc == 3) return forksBesideOpens(std::atoi(argv[2]));
    if (mode == "failed-parent" && argc == 3) return failedParent(std::atoi(argv[2]));
    if (mode == "idle" && argc == 2) return idle();
    if (mode == "exec" && argc > 3) {
        const char* behaviour = argv[2];
        argv[2] = argv[0];  // the program runs again with the rest
        return execWithDeviceOpen(behaviour, argv + 2);
    }
    if (mode == "unshared" && argc > 2) {
        argv[1] = argv[0];  // the program runs again with the rest
        return unshared(argv + 1);
    }
    std::fprintf(stderr, "usage: see the head of SessionsAtExit.cpp\n");
    return 64;
}
