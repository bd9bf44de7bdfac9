/*
 * Copies as much of each text as fits behind what is already there and reports whether all of it
 * did.
 */
#include "miivi/erroraccessor/FixedTextBuffer.h"

#include <algorithm>
#include <cstring>

namespace miivi {

bool FixedTextBuffer::append(const char* text) noexcept {
    if (text == nullptr || *text == '\0') return true;
    if (capacity_ == 0 || length_ + 1 >= capacity_) return false;
    // One byte stays reserved for the NUL: capacity 8 and length 5 leave room for 2 characters.
    const size_t room = capacity_ - length_ - 1;
    const size_t wanted = std::strlen(text);
    const size_t copied = std::min(room, wanted);
    std::memcpy(data_ + length_, text, copied);
    length_ += copied;
    data_[length_] = '\0';
    return copied == wanted;
}

}  // namespace miivi
