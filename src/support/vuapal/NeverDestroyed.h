// A process-wide object that is built once and never destroyed: exit handlers
// and threads still running while the process ends may call the library, and
// what such a call reaches must still be there. What the object holds stays
// reachable from it, so it is no leak either.
#pragma once

#include <utility>

namespace nVUAPAL000 {

template <typename T>
class NeverDestroyed {
  public:
    // Constant when T's constructor is (constinit objects).
    template <typename... Args>
    constexpr explicit NeverDestroyed(Args&&... args) : value_(std::forward<Args>(args)...) {}
    // Leaves the object alone.
    ~NeverDestroyed() {}
    NeverDestroyed(const NeverDestroyed&) = delete;
    NeverDestroyed& operator=(const NeverDestroyed&) = delete;

    constexpr T& get() noexcept { return value_; }
    constexpr const T& get() const noexcept { return value_; }
    T& operator*() noexcept { return value_; }
    const T& operator*() const noexcept { return value_; }
    T* operator->() noexcept { return &value_; }
    const T* operator->() const noexcept { return &value_; }

  private:
    union {
        T value_;
    };
};

}  // namespace nVUAPAL000
