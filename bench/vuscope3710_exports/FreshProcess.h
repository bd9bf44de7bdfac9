// Measurements in a fresh process: the benchmark starts this program anew
// with a request in an environment variable; the child, which recognises
// the variable in a constructor before main, measures, writes one line of
// report to descriptor 3 and ends without returning to the benchmark's main.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace vubench {

constexpr int kChildReportDescriptor = 3;
// A hang ends the child; the parent reports it.
constexpr unsigned kChildAlarmSeconds = 120;

// In the child: writes the report line (a newline is added) and ends.
[[noreturn]] inline void endChildWithReport(const std::string& report) {
    const std::string line = report + "\n";
    const ssize_t written = write(kChildReportDescriptor, line.data(), line.size());
    _exit(written == static_cast<ssize_t>(line.size()) ? 0 : 1);
}

// In the parent: runs this program with variable=request (and the entries
// NAME=value of extra in place of the environment's) and returns the
// child's report line (without its newline); false with failure set when
// the child could not run or ended without a whole report.
inline bool runFreshProcess(const char* variable, const std::string& request, std::string& report,
                            std::string& failure, const std::vector<std::string>& extra = {}) {
    std::error_code error;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
    int pipeEnds[2];
    if (error || pipe2(pipeEnds, O_CLOEXEC) != 0) {
        failure = "cannot start a child";
        return false;
    }
    const auto replaced = [&](const char* entry) {
        if (std::strncmp(entry, variable, std::strlen(variable)) == 0) return true;
        for (const std::string& given : extra) {
            const size_t name = given.find('=') + 1;
            if (std::strncmp(entry, given.c_str(), name) == 0) return true;
        }
        return false;
    };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!replaced(*entry)) environment.emplace_back(*entry);
    }
    environment.insert(environment.end(), extra.begin(), extra.end());
    environment.push_back(std::string(variable) + "=" + request);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], kChildReportDescriptor);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    report.clear();
    if (spawned == 0) {
        char chunk[256];
        ssize_t n = 0;
        while ((n = read(pipeEnds[0], chunk, sizeof chunk)) > 0)
            report.append(chunk, static_cast<size_t>(n));
    }
    close(pipeEnds[0]);
    int waitStatus = 0;
    if (spawned != 0 || waitpid(child, &waitStatus, 0) != child || !WIFEXITED(waitStatus) ||
        WEXITSTATUS(waitStatus) != 0 || report.empty() || report.back() != '\n') {
        failure = "child failed: " + (report.empty() ? std::string("no report") : report);
        return false;
    }
    report.pop_back();
    return true;
}

}  // namespace vubench
