// Allocator of the auto-setup's arrays, channel list and name buffer: the
// containers' own, through which a test can make allocations fail.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/vuhtl/Allocator.h"

namespace vuscopeautosetup {

// False while a test refuses allocations on this thread (see ScopedAllocationLimit).
bool allocationAllowed() noexcept;

template <typename T>
struct Allocator : vuhtl::err::Allocator<T> {
    static T* allocate(std::size_t n) noexcept {
        return allocationAllowed() ? vuhtl::err::Allocator<T>::allocate(n) : nullptr;
    }
};

// Resizes container to n elements (new ones value-initialised): 0, or -52000
// when memory runs out (the container is left as it was).
template <typename Container>
int32_t resizeOrMemoryFull(Container& container, std::size_t n) noexcept {
    vuerr::Status status;
    container.resize(n, status);
    const int32_t code = status.isError() ? status.code : 0;
    status.release();
    return code;
}

// For tests: on this thread, lets the next `allowed` allocations of the
// auto-setup succeed and refuses the ones after, until destroyed.
class ScopedAllocationLimit {
  public:
    explicit ScopedAllocationLimit(int allowed) noexcept;
    ~ScopedAllocationLimit();
    ScopedAllocationLimit(const ScopedAllocationLimit&) = delete;
    ScopedAllocationLimit& operator=(const ScopedAllocationLimit&) = delete;

  private:
    int previous_;
};

}  // namespace vuscopeautosetup
