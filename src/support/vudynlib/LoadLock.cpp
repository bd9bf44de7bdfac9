#include "support/vudynlib/LoadLock.h"

#include "support/vuapal/ForkHeldLock.h"

namespace vudynlib {

namespace {

// Constant-initialised: usable by loads made while the library's own
// initialisers run.
constinit nVUAPAL000::ForkHeldLock loads;

}  // namespace

LoadLock::LoadLock() noexcept {
    loads.enter();
}

LoadLock::~LoadLock() {
    loads.leave();
}

void holdLoadsForFork() noexcept {
    loads.holdForFork();
}

void releaseLoadsAfterFork() noexcept {
    loads.releaseAfterFork();
}

void renewLoadsInChild() noexcept {
    loads.renewInChild();
}

void setLoadHook(void (*hook)()) noexcept {
    loads.setEntryHook(hook);
}

}  // namespace vudynlib
