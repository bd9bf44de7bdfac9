// The producer behind a target-to-host FIFO of the board: a model block that
// makes the FIFO's elements itself (and may advance as the host polls) instead
// of the board queueing them.
#pragma once

#include <cstddef>

namespace vufpgamodel {

class iFifoSource {
  public:
    virtual ~iFifoSource() = default;
    // Elements the FIFO holds now; wanted is how many the host asks for (0
    // when it only asks how many there are). Every library call on the FIFO
    // asks first, so a source may let time pass here, as a host that waits
    // for its elements lets it pass.
    virtual size_t available(size_t wanted) = 0;
    // Copies count elements, starting offset elements after the oldest, into
    // out (elements as wide as the FIFO's); offset + count <= available(count).
    virtual void copy(void* out, size_t offset, size_t count) const = 0;
    // Removes the oldest count elements (count <= what available reported).
    virtual void drop(size_t count) = 0;
    // The FIFO was stopped: everything queued is lost.
    virtual void clear() = 0;
    // The FIFO was configured for depth elements: the source holds no more
    // (elements the host acquired count until released).
    virtual void setDepth(size_t depth) = 0;
};

}  // namespace vufpgamodel
