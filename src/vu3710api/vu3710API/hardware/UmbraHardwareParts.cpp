#include "vu3710API/hardware/UmbraHardwareParts.h"

#include <mutex>
#include <utility>

namespace vu3710API {

namespace {

std::mutex& partsMutex() {
    static std::mutex mutex;
    return mutex;
}

// No part of this list has its implementation in this build yet.
UmbraHardwareParts& installed() {
    static UmbraHardwareParts parts;
    return parts;
}

}  // namespace

UmbraHardwareParts installedUmbraHardwareParts() {
    std::lock_guard lock(partsMutex());
    return installed();
}

UmbraHardwarePartsOverride::UmbraHardwarePartsOverride(UmbraHardwareParts parts) {
    std::lock_guard lock(partsMutex());
    previous_ = std::exchange(installed(), std::move(parts));
}

UmbraHardwarePartsOverride::~UmbraHardwarePartsOverride() {
    std::lock_guard lock(partsMutex());
    installed() = std::move(previous_);
}

}  // namespace vu3710API
