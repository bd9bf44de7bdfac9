// Process identities on Linux.
#include "vuslid/ProcessChecker.h"

#include <unistd.h>

#include "vuslid/ProcessLiveness.h"

namespace vuslid {

bool ProcessChecker::isProcessAlive(const ProcessIdentity& process, vuerr::Status& status) {
    if (status.isError()) return true;
    return processInstanceAlive(process.instance);
}

int64_t ProcessChecker::getCurrentProcessId() {
    return getpid();
}

ProcessIdentity ProcessChecker::getCurrentProcessIdentity(vuerr::Status& status) {
    if (status.isError()) return {};
    const uint64_t instance = currentProcessInstance(status);
    if (instance == 0) return {};
    return {getpid(), instance};
}

}  // namespace vuslid
