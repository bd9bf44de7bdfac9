// The bytes of one fuzz input, taken from the front; past the end every
// byte reads 0.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace vufuzz
