#include "vu3710API/hardware/UmbraHardwareParts.h"

#include <mutex>
#include <utility>

#include "vu3710API/hardware/MultirecordAcquisitionEngine.h"

namespace vu3710API {

namespace {

std::mutex& partsMutex() {
    static std::mutex mutex;
    return mutex;
}

// The parts this build has: the acquisition engine so far.
UmbraHardwareParts builtParts() {
    UmbraHardwareParts parts;
    parts.makeEngine = &makeMultirecordAcquisitionEngine;
    return parts;
}

UmbraHardwareParts& installed() {
    static UmbraHardwareParts parts = builtParts();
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
