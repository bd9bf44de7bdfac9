// Process identities on Linux.
#include "vuslid/ProcessChecker.h"

#include <unistd.h>

#include "vuslid/ProcessLiveness.h"

namespace vuslid {

bool ProcessChecker::isProcessAlive(const ProcessIdentity& process, vuerr::Status& status) {
    if (status.isError()) return true;
    // Leaves status untouched: a doubtful check comes back as alive, not as an error.
    return processAlive(process);
}

int64_t ProcessChecker::getCurrentProcessId() {
    return getpid();
}

ProcessIdentity ProcessChecker::getCurrentProcessIdentity(vuerr::Status& status) {
    if (status.isError()) return {};
    return currentProcessIdentity(status);
}

// Takes no lock and opens no folder; the result is {} while no instance has been drawn, as in a
// freshly forked child.
ProcessIdentity ProcessChecker::getRecordedProcessIdentity(vuerr::Status& status) {
    if (status.isError()) return {};
    return recordedProcessIdentity();
}

}  // namespace vuslid
