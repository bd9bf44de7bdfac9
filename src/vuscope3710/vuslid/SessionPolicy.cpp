// Liveness and conflict rules of the session table.
#include "vuslid/SessionPolicy.h"

namespace vuslid {

// Judges a record by asking the checker about its owner and its recorder; one ended process is
// enough to make it purgeable.
bool SessionPolicy::isAlive(const SessionInfoView& entry, vuerr::Status& status) {
    const ProcessIdentity owner = entry.owner();
    const ProcessIdentity recorder = entry.recorder();
    return checker_->isProcessAlive(owner, status) && checker_->isProcessAlive(recorder, status);
}

bool SessionPolicy::shouldPurge(const SessionInfoView& entry, vuerr::Status& status) {
    if (!isAlive(entry, status)) return true;
    const ProcessIdentity self = checker_->getRecordedProcessIdentity(status);
    // A failed lookup or an instance of 0 identifies nobody, so the record stays.
    return !status.isError() && self.instance != 0 && entry.recorder() == self;
}

}  // namespace vuslid
