// Appends text into a caller's character array of fixed capacity, always
// NUL-terminated once written to, cutting what does not fit.
#pragma once

#include <cstddef>

namespace miivi {

class FixedTextBuffer {
  public:
    // Writes nothing into data until something is appended.
    FixedTextBuffer(char* data, size_t capacity) noexcept : data_(data), capacity_(capacity) {}

    size_t length() const noexcept { return length_; }
    // True when the whole text fitted (an empty text always does).
    bool append(const char* text) noexcept;

  private:
    char* data_;
    size_t capacity_;
    size_t length_ = 0;
};

}  // namespace miivi
