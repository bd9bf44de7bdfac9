// A first-in first-out queue of texts: the coercion records and interchange
// warnings of a session, read one at a time.
#pragma once

#include <deque>
#include <optional>
#include <string>

namespace ivistandin {

class StringFifo {
  public:
    // Texts beyond the capacity are dropped (the oldest stay).
    static constexpr std::size_t kCapacity = 1000;

    void push(std::string text) {
        if (texts_.size() < kCapacity) texts_.push_back(std::move(text));
    }
    // The oldest text, without taking it; null when empty.
    const std::string* front() const noexcept { return texts_.empty() ? nullptr : &texts_.front(); }
    void pop() noexcept {
        if (!texts_.empty()) texts_.pop_front();
    }
    void clear() noexcept { texts_.clear(); }
    std::size_t size() const noexcept { return texts_.size(); }

  private:
    std::deque<std::string> texts_;
};

}  // namespace ivistandin
