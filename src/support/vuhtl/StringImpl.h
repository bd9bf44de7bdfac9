// Member definitions of vuhtl::BasicString; included where it is instantiated.
#pragma once

#include <algorithm>
#include <functional>

#include "support/vuhtl/String.h"

namespace vuhtl {

template <typename CharT, typename Traits, typename Alloc>
BasicString<CharT, Traits, Alloc> BasicString<CharT, Traits, Alloc>::constructFromCString(
    const CharT* text, vuerr::Status& status) {
    // The text is measured before the status is looked at, so it must be a valid NUL-terminated
    // string even when the status already holds an error.
    return constructFromBuffer(text, Traits::length(text), status);
}

template <typename CharT, typename Traits, typename Alloc>
BasicString<CharT, Traits, Alloc> BasicString<CharT, Traits, Alloc>::constructFromBuffer(
    const CharT* pointer, size_t n, vuerr::Status& status) {
    BasicString result;
    // A new string has no buffer, so this allocates even for n = 0. On failure the result stays
    // empty and the status carries the reason.
    if (result.grow(n, status)) {
        Traits::move(result.data_, pointer, n);
        result.length_ = n;
        result.data_[n] = CharT();
    }
    return result;
}

template <typename CharT, typename Traits, typename Alloc>
bool BasicString<CharT, Traits, Alloc>::contains(const CharT* p) const noexcept {
    // The library comparison gives a total order even for pointers into different buffers, where
    // the built-in operator promises none.
    std::less_equal<const CharT*> lessEqual;
    // The end position counts as inside, so a range starting at the terminator is treated as part
    // of this text.
    return data_ != nullptr && lessEqual(data_, p) && lessEqual(p, data_ + length_);
}

// Makes room for n characters: max(n, 127, 1.5 x capacity), plus the terminator.
template <typename CharT, typename Traits, typename Alloc>
bool BasicString<CharT, Traits, Alloc>::grow(size_t n, vuerr::Status& status) {
    if (status.isError()) return false;
    // The null test matters for n = 0: capacity 0 would satisfy the comparison although no buffer
    // exists to hold the terminator.
    if (data_ != nullptr && capacity_ >= n) return true;
    if (n > maxSize()) {
        Alloc::reportMemoryFull(status);
        return false;
    }
    // With capacity 127 and n = 128, one and a half times the capacity gives 127 + 63 = 190, so
    // 191 characters are allocated. Growing by a factor keeps repeated single-character appends
    // from reallocating each time.
    size_t newCapacity = std::max({n, kMinimumCapacity, capacity_ + capacity_ / 2});
    // The clamp cannot fall below n, which was checked against the same limit above, and it keeps
    // the + 1 for the terminator within what the allocator accepts.
    newCapacity = std::min(newCapacity, maxSize());
    CharT* buffer = Alloc::allocate(newCapacity + 1);
    if (buffer == nullptr) {
        Alloc::reportMemoryFull(status);
        return false;
    }
    if (data_ != nullptr) {
        // The extra character carries the terminator along. The old buffer is released after this
        // copy, and a refused allocation has already returned with the old text untouched.
        Traits::move(buffer, data_, length_ + 1);
        Alloc::deallocate(data_);
    } else {
        // Terminates the empty text at once, since the length stays 0 and callers such as reserve
        // write nothing themselves.
        buffer[0] = CharT();
    }
    data_ = buffer;
    capacity_ = newCapacity;
    return true;
}

template <typename CharT, typename Traits, typename Alloc>
BasicString<CharT, Traits, Alloc>& BasicString<CharT, Traits, Alloc>::reserve(
    size_t n, vuerr::Status& status) {
    grow(n, status);
    return *this;
}

template <typename CharT, typename Traits, typename Alloc>
BasicString<CharT, Traits, Alloc>& BasicString<CharT, Traits, Alloc>::append(
    const CharT* first, const CharT* last, vuerr::Status& status) {
    if (status.isError()) return *this;
    const size_t n = static_cast<size_t>(last - first);
    if (n == 0) return *this;
    // Written as a subtraction because length_ + n could wrap around, while length_ never exceeds
    // maxSize().
    if (n > maxSize() - length_) {
        Alloc::reportMemoryFull(status);
        return *this;
    }
    // A range inside this text is re-based when the buffer moves.
    const bool inside = contains(first);
    const size_t offset = inside ? static_cast<size_t>(first - data_) : 0;
    if (!grow(length_ + n, status)) return *this;
    // grow may have freed the buffer that first pointed into; the saved offset finds the same
    // characters in the new one. Appending the whole of "ab" to itself gives offset 0 and then
    // "abab".
    if (inside) first = data_ + offset;
    Traits::move(data_ + length_, first, n);
    length_ += n;
    data_[length_] = CharT();
    return *this;
}

template <typename CharT, typename Traits, typename Alloc>
BasicString<CharT, Traits, Alloc>& BasicString<CharT, Traits, Alloc>::appendCString(
    const CharT* text, vuerr::Status& status) {
    // Checked here as well as in append, so that the text is not even measured while the status
    // holds an error.
    if (status.isError()) return *this;
    return append(text, text + Traits::length(text), status);
}

template <typename CharT, typename Traits, typename Alloc>
BasicString<CharT, Traits, Alloc>& BasicString<CharT, Traits, Alloc>::assign(
    const CharT* pointer, size_t n, vuerr::Status& status) {
    if (status.isError()) return *this;
    if (n == 0) {
        clear();
    } else if (data_ == nullptr || capacity_ < n) {
        // Built aside so that a failure keeps the old text.
        BasicString fresh = constructFromBuffer(pointer, n, status);
        // After the swap, fresh owns the old buffer and frees it on leaving the block. Until then
        // the old buffer is alive, so the source may lie inside this string.
        if (!status.isError()) swap(fresh);
    } else {
        // The move tolerates overlap, so a source inside this same buffer is copied correctly.
        Traits::move(data_, pointer, n);
        length_ = n;
        data_[n] = CharT();
    }
    return *this;
}

template <typename CharT, typename Traits, typename Alloc>
BasicString<CharT, Traits, Alloc>& BasicString<CharT, Traits, Alloc>::insert(
    size_t position, const CharT* first, const CharT* last, vuerr::Status& status) {
    if (status.isError()) return *this;
    const size_t n = static_cast<size_t>(last - first);
    if (n == 0) return *this;
    if (contains(first)) {
        // The tail move below would shift the source; copy it aside first.
        BasicString copy = constructFromBuffer(first, n, status);
        // The copy lives in its own buffer, so this second call goes straight on to the insertion.
        // If the copy failed, the status holds an error and the call returns with the text
        // unchanged.
        return insert(position, copy.c_str(), copy.c_str() + copy.size(), status);
    }
    // A position past the end becomes an append.
    position = std::min(position, length_);
    if (n > maxSize() - length_) {
        Alloc::reportMemoryFull(status);
        return *this;
    }
    if (!grow(length_ + n, status)) return *this;
    // Opens the gap, moving the tail together with its terminator. Inserting "XY" at 1 in "abcd"
    // moves "bcd" and the NUL from index 1 to 3, and the next line fills 1 and 2, giving "aXYbcd".
    Traits::move(data_ + position + n, data_ + position, length_ - position + 1);
    Traits::move(data_ + position, first, n);
    length_ += n;
    return *this;
}

template <typename CharT, typename Traits, typename Alloc>
BasicString<CharT, Traits, Alloc>& BasicString<CharT, Traits, Alloc>::erase(size_t first,
                                                                            size_t last) noexcept {
    last = std::min(last, length_);
    // Also covers an empty string and a first position beyond the end, since last has been clamped
    // to the length.
    if (data_ == nullptr || first >= last) return *this;
    // Closes the gap with the tail and its terminator: erasing [1, 3) from "abcdef" moves "def"
    // and the NUL to index 1, leaving "adef".
    Traits::move(data_ + first, data_ + last, length_ - last + 1);
    length_ -= last - first;
    return *this;
}

template <typename CharT, typename Traits, typename Alloc>
BasicString<CharT, Traits, Alloc>& BasicString<CharT, Traits, Alloc>::trimLineEnds() noexcept {
    auto isLineEnd = [](CharT c) { return c == CharT('\r') || c == CharT('\n'); };
    size_t end = length_;
    while (end > 0 && isLineEnd(data_[end - 1])) --end;
    // Cutting the tail first means the later front removal has fewer characters to move. For
    // "\r\nab\n" end stops at 4, begin then reaches 2, and "ab" remains. A text of line ends alone
    // is already empty here.
    erase(end, length_);
    size_t begin = 0;
    while (begin < length_ && isLineEnd(data_[begin])) ++begin;
    return erase(0, begin);
}

template <typename CharT, typename Traits, typename Alloc>
void BasicString<CharT, Traits, Alloc>::clear() noexcept {
    // A non-zero length implies a buffer, so a string without storage is never written to. The
    // buffer and its capacity are kept for reuse.
    if (length_ != 0) {
        data_[0] = CharT();
        length_ = 0;
    }
}

template <typename CharT, typename Traits, typename Alloc>
void BasicString<CharT, Traits, Alloc>::freeStorage() noexcept {
    if (data_ != nullptr) Alloc::deallocate(data_);
    // Resetting the members makes a second call harmless and leaves a string that can grow again.
    data_ = nullptr;
    capacity_ = 0;
    length_ = 0;
}

template <typename CharT, typename Traits, typename Alloc>
void BasicString<CharT, Traits, Alloc>::swap(BasicString& other) noexcept {
    // Exchanges ownership of the buffers without copying text, so it cannot fail; move
    // construction and move assignment rely on that.
    std::swap(data_, other.data_);
    std::swap(capacity_, other.capacity_);
    std::swap(length_, other.length_);
}

}  // namespace vuhtl
