// Programs that end with driver sessions open, through exit() or a return from
// main, on the real device of the build tree's stand-ins, with the state
// folder their relocation map names (as a user's program has it): they end
// promptly and cleanly, with or without another process asking for the device
// at that moment, and leave no auto-close object behind; the objects of a
// killed program are removed by the next open of the device. A child that a
// holder forks and that ends, and a holder or requester in a pid namespace of
// its own, change nothing of what another process's open meets.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// What the ends take is recorded, not asserted (a loaded machine stretches
// it); a program that has not ended by this deadline hangs.
constexpr auto kHangDeadline = std::chrono::seconds(60);
constexpr int kResourceReserved = static_cast<int>(0xBFFA402Eu);
constexpr const char* kAutoCloseObjects = "vuDavuvSessionInformationCrossProcessAutoCloseThread";
// Runs of each loop that exit() interrupts from another thread, at once
// (before those ends met no destroyed object, about half of such runs
// crashed; the runs are few, so that the test takes seconds).
constexpr int kExitRuns = 4;

// One run of the program (SESSIONS_AT_EXIT_PROGRAM) on the build tree's
// stand-ins with the relocation map map: its input and output are pipes.
class Program {
  public:
    // heard runs after each line the program writes (it is running then).
    Program(const std::string& map, const std::vector<std::string>& arguments,
            std::function<void()> heard = {})
        : heard_(std::move(heard)) {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
            setenv("VURELOCATIONS_MAP", map.c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(STAND_INS_RUNNER),
                                    const_cast<char*>(SESSIONS_AT_EXIT_PROGRAM)};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (input_ >= 0) close(input_);
        if (output_ >= 0) close(output_);
    }

    pid_t pid() const { return pid_; }
    // The next line of its output, empty when none comes within timeout.
    std::string line(std::chrono::milliseconds timeout = std::chrono::seconds(120)) {
        std::string text;
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            pollfd p{output_, POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (poll(&p, 1, static_cast<int>(left.count()) + 1) != 1) break;
            char c;
            if (read(output_, &c, 1) != 1) break;
            if (c == '\n') {
                if (heard_) heard_();
                return text;
            }
            text += c;
        }
        return {};
    }
    void go() { (void)!write(input_, "g", 1); }
    // Its exit code (-signal when killed), or kHung when it has not ended
    // within timeout (it is killed then).
    static constexpr int kHung = 1000;
    int wait(Clock::duration timeout) {
        const auto deadline = Clock::now() + timeout;
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() >= deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                reaped_ = true;
                return kHung;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    void kill9() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        reaped_ = true;
    }

  private:
    std::function<void()> heard_;
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool reaped_ = false;
};

