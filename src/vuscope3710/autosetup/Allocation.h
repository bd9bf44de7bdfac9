// Growing the auto-setup's arrays, channel list and name buffer (the support
// containers, whose allocator a test can make fail) with a status code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/vuhtl/Allocator.h"

namespace vuscopeautosetup {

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

}  // namespace vuscopeautosetup
