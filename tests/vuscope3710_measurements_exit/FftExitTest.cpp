// The real FFT used while a program ends: a thread that keeps transforming
// while main returns, and an exit handler that transforms. Each case runs the
// probe program (FftExitProbe) to its end, with an alarm so that a hang fails.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <string>

namespace {

struct ExitCase {
    const char* mode;
    int runs;  // repeated: a race need not be lost every time
};

void PrintTo(const ExitCase& exitCase, std::ostream* os) { *os << exitCase.mode; }

// The probe's wait status (-1 when it cannot be started).
int runProbe(const char* mode) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        alarm(60);
        execl(FFT_EXIT_PROBE_PATH, FFT_EXIT_PROBE_PATH, mode, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child ? status : -1;
}

class FftExitTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(FftExitTest, TransformsUntilTheProcessEnds) {
    for (int run = 0; run < GetParam().runs; ++run) {
        const int status = runProbe(GetParam().mode);
        ASSERT_TRUE(WIFEXITED(status)) << "run " << run << ": wait status " << status
                                       << (WIFSIGNALED(status) ? ", signal " + std::to_string(WTERMSIG(status))
                                                               : std::string());
        ASSERT_EQ(WEXITSTATUS(status), 0) << "run " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(Probe, FftExitTest,
                         ::testing::Values(ExitCase{"thread", 5}, ExitCase{"atexit", 2}),
                         [](const ::testing::TestParamInfo<ExitCase>& info) {
                             return std::string(info.param.mode);
                         });

}  // namespace