class SessionsAtExit : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vu-exit-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        printSlowestEnd();
        for (pid_t pid : pids_)
            for (const std::string& name : objectsOf(pid)) unlink(name.c_str());
        fs::remove_all(root_);
    }
    // A relocation map of a state folder of its own: programs with different
    // maps do not meet (their trials may run at once).
    std::string newMap() {
        const std::string folder = root_ + "/" + std::to_string(maps_++);
        fs::create_directories(folder);
        std::ofstream(folder + "/relocations.map")
            << "datarootdir=" << STAND_IN_DATA_ROOT << "\nsharedstatedir=" << folder << "/state\n";
        return folder + "/relocations.map";
    }
    Program& start(const std::string& map, const std::vector<std::string>& arguments) {
        programs_.push_back(
            std::make_unique<Program>(map, arguments, [this] { noteInstances(); }));
        pids_.push_back(programs_.back()->pid());
        return *programs_.back();
    }
    // The auto-close lock and memory files in the state folder of map.
    std::vector<std::string> autoCloseFilesOf(const std::string& map) const {
        std::vector<std::string> found;
        std::error_code error;
        const fs::path state = fs::path(map).parent_path() / "state";
        for (const auto& entry : fs::recursive_directory_iterator(state, error))
            if (entry.path().filename().string().find(kAutoCloseObjects) != std::string::npos)
                found.push_back(entry.path().string());
        return found;
    }
    // Notes the instances of the programs that run on this test's state
    // folders, as their liveness files name them (while they run), in the
    // decimal form of the auto-close objects' names.
    void noteInstances() {
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(root_, error)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().parent_path().filename() != "live" || name.size() != 16 ||
                name.find_first_not_of("0123456789abcdef") != std::string::npos)
                continue;
            instances_.insert(std::to_string(std::stoull(name, nullptr, 16)));
        }
    }
    // The auto-close objects (semaphores, lock and memory files) that the
    // recording process pid made and that are still there: in this test's
    // state folders, those named with pid; in /dev/shm, which every program
    // of the machine shares, those named with pid and an instance of this
    // test's programs (a killed program of another run may have left
    // objects there under a pid that a program of this test now has).
    std::vector<std::string> objectsOf(pid_t pid) {
        noteInstances();
        std::vector<std::string> found;
        const std::string mark = "_" + std::to_string(pid) + "_";
        const auto named = [&](const std::string& name) {
            return name.find(kAutoCloseObjects) != std::string::npos &&
                   name.find(mark) != std::string::npos;
        };
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(root_, error)) {
            const std::string name = entry.path().filename().string();
            if (named(name)) found.push_back(entry.path().string());
        }
        for (const auto& entry : fs::directory_iterator("/dev/shm", error)) {
            const std::string name = entry.path().filename().string();
            if (named(name) &&
                instances_.count(name.substr(name.rfind(mark) + mark.size())) != 0)
                found.push_back(entry.path().string());
        }
        return found;
    }
    // Lets holder end and checks that it ended cleanly and removed its
    // objects; what it took from since is kept for the record.
    void expectCleanEnd(Program& holder, Clock::time_point since) {
        noteInstances();
        const int code = holder.wait(kHangDeadline);
        slowest_ = std::max(slowest_, Clock::now() - since);
        EXPECT_EQ(code, 0) << "ended with "
                           << (code == Program::kHung ? "a hang" : "this code or -signal");
        EXPECT_EQ(objectsOf(holder.pid()), std::vector<std::string>{});
    }
    // The longest end, for the record (a program ends within 2 s, 5 s in a
    // sanitized build, on a machine that is not overloaded).
    void printSlowestEnd() {
        if (slowest_ == Clock::duration{}) return;
        std::printf("slowest end %lld ms\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(slowest_).count()));
    }

    std::string root_;
    int maps_ = 0;
    Clock::duration slowest_{};
    std::vector<std::unique_ptr<Program>> programs_;
    std::vector<pid_t> pids_;
    std::set<std::string> instances_;
};

struct Ending {
    const char* behaviour;
    const char* how;
};

// With nobody asking for the device: every auto-close behaviour, each way to
// end (the programs run at once, each with a state folder of its own).
TEST_F(SessionsAtExit, AProgramEndingWithSessionsOpenEndsPromptly) {
    const Ending endings[] = {{"Never", "exit"},       {"Never", "return"},
                              {"SameProcess", "exit"}, {"SameProcess", "return"},
                              {"AnyProcess", "exit"},  {"AnyProcess", "return"}};
    std::vector<Program*> holders;
    for (const Ending& ending : endings)
        holders.push_back(&start(newMap(), {"hold", ending.behaviour, ending.how, "0"}));
    for (Program* holder : holders) ASSERT_EQ(holder->line(), "ready");
    const auto since = Clock::now();
    for (Program* holder : holders) holder->go();
    for (size_t i = 0; i < holders.size(); ++i) {
        SCOPED_TRACE(std::string(endings[i].behaviour) + " " + endings[i].how);
        expectCleanEnd(*holders[i], since);
    }
}

