// Growable array whose growing operations never throw: they report running out
// of memory into a vuerr::Status and do nothing while that status holds an error.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "support/status/Status.h"
#include "support/vuhtl/Allocator.h"
#include "support/vuhtl/String.h"

namespace vuhtl {

// Elements must be nothrow default- and move-constructible; a failed insertion
// leaves the vector unchanged.
template <typename T, typename Alloc = err::Allocator<T>>
class Vector {
    static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>);

  public:
    using value_type = T;
    static constexpr size_t kMinimumCapacity = 8;

    Vector() noexcept = default;
    Vector(Vector&& other) noexcept { swap(other); }
    Vector& operator=(Vector&& other) noexcept {
        Vector(static_cast<Vector&&>(other)).swap(*this);
        return *this;
    }
    Vector(const Vector&) = delete;
    Vector& operator=(const Vector&) = delete;
    ~Vector() { freeStorage(); }

    // Inserts n copies of value before position (value may be an element of this vector).
    Vector& insertRange(size_t position, size_t n, const T& value,
                        vuerr::Status& status) requires std::copy_constructible<T> {
        return insertWith(
            position, n, [&](T* to) { std::uninitialized_fill_n(to, n, value); }, status);
    }
    // Inserts the elements [first, last) before position (they may lie in this vector).
    Vector& insertRange(size_t position, const T* first, const T* last,
                        vuerr::Status& status) requires std::copy_constructible<T> {
        return insertWith(
            position, static_cast<size_t>(last - first),
            [&](T* to) { std::uninitialized_copy(first, last, to); }, status);
    }
    // Inserts n value-initialised elements (empty strings, zero bytes) before position.
    Vector& insertEmpty(size_t position, size_t n, vuerr::Status& status) {
        return insertWith(
            position, n, [&](T* to) { std::uninitialized_value_construct_n(to, n); }, status);
    }
    Vector& pushBack(const T& value, vuerr::Status& status) requires std::copy_constructible<T> {
        return insertRange(count_, 1, value, status);
    }
    Vector& pushBack(T&& value, vuerr::Status& status) {
        return insertWith(
            count_, 1, [&](T* to) { ::new (static_cast<void*>(to)) T(std::move(value)); }, status);
    }
    // Grows with value-initialised elements or drops the tail.
    Vector& resize(size_t n, vuerr::Status& status) {
        if (n > count_) return insertEmpty(count_, n - count_, status);
        if (!status.isError()) {
            std::destroy(data_ + n, data_ + count_);
            count_ = n;
        }
        return *this;
    }
    void clear() noexcept {
        std::destroy(data_, data_ + count_);
        count_ = 0;
    }
    void freeStorage() noexcept {
        clear();
        if (data_ != nullptr) Alloc::deallocate(data_);
        data_ = nullptr;
        capacity_ = 0;
    }
    void swap(Vector& other) noexcept {
        std::swap(capacity_, other.capacity_);
        std::swap(count_, other.count_);
        std::swap(data_, other.data_);
    }

    size_t size() const noexcept { return count_; }
    size_t capacity() const noexcept { return capacity_; }
    bool empty() const noexcept { return count_ == 0; }
    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }
    T& operator[](size_t i) noexcept { return data_[i]; }
    const T& operator[](size_t i) const noexcept { return data_[i]; }
    T* begin() noexcept { return data_; }
    T* end() noexcept { return data_ + count_; }
    const T* begin() const noexcept { return data_; }
    const T* end() const noexcept { return data_ + count_; }

  private:
    // construct(to) constructs the n new elements at to[0..n).
    template <typename Construct>
    Vector& insertWith(size_t position, size_t n, Construct construct, vuerr::Status& status);

    size_t capacity_ = 0;
    size_t count_ = 0;
    T* data_ = nullptr;
};

template <typename T, typename Alloc>
template <typename Construct>
Vector<T, Alloc>& Vector<T, Alloc>::insertWith(size_t position, size_t n, Construct construct,
                                               vuerr::Status& status) {
    if (status.isError() || n == 0) return *this;
    position = std::min(position, count_);
    if (n > Alloc::maxElements() - count_) {
        Alloc::reportMemoryFull(status);
        return *this;
    }
    const size_t needed = count_ + n;
    if (needed > capacity_) {
        size_t newCapacity =
            std::max(needed, std::max(kMinimumCapacity, capacity_ + capacity_ / 2));
        newCapacity = std::min(newCapacity, Alloc::maxElements());
        T* buffer = Alloc::allocate(newCapacity);
        if (buffer == nullptr) {
            Alloc::reportMemoryFull(status);
            return *this;
        }
        // The new elements are made first: their source may be in the old buffer.
        construct(buffer + position);
        std::uninitialized_move(data_, data_ + position, buffer);
        std::uninitialized_move(data_ + position, data_ + count_, buffer + position + n);
        std::destroy(data_, data_ + count_);
        if (data_ != nullptr) Alloc::deallocate(data_);
        data_ = buffer;
        capacity_ = newCapacity;
    } else {
        // Made behind the last element, then rotated into place (strings swap records).
        construct(data_ + count_);
        std::rotate(data_ + position, data_ + count_, data_ + count_ + n);
    }
    count_ = needed;
    return *this;
}

extern template class Vector<void*>;
extern template class Vector<char>;
extern template class Vector<uint32_t>;

}  // namespace vuhtl
