// Telling a process from the processes forked from it.
#include "vuslid/OwningProcess.h"

#include <unistd.h>

#include <atomic>

#include "vuDavuvCommon/ForkHandlers.h"

namespace vuslid {

namespace {

// Raised in every forked child (at the fork, before it runs anything else):
// a child that reuses its ancestor's id still differs by it. Trivially
// destructible, so it is usable until the process has gone.
std::atomic<uint64_t> forkGeneration{0};

}  // namespace

OwningProcess OwningProcess::current() noexcept {
    // The fork handlers (which count the forks) are registered before the
    // first object is marked, so every later fork counts.
    vuscopecommon::ensureDriverForkHandlers();
    return {getpid(), forkGeneration.load()};
}

bool OwningProcess::isThisProcess() const noexcept {
    return processId_ != 0 && processId_ == getpid() && generation_ == forkGeneration.load();
}

void OwningProcess::countForkInChild() noexcept {
    forkGeneration.fetch_add(1);
}

}  // namespace vuslid
