#include "support/vudynlib/LoadLock.h"

#include <pthread.h>

#include <atomic>
#include <new>

namespace vudynlib {

namespace {

// Constant-initialised: usable by loads made while the library's own
// initialisers run.
pthread_mutex_t loads = PTHREAD_MUTEX_INITIALIZER;
std::atomic<void (*)()> loadHook{nullptr};

}  // namespace

LoadLock::LoadLock() noexcept {
    pthread_mutex_lock(&loads);
    if (void (*hook)() = loadHook.load()) hook();
}

LoadLock::~LoadLock() {
    pthread_mutex_unlock(&loads);
}

void holdLoadsForFork() noexcept {
    pthread_mutex_lock(&loads);
}

void releaseLoadsAfterFork() noexcept {
    pthread_mutex_unlock(&loads);
}

void renewLoadsInChild() noexcept {
    new (&loads) pthread_mutex_t(PTHREAD_MUTEX_INITIALIZER);
}

void setLoadHook(void (*hook)()) noexcept {
    loadHook = hook;
}

}  // namespace vudynlib
