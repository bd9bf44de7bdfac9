/*
 * Keeps each buffer paired with the capacity it was allocated with, because freeDoubles takes
 * both. allocate may discard the old values, while reserve and copyFrom build on it to keep or
 * replace them. A failed allocation comes back as kOutOfMemory.
 */
#include "measArray.h"

#include <algorithm>
#include <utility>

#include "LargeDoubles.h"
#include "MeasStatus.h"

measArray::~measArray() { measMath::freeDoubles(data, capacity); }

bool measArray::sameTiming(const measArray& other) const {
    return increment == other.increment && count == other.count && firstX == other.firstX;
}

void measArray::assignHeader(const measArray& other) {
    // The destructor frees whatever data points to, so one of the two sharers must drop its
    // pointer first.
    data = other.data;
    increment = other.increment;
    firstX = other.firstX;
    count = other.count;
    capacity = other.capacity;
}

double* measArray::elementAt(uint32_t i) { return data + i; }

void measArray::release() {
    measMath::freeDoubles(data, capacity);
    data = nullptr;
    capacity = 0;
}

int32_t measArray::allocate(uint32_t n) {
    if (data != nullptr) {
        const uint64_t wanted = n;
        // With capacity 200000, n = 20000 keeps the buffer and n = 15000 frees it; 64 bits keep 10
        // * n from wrapping.
        const bool keep = capacity >= n && (capacity <= 10 * wanted || capacity <= 100000);
        if (!keep) release();
    }
    if (data == nullptr && n > 0) {
        data = measMath::allocateDoubles(n);
        if (data == nullptr) return measLibStatus::kOutOfMemory;
        capacity = n;
    }
    return measLibStatus::kSuccess;
}

int32_t measArray::reserve(uint32_t n) {
    if (capacity >= n) return measLibStatus::kSuccess;
    measArray grown;
    if (grown.allocate(n) != 0) return measLibStatus::kOutOfMemory;
    if (data != nullptr) std::copy_n(data, std::min(count, capacity), grown.data);
    // grown takes the old buffer and frees it on return.
    std::swap(data, grown.data);
    std::swap(capacity, grown.capacity);
    return measLibStatus::kSuccess;
}

int32_t measArray::copyFrom(const measArray& other) {
    if (other.data != nullptr) {
        // A failure here may already have freed the old values, though count stays.
        if (allocate(other.count) != 0) return measLibStatus::kOutOfMemory;
        std::copy_n(other.data, other.count, data);
    }
    count = other.count;
    firstX = other.firstX;
    increment = other.increment;
    return measLibStatus::kSuccess;
}

void measArray::swapWith(measArray& other) noexcept {
    std::swap(data, other.data);
    std::swap(capacity, other.capacity);
    std::swap(count, other.count);
    std::swap(firstX, other.firstX);
    std::swap(increment, other.increment);
}