// Another process opens the device while its holder ends: the holder's
// watcher closes its session or is stopped, the holder ends in time and
// cleanly, and the requester is served or refused, never left waiting.
TEST_F(SessionsAtExit, AProgramEndingWhileAnotherAsksForTheDeviceEndsCleanly) {
    constexpr int kRounds = 2;
    constexpr int kPairs = 4;  // at once, each pair with a state folder of its own
    std::mt19937 random(11);
    int served = 0;
    for (int round = 0; round < kRounds; ++round) {
        struct Pair {
            Program* holder;
            Program* requester;
            const char* how;
        };
        std::vector<Pair> pairs;
        for (int i = 0; i < kPairs; ++i) {
            const std::string map = newMap();
            const char* how = i % 2 == 0 ? "exit" : "return";
            // The requester's open takes some time to reach the holder's
            // watcher: the holder ends within that time, at varying points.
            pairs.push_back(
                {&start(map, {"hold", "AnyProcess", how, std::to_string(random() % 300000)}),
                 &start(map, {"request"}), how});
        }
        for (const Pair& pair : pairs) {
            ASSERT_EQ(pair.holder->line(), "ready");
            ASSERT_EQ(pair.requester->line(), "ready");
        }
        const auto since = Clock::now();
        for (const Pair& pair : pairs) {
            pair.requester->go();
            pair.holder->go();
        }
        for (const Pair& pair : pairs) {
            SCOPED_TRACE(std::to_string(round) + " " + pair.how);
            const std::string result = pair.requester->line();
            expectCleanEnd(*pair.holder, since);
            ASSERT_FALSE(result.empty()) << "no answer from the requester";
            const int opened = std::atoi(result.c_str());
            EXPECT_TRUE(opened == 0 || opened == kResourceReserved) << opened;
            served += opened == 0;
            EXPECT_EQ(pair.requester->wait(std::chrono::seconds(20)), 0);
            EXPECT_EQ(objectsOf(pair.requester->pid()), std::vector<std::string>{});
        }
    }
    std::printf("served %d of %d\n", served, kRounds * kPairs);
}

// Four programs take the real device from each other through auto-close and
// end with their last session open: every open is granted, or refused or
// timed out only around another program's end, and they all end cleanly.
TEST_F(SessionsAtExit, FourProgramsTakingTheDeviceFromEachOtherEndCleanly) {
    constexpr int kPrograms = 4;
    constexpr int kOpens = 25;
    const std::string map = newMap();
    std::vector<Program*> takers;
    for (int i = 0; i < kPrograms; ++i)
        takers.push_back(&start(map, {"take", std::to_string(kOpens), std::to_string(100 + i),
                                      i % 2 == 0 ? "exit" : "return"}));
    for (Program* taker : takers) ASSERT_EQ(taker->line(), "ready");
    for (Program* taker : takers) taker->go();
    int granted = 0;
    int timedOut = 0;
    int refused = 0;
    for (Program* taker : takers) {
        const std::string counts = taker->line(std::chrono::seconds(300));
        int g = 0, t = 0, r = 0, o = 0, first = 0;
        ASSERT_EQ(std::sscanf(counts.c_str(), "%d %d %d %d %d", &g, &t, &r, &o, &first), 5)
            << counts;
        EXPECT_EQ(o, 0) << "first: " << first;
        EXPECT_EQ(g + t + r + o, kOpens);
        granted += g;
        timedOut += t;
        refused += r;
        expectCleanEnd(*taker, Clock::now());
    }
    std::printf("granted %d, reply timed out %d, refused %d\n", granted, timedOut, refused);
    EXPECT_GT(granted, kPrograms * kOpens / 2);
}

// --- A user's exit handler that closes the sessions -------------------------

struct Closing {
    const char* configuration;
    const char* how;
};

// Every configuration of sessions, each way to end.
constexpr Closing kClosings[] = {{"real-any", "exit"},           {"real-any", "return"},
                                 {"real-any-simulated", "exit"}, {"real-any-simulated", "return"},
                                 {"real-same", "exit"},          {"real-same", "return"},
                                 {"real-never", "exit"},         {"real-never", "return"},
                                 {"simulated", "exit"},          {"simulated", "return"},
                                 {"real-default", "exit"},       {"real-default", "return"}};

class UserExitHandler : public SessionsAtExit, public ::testing::WithParamInterface<const char*> {};

// The handler, registered before the first open (so it runs after the
// driver's own exit handler and the destructors of what the opens made) or
// after the last (so it runs first), closes every session and opens and
// closes one more: every status 0, a clean end, no object left.
TEST_P(UserExitHandler, ClosesEverySessionAndOpensOneMore) {
    std::vector<Program*> programs;
    for (const Closing& closing : kClosings)
        programs.push_back(
            &start(newMap(), {"closer", closing.configuration, GetParam(), closing.how}));
    const auto since = Clock::now();
    for (size_t i = 0; i < programs.size(); ++i) {
        SCOPED_TRACE(std::string(kClosings[i].configuration) + " " + kClosings[i].how);
        EXPECT_EQ(programs[i]->line(), "closed");
        expectCleanEnd(*programs[i], since);
    }
}

