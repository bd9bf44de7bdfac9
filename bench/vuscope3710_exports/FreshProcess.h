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

// How a child is started beyond the request: through a launcher (a program
// that runs the rest of its arguments, as a build tree's
// platform/with-stand-ins does), and without the variables named (that the
// launcher sets its own), and with the entries "NAME=value" of environment,
// each in place of the parent's variable of that name.
struct ChildStart {
    std::string launcher;
    std::vector<std::string> withoutVariables;
    std::vector<std::string> environment;
};

// Whether the environment entry sets variable.
inline bool setsVariable(const char* entry, const std::string& variable) {
    return std::strncmp(entry, variable.c_str(), variable.size()) == 0 && entry[variable.size()] == '=';
}

// In the parent: runs this program with variable=request and returns the
// child's report line (without its newline); false with failure set when
// the child could not run or ended without a whole report.
inline bool runFreshProcess(const char* variable, const std::string& request, std::string& report,
                            std::string& failure, const ChildStart& start = {}) {
    std::error_code error;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
    int pipeEnds[2];
    if (error || pipe2(pipeEnds, O_CLOEXEC) != 0) {
        failure = "cannot start a child";
        return false;
    }
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        bool dropped = setsVariable(*entry, variable);
        for (const std::string& name : start.withoutVariables) dropped = dropped || setsVariable(*entry, name);
        for (const std::string& own : start.environment)
            dropped = dropped || setsVariable(*entry, own.substr(0, own.find('=')));
        if (!dropped) environment.emplace_back(*entry);
    }
    environment.push_back(std::string(variable) + "=" + request);
    environment.insert(environment.end(), start.environment.begin(), start.environment.end());
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string name = program, launcher = start.launcher;
    std::vector<char*> argv;
    if (!launcher.empty()) argv.push_back(launcher.data());
    argv.push_back(name.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], kChildReportDescriptor);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, argv.front(), &actions, nullptr, argv.data(), envp.data());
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

// runFreshProcess with the entries "NAME=value" of environment in place of
// the parent's variables of those names.
inline bool runFreshProcess(const char* variable, const std::string& request, std::string& report,
                            std::string& failure, const std::vector<std::string>& environment) {
    return runFreshProcess(variable, request, report, failure, ChildStart{{}, {}, environment});
}

}  // namespace vubench
