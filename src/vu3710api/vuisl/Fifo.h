// One FIFO between host and FPGA, operated through a platform status: every
// operation does nothing (and returns 0 or null) when the status already holds
// an error.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/vuapal/ApalStatus.h"

namespace vuisl {

// T is the element type, and element counts are in units of T, not bytes. Since failures travel
// only in the status, a caller can chain several operations and check once at the end.
template <typename T>
class Fifo {
  public:
    using Status = nVUAPALS100::tStatus;

    virtual ~Fifo() = default;
    // A read of zero elements with a null buffer and no time-out serves as a query of the fill
    // level through remaining.
    virtual void read(T* data, size_t count, uint32_t timeoutMs, size_t* remaining,
                      Status& status) = 0;
    virtual void write(const T* data, size_t count, uint32_t timeoutMs, size_t* emptyRemaining,
                       Status& status) = 0;
    // The granted depth comes back apart from the requested one; a caller that depends on the size
    // must look at it.
    virtual void configure(size_t requestedDepth, size_t* grantedDepth, Status& status) = 0;
    // Stop, then start when the stop succeeded.
    virtual void restart(Status& status) = 0;
    virtual void start(Status& status) = 0;
    virtual void stop(Status& status) = 0;
    // Hands out a pointer to elements instead of copying them into a caller's buffer;
    // releaseElements gives them back.
    virtual void acquireReadElements(T** elements, size_t count, uint32_t timeoutMs,
                                     size_t* acquired, size_t* remaining, Status& status) = 0;
    virtual void acquireWriteElements(T** elements, size_t count, uint32_t timeoutMs,
                                      size_t* acquired, size_t* remaining, Status& status) = 0;
    // Takes the same arguments as the plain variant, but an implementation may refuse it with an
    // error status.
    virtual void acquireReadElementsEx(T** elements, size_t count, uint32_t timeoutMs,
                                       size_t* acquired, size_t* remaining, Status& status) = 0;
    virtual void acquireWriteElementsEx(T** elements, size_t count, uint32_t timeoutMs,
                                        size_t* acquired, size_t* remaining, Status& status) = 0;
    // Takes a count and no pointer, so the caller has to keep track of how many elements it still
    // holds.
    virtual void releaseElements(size_t count, Status& status) = 0;
    virtual uint32_t getPeerToPeerEndpoint(Status& status) = 0;
    virtual void setPropertyI32(uint32_t property, int32_t value, Status& status) = 0;
    virtual void setPropertyU32(uint32_t property, uint32_t value, Status& status) = 0;
    virtual void setPropertyI64(uint32_t property, int64_t value, Status& status) = 0;
    virtual void setPropertyU64(uint32_t property, uint64_t value, Status& status) = 0;
    virtual void setPropertyPointer(uint32_t property, void* value, Status& status) = 0;
    // A returned 0 can be a real value or the result of a skipped call; only the status tells them
    // apart.
    virtual int32_t getPropertyI32(uint32_t property, Status& status) = 0;
    virtual uint32_t getPropertyU32(uint32_t property, Status& status) = 0;
    virtual int64_t getPropertyI64(uint32_t property, Status& status) = 0;
    virtual uint64_t getPropertyU64(uint32_t property, Status& status) = 0;
    virtual void* getPropertyPointer(uint32_t property, Status& status) = 0;
    virtual void commitConfiguration(Status& status) = 0;
};

}  // namespace vuisl