INSTANTIATE_TEST_SUITE_P(RegisteredBeforeOrAfterTheOpens, UserExitHandler,
                         ::testing::Values("before", "after"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// --- Calls on other threads while the program ends ---------------------------

// A thread initiating and fetching (or fetching the amplitude spectrum) in a
// loop while the program ends through exit() or a return from main, on the
// simulated and the real device: the program ends cleanly every time.
TEST_F(SessionsAtExit, AThreadStillCallingWhileTheProgramEndsMeetsNoDestroyedObject) {
    struct Loop {
        const char* device;
        const char* what;
        const char* how;
    };
    const Loop loops[] = {{"simulated", "fetch", "exit"},
                          {"simulated", "fetch", "return"},
                          {"simulated", "measurement", "exit"},
                          {"simulated", "measurement", "return"},
                          {"real", "fetch", "exit"},
                          {"real", "fetch", "return"},
                          {"real", "measurement", "exit"},
                          {"real", "measurement", "return"}};
    std::vector<Program*> programs;
    for (const Loop& loop : loops)
        programs.push_back(&start(newMap(), {"looper", loop.device, loop.what, loop.how}));
    const auto since = Clock::now();
    for (size_t i = 0; i < programs.size(); ++i) {
        SCOPED_TRACE(std::string(loops[i].device) + " " + loops[i].what + " " + loops[i].how);
        EXPECT_EQ(programs[i]->line(), "looping 0");
        expectCleanEnd(*programs[i], since);
    }
}

// exit() from another thread while the main thread fetches from the real
// device, or closes and reopens it, at varying points of the loop: the
// program ends cleanly every time.
TEST_F(SessionsAtExit, ExitFromAnotherThreadDuringRealDeviceCallsEndsCleanly) {
    std::mt19937 random(17);
    std::vector<Program*> programs;
    std::vector<std::string> names;
    for (int run = 0; run < kExitRuns; ++run) {
        for (const char* what : {"fetch", "reopen"}) {
            const std::string delay = std::to_string(random() % 20000);
            programs.push_back(&start(newMap(), {"exiter", what, delay}));
            names.push_back(std::string(what) + " after " + delay + " us");
        }
    }
    const auto since = Clock::now();
    for (size_t i = 0; i < programs.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(programs[i]->line(), "looping 0");
        expectCleanEnd(*programs[i], since);
    }
}

// A killed holder leaves its four objects; the next open of the device
// removes them.
TEST_F(SessionsAtExit, TheNextOpenRemovesTheObjectsOfAKilledHolder) {
    const std::string map = newMap();
    Program& holder = start(map, {"hold", "AnyProcess", "exit", "0"});
    ASSERT_EQ(holder.line(), "ready");
    holder.kill9();
    EXPECT_EQ(objectsOf(holder.pid()).size(), 4u);
    Program& requester = start(map, {"request"});
    ASSERT_EQ(requester.line(), "ready");
    requester.go();
    EXPECT_EQ(requester.line(), "0");
    EXPECT_EQ(requester.wait(std::chrono::seconds(20)), 0);
    EXPECT_EQ(objectsOf(holder.pid()), std::vector<std::string>{});
}

// What another process's open of a device that a live process holds meets:
// refused for a session that only its own process may close, served through
// the holder's watcher (which closes the holder's session) for one that any
// process may close.
struct Expected {
    const char* behaviour;
    bool watched;  // the holder's session has a watcher (four objects)
    int open;      // of the other process
};
constexpr Expected kExpected[] = {
    {"Never", false, kResourceReserved},
    {"SameProcess", false, kResourceReserved},
    {"AnyProcess", true, 0},
};

// A requester that asks again while the holder's watcher does not reply in
// time: on a loaded machine (a sanitized build among other tests) the
// holder's close can take longer than the driver waits for its reply.
const std::vector<std::string> kAsk = {"ask", "5"};

// One holder of the device and one requester, in a state folder of their own.
struct Meeting {
    const Expected* expected;
    std::string what;
    std::string map;
    Program* holder = nullptr;
    Program* requester = nullptr;
};

// The requesters of meetings open the device one after the other (a watcher
// serving several at once on a loaded machine may not answer in time), then
// the holders commit and end: each requester is refused or served as
// expected, and a holder's session still works unless its watcher closed it.
void checkMeetings(std::vector<Meeting>& meetings) {
    for (Meeting& m : meetings) {
        SCOPED_TRACE(m.what);
        m.requester->go();
        EXPECT_EQ(m.requester->line(), std::to_string(m.expected->open));
    }
    for (Meeting& m : meetings) m.holder->go();
    for (Meeting& m : meetings) {
        SCOPED_TRACE(m.what);
        // The status of the holder's commit on its session.
        const std::string committed = m.holder->line();
        if (m.expected->watched) {
            EXPECT_NE(committed, "0") << "the holder's session was not closed";
        } else {
            EXPECT_EQ(committed, "0");
        }
    }
}

// A holder's child that ends (by exit(), which runs the exit handlers and
// static destructors the child inherited, or by _exit()), also after opening
// and closing sessions of its own, leaves its parent's
// session table, locks, watcher and session as they were, whether or not a
// third process maps the table when the child ends. The holders end through
// exit and through a return from main.
TEST_F(SessionsAtExit, AForkedChildEndingLeavesItsParentsSessionAlone) {
    struct Case {
        const Expected& expected;
        const char* child;
        bool third;  // the requester maps the table before the child ends
        const char* how;
    };
    // The child's exit() in every way; its _exit() as the control, beside the
    // watcher of a session that any process may close.
    const Case cases[] = {{kExpected[0], "exit", false, "exit"},
                          {kExpected[0], "exit", true, "return"},
                          {kExpected[1], "exit", false, "return"},
                          {kExpected[1], "exit", true, "exit"},
                          {kExpected[2], "exit", false, "exit"},
                          {kExpected[2], "exit", true, "return"},
                          {kExpected[2], "_exit", false, "return"},
                          {kExpected[2], "_exit", true, "exit"},
                          // A child that opens sessions of its own.
                          {kExpected[0], "open", false, "exit"},
                          {kExpected[1], "open", true, "return"}};
    // At once, each with a state folder of its own.
    std::vector<Meeting> meetings;
    for (const Case& c : cases)
        meetings.push_back({&c.expected,
                            std::string(c.expected.behaviour) + ", child " + c.child +
                                (c.third ? ", third process, " : ", ") + c.how,
                            newMap()});
    for (size_t i = 0; i < meetings.size(); ++i)
        if (cases[i].third) meetings[i].requester = &start(meetings[i].map, kAsk);
    for (size_t i = 0; i < meetings.size(); ++i) {
        if (cases[i].third) {
            ASSERT_EQ(meetings[i].requester->line(), "ready");
        }
    }
    for (size_t i = 0; i < meetings.size(); ++i)
        meetings[i].holder = &start(meetings[i].map, {"keep", cases[i].expected.behaviour,
                                                      cases[i].child, cases[i].how});
    for (size_t i = 0; i < meetings.size(); ++i) {
        Meeting& m = meetings[i];
        SCOPED_TRACE(m.what);
        // "ready" once the child has ended with 0 ("child <status>" else).
        ASSERT_EQ(m.holder->line(), "ready");
        EXPECT_EQ(objectsOf(m.holder->pid()).size(), m.expected->watched ? 4u : 0u);
        if (!cases[i].third) m.requester = &start(m.map, kAsk);
    }
    for (size_t i = 0; i < meetings.size(); ++i) {
        if (!cases[i].third) {
            ASSERT_EQ(meetings[i].requester->line(), "ready");
        }
    }
    const auto since = Clock::now();
    checkMeetings(meetings);
    for (Meeting& m : meetings) {
        SCOPED_TRACE(m.what);
        expectCleanEnd(*m.holder, since);
        EXPECT_EQ(m.requester->wait(std::chrono::seconds(20)), 0);
    }
}

// A forked child owns none of its parent's sessions, so the device its
// parent holds is to it as to any other process: under AnyProcess the
// parent's watcher closes the parent's session and the child gets the device,
// the parent's later close then finding its session gone; once the parent has
// closed the device, the child gets it under every behaviour; the same
// whether the parent is idle or a thread of it waits in a fetch ("busy").
TEST_F(SessionsAtExit, AForkedChildMayOpenTheDeviceItsParentGivesUp) {
    constexpr int kInvalidSession = static_cast<int>(0xBFFA1190u);
    struct Case {
        const char* behaviour;
        const char* when;
        const char* load;
    };
    const Case cases[] = {{"AnyProcess", "ask", "idle"},
                          {"AnyProcess", "ask", "busy"},
                          {"Never", "after-close", "idle"},
                          {"SameProcess", "after-close", "idle"},
                          {"AnyProcess", "after-close", "idle"},
                          {"Never", "after-close", "busy"},
                          {"SameProcess", "after-close", "busy"},
                          {"AnyProcess", "after-close", "busy"}};
    std::vector<Program*> programs;
    for (const Case& c : cases)
        programs.push_back(&start(newMap(), {"fork", c.behaviour, c.when, c.load}));
    const auto since = Clock::now();
    for (size_t i = 0; i < programs.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.behaviour) + " " + c.when + " " + c.load);
        const std::string result = programs[i]->line(std::chrono::seconds(300));
        int child = 0;
        int closed = 0;
        ASSERT_EQ(std::sscanf(result.c_str(), "child %d close %d", &child, &closed), 2) << result;
        EXPECT_EQ(child, 0);
        if (std::string(c.when) == "ask") {
            // The parent's session is gone exactly when the child got the device.
            EXPECT_EQ(closed == kInvalidSession, child == 0) << closed;
        } else {
            EXPECT_EQ(closed, 0);
        }
        expectCleanEnd(*programs[i], since);
    }
}

