// The producer behind a target-to-host FIFO of the board: a model block that
// makes the FIFO's elements itself (and may advance as the host polls) instead
// of the board queueing them.
#pragma once

#include <cstddef>

namespace vufpgamodel {

class iFifoSource {
  public:
    virtual ~iFifoSource() = default;
    // Elements the FIFO holds now. Every library call on the FIFO asks first,
    // so a source may let time pass here.
    virtual size_t available() = 0;
    // Copies count elements, starting offset elements after the oldest, into
    // out (elements as wide as the FIFO's); offset + count <= available().
    virtual void copy(void* out, size_t offset, size_t count) const = 0;
    // Removes the oldest count elements (count <= available()).
    virtual void drop(size_t count) = 0;
    // The FIFO was stopped: everything queued is lost.
    virtual void clear() = 0;
};

}  // namespace vufpgamodel
