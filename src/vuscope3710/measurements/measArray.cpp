#include "measArray.h"

#include "LargeDoubles.h"
#include "MeasStatus.h"

measArray::~measArray() { measMath::freeDoubles(data, capacity); }

bool measArray::sameTiming(const measArray& other) const {
    return increment == other.increment && count == other.count && firstX == other.firstX;
}

void measArray::assignHeader(const measArray& other) {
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