// Children forked while a thread of their parent waits inside the driver open
// and close sessions of their own and end by exit(): each ends with 0, with
// nothing of the parent's thread left to it that a leak check reports.
TEST_F(SessionsAtExit, ChildrenForkedWhileAThreadIsInsideTheDriverEndCleanly) {
    constexpr int kChildren = 20;
    Program& forker = start(newMap(), {"forker", std::to_string(kChildren)});
    EXPECT_EQ(forker.line(std::chrono::seconds(300)),
              "ended " + std::to_string(kChildren) + " of " + std::to_string(kChildren));
    expectCleanEnd(forker, Clock::now());
}

// Children of a parent whose only open was refused (it made the session
// table's objects, but never registered the end of its watchers) hold the
// device closable from any process, and each ends by exit() without closing
// while its watcher serves the parent's ask or has just served it, or with
// nobody asking: each child stops and joins its own watcher, ends with 0 and
// leaves none of its auto-close objects (each round a parent of its own).
TEST_F(SessionsAtExit, ChildrenOfAParentWhoseOnlyOpenFailedEndWithTheirWatchers) {
    constexpr int kRounds = 12;
    Program& program = start(newMap(), {"failed-parent", std::to_string(kRounds)});
    EXPECT_EQ(program.line(std::chrono::seconds(300)),
              "ended " + std::to_string(kRounds) + " of " + std::to_string(kRounds));
    expectCleanEnd(program, Clock::now());
}

