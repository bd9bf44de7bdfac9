// Names a process instance by its id and its instance number, and tells
// whether that instance is still alive (a later process that reuses the id is
// not, nor is a process of another pid namespace that has the same id).
#pragma once

#include <sys/types.h>

#include <cstdint>

#include "support/status/Status.h"

namespace vuslid {

struct ProcessIdentity {
    // As the process's own pid namespace counts it: for reports only.
    int64_t processId = 0;
    // Random, unique across pid namespaces: names the process's liveness
    // lock (ProcessLiveness.h), which tells whether it runs.
    uint64_t instance = 0;
    // What proves the process's end where its lock file has gone: its pid
    // namespace (the inode number of its "/proc/<pid>/ns/pid") and the low 32
    // bits of its start time in clock ticks; 0 when unknown.
    uint32_t pidNamespace = 0;
    uint32_t startTicks = 0;
};

class ProcessCheckerInterface {
  public:
    virtual ~ProcessCheckerInterface() = default;
    // True while the instance holds its liveness lock, whatever pid namespace
    // it runs in, and while its end is not certain (ProcessLiveness.h); true
    // also when status already holds an error (a failed check never declares
    // a process dead).
    virtual bool isProcessAlive(const ProcessIdentity& process, vuerr::Status& status) = 0;
    virtual int64_t getCurrentProcessId() = 0;
    // {0, 0} with -52008 when this process's liveness lock cannot be taken.
    virtual ProcessIdentity getCurrentProcessIdentity(vuerr::Status& status) = 0;
    // This process's identity where it may have recorded sessions, {}
    // otherwise; makes nothing (for removals and purges).
    virtual ProcessIdentity getRecordedProcessIdentity(vuerr::Status& status) {
        return getCurrentProcessIdentity(status);
    }
};

class ProcessChecker final : public ProcessCheckerInterface {
  public:
    bool isProcessAlive(const ProcessIdentity& process, vuerr::Status& status) override;
    int64_t getCurrentProcessId() override;
    ProcessIdentity getCurrentProcessIdentity(vuerr::Status& status) override;
    ProcessIdentity getRecordedProcessIdentity(vuerr::Status& status) override;
};

}  // namespace vuslid
