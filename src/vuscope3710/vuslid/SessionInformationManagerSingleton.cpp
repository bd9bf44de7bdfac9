// The process-wide session-table manager.
#include "vuslid/SessionInformationManagerSingleton.h"

#include <mutex>

#include "vuslid/SessionTableStack.h"
#include "vuslid/SidlErrors.h"

namespace vuslid {

namespace {

struct Holder {
    LocalStatus status;  // the first failure, reported by every later call
    // Outlives the stack: a watcher that finishes a close while the stack is
    // torn down at exit still reaches the manager through getInstance.
    std::recursive_mutex processMutex;
    SessionTableStack stack{kSessionInformationName};
};

Holder& holder() {
    static Holder instance;
    return instance;
}

}  // namespace

SessionInformationManager* SessionInformationManagerSingleton::getInstance(vuerr::Status& status) {
    Holder& h = holder();
    std::lock_guard<std::recursive_mutex> hold(h.processMutex);
    if (h.status.isError()) {
        status.mergeCopy(h.status);
        return nullptr;
    }
    if (status.isError()) return nullptr;
    if (!h.stack.manager) {
        LocalStatus local;
        h.stack.build(local);
        if (local.isError()) {
            h.status.assign(local);
            status.mergeCopy(local);
            return nullptr;
        }
    }
    return h.stack.manager.get();
}

}  // namespace vuslid