// A program forks while another of its threads opens and closes the real
// device: every fork returns (the libraries' fork handlers take their locks
// in an order in which no thread holds one of them while it waits for
// another: the device library holds its session registry for a whole open,
// which calls the board) and every open succeeds.
TEST_F(SessionsAtExit, ForksBesideAThreadThatOpensTheDeviceReturn) {
    Program& program = start(newMap(), {"forks-beside-opens", "200"});
    // Each fork may wait for a whole open (seconds in a sanitized build on a
    // loaded machine): the program's own alarm ends a hang.
    EXPECT_EQ(program.line(std::chrono::seconds(300)), "forked 200 failures 0");
    expectCleanEnd(program, Clock::now());
}

// True when this machine lets a process make a pid namespace (as root);
// reason says why not otherwise.
bool pidNamespacesWork(std::string& reason) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execlp("unshare", "unshare", "--pid", "--fork", "--mount-proc", "--kill-child", "true",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        reason = "no process for the check";
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    reason = WIFEXITED(status) && WEXITSTATUS(status) == 127
                 ? "unshare is not installed"
                 : "unshare --pid --fork --mount-proc fails here (it needs root, or a "
                   "permission this machine does not give)";
    return false;
}

// A holder and a requester that share the state folder and /dev/shm but run
// in different pid namespaces (as two containers sharing the folder) meet as
// they would within one: the requester is refused or served, and nothing of
// the live holder is removed; each way, the holders end through exit and
// through a return from main.
TEST_F(SessionsAtExit, AHolderAndARequesterInDifferentPidNamespacesMeetAsWithinOne) {
    std::string reason;
    if (!pidNamespacesWork(reason)) GTEST_SKIP() << reason;
    struct Case {
        const Expected& expected;
        bool holderApart;  // else the requester runs in a namespace of its own
        const char* how;   // the holder's end
    };
    const Case cases[] = {{kExpected[1], true, "exit"},
                          {kExpected[1], false, "return"},
                          {kExpected[2], true, "return"},
                          {kExpected[2], false, "exit"}};
    const auto apart = [](bool yes, std::vector<std::string> arguments) {
        if (yes) arguments.insert(arguments.begin(), "unshared");
        return arguments;
    };
    std::vector<Meeting> meetings;
    for (const Case& c : cases)
        meetings.push_back({&c.expected,
                            std::string(c.expected.behaviour) +
                                (c.holderApart ? ", holder apart, " : ", requester apart, ") +
                                c.how,
                            newMap()});
    for (size_t i = 0; i < meetings.size(); ++i)
        meetings[i].holder = &start(meetings[i].map, apart(cases[i].holderApart,
                                                           {"keep", cases[i].expected.behaviour,
                                                            "none", cases[i].how}));
    for (size_t i = 0; i < meetings.size(); ++i) {
        ASSERT_EQ(meetings[i].holder->line(), "ready");
        meetings[i].requester = &start(meetings[i].map, apart(!cases[i].holderApart, kAsk));
    }
    for (Meeting& m : meetings) {
        SCOPED_TRACE(m.what);
        ASSERT_EQ(m.requester->line(), "ready");
        // The holder's watcher's lock and memory files.
        EXPECT_EQ(autoCloseFilesOf(m.map).size(), m.expected->watched ? 2u : 0u);
    }
    const auto since = Clock::now();
    checkMeetings(meetings);
    for (Meeting& m : meetings) {
        SCOPED_TRACE(m.what);
        const int code = m.holder->wait(kHangDeadline);
        slowest_ = std::max(slowest_, Clock::now() - since);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(m.requester->wait(std::chrono::seconds(20)), 0);
        EXPECT_EQ(autoCloseFilesOf(m.map), std::vector<std::string>{});
    }
}

