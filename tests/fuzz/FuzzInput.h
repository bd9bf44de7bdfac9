// The bytes of one fuzz input, taken from the front; past the end every
// byte reads 0.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vufuzz {

class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }
    // The next n bytes, most significant first.
    uint64_t bytes(int n) {
        uint64_t value = 0;
        for (int i = 0; i < n; ++i) value = value << 8 | byte();
        return value;
    }
    uint64_t word() { return bytes(8); }
    bool empty() const { return position_ >= size_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

// The bytes of one fuzz input taken as whole values in the machine's byte
// order; a value past the end reads its missing bytes as 0.
class TypedInput {
  public:
    TypedInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return offset_ >= size_; }
    template <typename T>
    T take() {
        T value{};
        const size_t n = std::min(sizeof(T), size_ - std::min(offset_, size_));
        if (n > 0) std::memcpy(&value, data_ + offset_, n);
        offset_ += sizeof(T);
        return value;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
};

}  // namespace vufuzz
