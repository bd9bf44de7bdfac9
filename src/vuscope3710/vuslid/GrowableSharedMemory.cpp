// Shared memory that grows, followed by every process at its next lock.
#include "vuslid/GrowableSharedMemory.h"

#include <cstdio>
#include <cstring>

#include "vuslid/SidlErrors.h"

namespace vuslid {

// The guard keeps the mutex until the constructor returns, so no other process that takes it sees
// the size word before it and the contents are set up.
GrowableSharedMemory::GrowableSharedMemory(const char* name, vuerr::Status& status) {
    if (status.isError()) return;
    name_.assignCString(name ? name : "", status);
    if (!createMutex(name, status)) return;
    ScopedLock guard(*mutex_, status);
    const auto sizeName = sharedName(name, "GrowableSharedMemorySize", status);
    if (status.isError()) return;
    if (openSharedRegion(sizeof(uint32_t), sizeName.c_str(), sizeRegion_, status)) {
        // Nobody else holds the table: whatever an earlier run left is dropped.
        const uint64_t length = roundUpSize(0, status);
        openContents(length, true, contents_, status);
        if (!status.isError()) *static_cast<uint32_t*>(sizeRegion_.address) =
            static_cast<uint32_t>(length);
    } else if (!status.isError()) {
        // A later user maps the length that the size word gives and keeps the bytes already there.
        openContents(sizeWord(), false, contents_, status);
    }
}

GrowableSharedMemory::~GrowableSharedMemory() {
    if (!mutex_) return;
    // A forked child destroying its copy only closes its own mappings and never waits for the
    // mutex.
    if (!maker_.isThisProcess()) {
        sizeRegion_.close();
        contents_.close();
        return;
    }
    vuerr::Status status;
    mutex_->lock(status);
    if (!status.isError()) {
        sizeRegion_.release(status);
        contents_.release(status);
        mutex_->unlock();
    } else {
        sizeRegion_.close();
        contents_.close();
    }
    status.release();
}

// Gives 0 while the size region is unmapped, a length that openContents refuses.
uint32_t GrowableSharedMemory::sizeWord() const noexcept {
    return sizeRegion_.address != nullptr ? *static_cast<const uint32_t*>(sizeRegion_.address)
                                          : 0;
}

uint64_t GrowableSharedMemory::roundUpSize(uint64_t n, vuerr::Status& status) {
    if (n > kMaximumSize) {
        VUSLID_RAISE(status, kOutOfMemory);
        return 0;
    }
    if (n <= kMinimumSize) return kMinimumSize;
    uint64_t size = kMinimumSize;
    while (size < n) size <<= 1;
    // Above 0x80000000 the doubling reaches 2^32, which the 32-bit size word cannot hold, so the
    // maximum is returned instead.
    return size > kMaximumSize ? kMaximumSize : size;
}

void GrowableSharedMemory::openContents(uint64_t length, bool zero, SharedRegion& region,
                                        vuerr::Status& status) {
    if (status.isError()) return;
    // A size word that another process (or a damaged file) left outside the
    // lengths this memory uses is never mapped.
    const bool valid = length == kMaximumSize ||
                       (length >= kMinimumSize && (length & (length - 1)) == 0);
    // A power of two shares no bit with its predecessor: 8192 & 8191 is 0, while 5000 & 4999 is
    // not. The maximum is no power of two and is therefore allowed by name.
    if (!valid) {
        VUSLID_RAISE(status, kValueNotSupported,
                     SidlEntry::elaboration("Invalid shared memory size"));
        return;
    }
    char digits[24];
    std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(length));
    // The length is part of the name, so each size has contents of its own and a growth never
    // resizes a region that others still map.
    auto fileName = sharedName(name_.c_str(), "GrowableSharedMemoryContents", status);
    fileName.appendCString(digits, status);
    if (status.isError()) return;
    openSharedRegion(length, fileName.c_str(), region, status);
    if (zero) region.zero(status);
}

void GrowableSharedMemory::afterLock(vuerr::Status& status) {
    if (status.isError() || sizeRegion_.address == nullptr) return;
    const uint32_t length = sizeWord();
    // Equal lengths mean the same contents name, so the present mapping still serves.
    if (length == contents_.length) return;
    contents_.release(status);
    openContents(length, false, contents_, status);
}

// Takes no lock itself: the caller must hold it, since the size word and contents change together.
// Growing from 4096 for n = 5000 opens 8192 zeroed bytes, copies the first 4096 and stores 8192,
// which other processes notice in afterLock.
void GrowableSharedMemory::ensureSize(uint64_t n, vuerr::Status& status) {
    if (status.isError() || contents_.length >= n) return;
    const uint64_t length = roundUpSize(n, status);
    SharedRegion grown;
    openContents(length, true, grown, status);
    // Also reached when roundUpSize refused n; the old contents and the size word are still
    // untouched here.
    if (status.isError()) {
        grown.release(status);
        return;
    }
    // The copy must come before the release, which gives up the source; the bytes past the old
    // length stay zero.
    if (contents_.address != nullptr) std::memcpy(grown.address, contents_.address, contents_.length);
    contents_.release(status);
    *static_cast<uint32_t*>(sizeRegion_.address) = static_cast<uint32_t>(length);
    contents_ = grown;
}

}  // namespace vuslid
