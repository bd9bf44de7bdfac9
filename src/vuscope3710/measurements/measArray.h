// A growable array of doubles with its x axis (first x, increment): the
// samples of a channel, the result descriptor and the array results of the
// measurement library.
#pragma once

#include <cstdint>

class measArray {
  public:
    measArray() = default;
    measArray(const measArray&) = delete;
    measArray& operator=(const measArray&) = delete;
    // Releases the buffer.
    virtual ~measArray();

    // Increment, count and first x all equal.
    virtual bool sameTiming(const measArray& other) const;
    // Takes buffer pointer, increment, first x, count and capacity of other
    // without copying values: both then share one buffer.
    virtual void assignHeader(const measArray& other);
    virtual double* elementAt(uint32_t i);
    // Frees the buffer; data null, capacity 0.
    virtual void release();

    // Makes room for n values: a present buffer stays when capacity >= n and
    // (capacity <= 10 n or capacity <= 100000), else it is freed; then a
    // missing buffer is allocated for n > 0 (measMath::allocateDoubles: a
    // buffer and its capacity move together between arrays). count is not
    // changed. 0, or 4 when the allocation fails.
    int32_t allocate(uint32_t n);
    // Makes room for n values, keeping the values it holds (count of them):
    // 0, or 4 when the allocation fails (nothing changed).
    int32_t reserve(uint32_t n);
    // Makes this a copy of other (its values, count and x axis), in this
    // buffer where it has the room: 0, or 4 when the allocation fails.
    int32_t copyFrom(const measArray& other);
    // Exchanges the buffers and x axes of this and other.
    void swapWith(measArray& other) noexcept;

    double* data = nullptr;
    double increment = 0.0;
    double firstX = 0.0;
    uint32_t count = 0;
    uint32_t capacity = 0;
};
