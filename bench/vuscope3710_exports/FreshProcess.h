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
// "NAME=value" of extra, each replacing the variable of that name) and
// returns the child's report line (without its newline); false with failure
// set when the child could not run or ended without a whole report.
inline bool runFreshProcess(const char* variable, const std::string& request, std::string& report,
                            std::string& failure, const std::vector<std::string>& extra = {}) {
    std::error_code error;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
    int pipeEnds[2];
    if (error || pipe2(pipeEnds, O_CLOEXEC) != 0) {
        failure = "cannot start a child";
        return false;
    }
    // Whether entry sets the variable name= starts.
    const auto sets = [](const char* entry, const std::string& name) {
        return std::strncmp(entry, name.c_str(), name.size()) == 0;
    };
    std::vector<std::string> replaced{std::string(variable) + "="};
    for (const std::string& entry : extra) replaced.push_back(entry.substr(0, entry.find('=') + 1));
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        bool kept = true;
        for (const std::string& name : replaced) kept = kept && !sets(*entry, name);
        if (kept) environment.emplace_back(*entry);
    }
    environment.push_back(std::string(variable) + "=" + request);
    environment.insert(environment.end(), extra.begin(), extra.end());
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
