// Names a process instance by its id and start time, and tells whether that
// instance is still alive (a later process that reuses the id is not).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string_view>

#include "support/status/Status.h"

namespace vuslid {

struct ProcessIdentity {
    int64_t processId = 0;
    uint64_t startTime = 0;  // clock ticks since boot
};

class ProcessCheckerInterface {
  public:
    virtual ~ProcessCheckerInterface() = default;
    // True when the process runs with that start time; true also when status
    // already holds an error (a failed check never declares a process dead).
    virtual bool isProcessAlive(int64_t processId, uint64_t startTime, vuerr::Status& status) = 0;
    virtual int64_t getCurrentProcessId() = 0;
    // {0, 0} with -52003 when this process's start time cannot be read.
    virtual ProcessIdentity getCurrentProcessIdentity(vuerr::Status& status) = 0;
};

class ProcessChecker final : public ProcessCheckerInterface {
  public:
    bool isProcessAlive(int64_t processId, uint64_t startTime, vuerr::Status& status) override;
    int64_t getCurrentProcessId() override;
    ProcessIdentity getCurrentProcessIdentity(vuerr::Status& status) override;
};

// Start time of a process from its "/proc/<pid>/stat" line: the 22nd field,
// counted after the ')' that closes the process name (which may hold blanks
// and parentheses). 0 when the line has no such field.
uint64_t parseProcessStartTime(std::string_view statLine) noexcept;
// The start time of process pid, 0 when its stat file cannot be read.
uint64_t readProcessStartTime(int64_t processId) noexcept;

}  // namespace vuslid
