/*
 * Chooses between a built-in location and an override for each of two system files. The overrides
 * are process-wide atomics that hold only the pointer, where null means the built-in location.
 */
#include "support/vusysq/SystemLocations.h"

#include <atomic>

namespace vusysq {

namespace {

std::atomic<const char*> shareDirFileOverride{nullptr};
std::atomic<const char*> relocationLibraryOverride{nullptr};

}  // namespace

const char* SystemLocations::shareDirFile() noexcept {
    // Loaded once, so the pointer tested is the pointer returned even if a setter runs in between.
    const char* path = shareDirFileOverride.load();
    return path != nullptr ? path : kShareDirFile;
}

const char* SystemLocations::relocationLibrary() noexcept {
    const char* path = relocationLibraryOverride.load();
    return path != nullptr ? path : kRelocationLibrary;
}

void SystemLocations::setShareDirFileForTesting(const char* path) noexcept {
    shareDirFileOverride = path;
}

void SystemLocations::setRelocationLibraryForTesting(const char* path) noexcept {
    relocationLibraryOverride = path;
}

}  // namespace vusysq
