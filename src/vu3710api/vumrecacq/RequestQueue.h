// A first-in first-out queue over a ring of slots that keeps its storage: it
// grows (doubling) when full and never shrinks, so once the engine's request
// queues have reached their working depth a push or pop allocates nothing.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace vumrecacq {

template <typename T>
class RequestQueue {
  public:
    bool empty() const noexcept { return count_ == 0; }
    size_t size() const noexcept { return count_; }
    size_t capacity() const noexcept { return slots_.size(); }

    T& front() noexcept { return slots_[head_]; }
    const T& front() const noexcept { return slots_[head_]; }
    T& back() noexcept { return (*this)[count_ - 1]; }
    const T& back() const noexcept { return (*this)[count_ - 1]; }
    // The element index places after the front.
    T& operator[](size_t index) noexcept { return slots_[(head_ + index) % slots_.size()]; }
    const T& operator[](size_t index) const noexcept {
        return slots_[(head_ + index) % slots_.size()];
    }

    void push_back(const T& value) {
        if (count_ == slots_.size()) grow();
        ++count_;
        back() = value;
    }
    void pop_front() noexcept {
        head_ = (head_ + 1) % slots_.size();
        --count_;
    }
    // Empties the queue and keeps its slots.
    void clear() noexcept {
        head_ = 0;
        count_ = 0;
    }

  private:
    static constexpr size_t kFirstCapacity = 8;

    // Moves the elements, oldest first, to the start of a ring twice as large.
    void grow() {
        std::vector<T> larger(slots_.empty() ? kFirstCapacity : slots_.size() * 2);
        for (size_t i = 0; i < count_; ++i)
            larger[i] = std::move((*this)[i]);
        slots_.swap(larger);
        head_ = 0;
    }

    std::vector<T> slots_;
    size_t head_ = 0;
    size_t count_ = 0;
};

}  // namespace vumrecacq
