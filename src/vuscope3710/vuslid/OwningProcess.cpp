// Telling a process from the processes forked from it.
#include "vuslid/OwningProcess.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>

namespace vuslid {

namespace {

// Raised in every forked child (at the fork, before it runs anything else):
// a child that reuses its ancestor's id still differs by it. Trivially
// destructible, so it is usable until the process has gone.
std::atomic<uint64_t> forkGeneration{0};
std::atomic<bool> childHandlerRegistered{false};

void afterForkInChild() {
    forkGeneration.fetch_add(1);
}

}  // namespace

OwningProcess OwningProcess::current() noexcept {
    // Registered before the first object is marked, so every later fork counts.
    if (!childHandlerRegistered.exchange(true)) pthread_atfork(nullptr, nullptr, afterForkInChild);
    return {getpid(), forkGeneration.load()};
}

bool OwningProcess::isThisProcess() const noexcept {
    return processId_ != 0 && processId_ == getpid() && generation_ == forkGeneration.load();
}

}  // namespace vuslid