// A holder that replaces its image by exec() gives up the device with its old
// image (its liveness lock ends there), while a bystander keeps the session
// table mapped: the new image's own open of the device is granted, and so is
// another program's open while the new image runs; under every behaviour.
TEST_F(SessionsAtExit, AHolderThatExecsGivesUpTheDevice) {
    struct Case {
        const char* behaviour;
        bool imageOpens;  // else another program opens while the image runs
    };
    const Case cases[] = {{"Never", true},  {"SameProcess", true},  {"AnyProcess", true},
                          {"Never", false}, {"SameProcess", false}, {"AnyProcess", false}};
    struct Run {
        std::string map;
        Program* bystander = nullptr;
        Program* image = nullptr;
        Program* other = nullptr;
    };
    // At once, each with a state folder of its own.
    std::vector<Run> runs(std::size(cases));
    for (Run& run : runs) {
        run.map = newMap();
        run.bystander = &start(run.map, {"idle"});
    }
    for (Run& run : runs) ASSERT_EQ(run.bystander->line(), "ready");
    for (size_t i = 0; i < runs.size(); ++i)
        runs[i].image = &start(
            runs[i].map, {"exec", cases[i].behaviour, cases[i].imageOpens ? "request" : "idle"});
    for (size_t i = 0; i < runs.size(); ++i) {
        ASSERT_EQ(runs[i].image->line(), "ready");
        if (!cases[i].imageOpens) runs[i].other = &start(runs[i].map, {"request"});
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        Run& run = runs[i];
        SCOPED_TRACE(std::string(c.behaviour) +
                     (c.imageOpens ? ", the image opens" : ", another opens"));
        Program& opener = c.imageOpens ? *run.image : *run.other;
        if (!c.imageOpens) {
            ASSERT_EQ(opener.line(), "ready");
        }
        opener.go();
        EXPECT_EQ(opener.line(), "0") << "the status of the open";
        if (!c.imageOpens) {
            EXPECT_EQ(opener.wait(std::chrono::seconds(20)), 0);
            run.image->go();
        }
        EXPECT_EQ(run.image->wait(kHangDeadline), 0);
        run.bystander->go();
        EXPECT_EQ(run.bystander->wait(kHangDeadline), 0);
    }
}

}  // namespace
