/*
 * Keeps one process-wide directory path behind a mutex and resolves requested image names against
 * it. Readers copy the path under the lock; the override swaps a new path in and later puts the
 * old one back. The fork steps work on that same mutex, so all access to the path goes through one
 * lock.
 */
#include "vu3710API/hardware/InstalledBitfile.h"

#include <mutex>
#include <new>
#include <utility>

#include "support/vuapal/ForkOrderMutex.h"
#include "support/vuapal/NeverDestroyed.h"
#include "support/vuapal/RenewHeldInChild.h"
#include "support/vusysq/InstalledBitfileName.h"

namespace vu3710API {

namespace {

nVUAPAL000::ForkOrderMutex<std::mutex>& directoryMutex() {
    static nVUAPAL000::ForkOrderMutex<std::mutex> mutex;
    return mutex;
}

// Returns a reference to the shared text itself, so a caller must hold directoryMutex() for as
// long as it uses the reference.
std::string& directory() {
    static nVUAPAL000::NeverDestroyed<std::string> path(vusysq::installedBitfileFolder());
    return *path;
}

}  // namespace

std::string installedBitfileDirectory() {
    std::lock_guard lock(directoryMutex());
    return directory();
}

std::string resolveInstalledBitfile(const std::string& requested) {
    // Works on a copy, so the lock is already released while the name is resolved.
    return vusysq::resolveInstalledBitfile(installedBitfileDirectory(), requested);
}

InstalledBitfileDirectoryOverride::InstalledBitfileDirectoryOverride(std::string path) {
    std::lock_guard lock(directoryMutex());
    // Overrides nest: each one restores what it found, so they must end in the reverse order of
    // their creation.
    previous_ = std::exchange(directory(), std::move(path));
}

InstalledBitfileDirectoryOverride::~InstalledBitfileDirectoryOverride() {
    std::lock_guard lock(directoryMutex());
    directory() = std::move(previous_);
}

nVUAPAL000::tForkSteps installedBitfileForkSteps() noexcept {
    return {[]() noexcept { directoryMutex().raw().lock(); },
            []() noexcept { directoryMutex().raw().unlock(); },
            []() noexcept { nVUAPAL000::renewHeldInChild(directoryMutex().raw()); }};
}

}  // namespace vu3710API
