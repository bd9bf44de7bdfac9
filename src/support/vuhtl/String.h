// Growable string whose growing operations never throw: they report running out
// of memory into a vuerr::Status and do nothing while that status holds an error.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "support/status/Status.h"
#include "support/vuhtl/Allocator.h"

namespace vuhtl {

template <typename CharT>
struct CharTraits {
    static size_t length(const CharT* text) noexcept {
        return std::char_traits<CharT>::length(text);
    }
    // Copies n characters; the ranges may overlap.
    static void move(CharT* destination, const CharT* source, size_t n) noexcept {
        if (n != 0) std::memmove(destination, source, n * sizeof(CharT));
    }
    static const CharT* emptyText() noexcept {
        static constexpr CharT kEmpty[1] = {};
        return kEmpty;
    }
};

// Text of CharT; the buffer holds capacity + 1 characters and is NUL-terminated
// once allocated. Every operation taking a status returns at once when the status
// holds an error, and leaves the text unchanged when it fails.
template <typename CharT, typename Traits = CharTraits<CharT>,
          typename Alloc = err::Allocator<CharT>>
class BasicString {
  public:
    using value_type = CharT;
    // Smallest capacity of an allocated string.
    static constexpr size_t kMinimumCapacity = 127;

    BasicString() noexcept = default;
    BasicString(BasicString&& other) noexcept { swap(other); }
    BasicString& operator=(BasicString&& other) noexcept {
        BasicString(static_cast<BasicString&&>(other)).swap(*this);
        return *this;
    }
    BasicString(const BasicString&) = delete;
    BasicString& operator=(const BasicString&) = delete;
    ~BasicString() { freeStorage(); }

    static BasicString constructFromCString(const CharT* text, vuerr::Status& status);
    static BasicString constructFromBuffer(const CharT* pointer, size_t n, vuerr::Status& status);

    BasicString& reserve(size_t n, vuerr::Status& status);
    // Appends [first, last); the range may lie inside this string.
    BasicString& append(const CharT* first, const CharT* last, vuerr::Status& status);
    BasicString& appendCString(const CharT* text, vuerr::Status& status);
    BasicString& pushBack(CharT c, vuerr::Status& status) { return append(&c, &c + 1, status); }

    BasicString& assign(const CharT* pointer, size_t n, vuerr::Status& status);
    BasicString& assignRange(const CharT* first, const CharT* last, vuerr::Status& status) {
        return assign(first, static_cast<size_t>(last - first), status);
    }
    BasicString& assignCString(const CharT* text, vuerr::Status& status) {
        return assign(text, Traits::length(text), status);
    }
    BasicString& assignString(const BasicString& other, vuerr::Status& status) {
        return assign(other.data_, other.length_, status);
    }

    // Inserts [first, last) before position; the range may lie inside this string.
    BasicString& insert(size_t position, const CharT* first, const CharT* last,
                        vuerr::Status& status);
    // Removes the characters at [first, last).
    BasicString& erase(size_t first, size_t last) noexcept;
    // Removes carriage returns and line feeds at both ends.
    BasicString& trimLineEnds() noexcept;
    void clear() noexcept;
    void freeStorage() noexcept;
    void swap(BasicString& other) noexcept;

    // Never null: an empty text while nothing is allocated.
    const CharT* c_str() const noexcept { return data_ != nullptr ? data_ : Traits::emptyText(); }
    CharT* data() noexcept { return data_; }
    const CharT* data() const noexcept { return data_; }
    size_t size() const noexcept { return length_; }
    size_t length() const noexcept { return length_; }
    size_t capacity() const noexcept { return capacity_; }
    bool empty() const noexcept { return length_ == 0; }
    CharT& operator[](size_t i) noexcept { return data_[i]; }
    CharT operator[](size_t i) const noexcept { return data_[i]; }
    const CharT* begin() const noexcept { return c_str(); }
    const CharT* end() const noexcept { return c_str() + length_; }
    // Same length and same characters.
    bool equals(const CharT* text, size_t n) const noexcept {
        return n == length_ && (n == 0 || std::memcmp(data_, text, n * sizeof(CharT)) == 0);
    }

    static constexpr size_t maxSize() noexcept { return Alloc::maxElements() - 1; }

  private:
    bool grow(size_t n, vuerr::Status& status);
    bool contains(const CharT* p) const noexcept;

    CharT* data_ = nullptr;
    size_t capacity_ = 0;
    size_t length_ = 0;
};

using String = BasicString<char>;
using WString = BasicString<wchar_t>;

extern template class BasicString<char>;
extern template class BasicString<wchar_t>;

}  // namespace vuhtl
