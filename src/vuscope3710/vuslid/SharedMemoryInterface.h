// Memory shared by the driver's processes through mapped files; its lock is a
// cross-process mutex of its own, held while the bytes are read or written.
#pragma once

#include <cstdint>

#include "vuslid/LockableInterface.h"

namespace vuslid {

class SharedMemoryInterface : public LockableInterface {
  public:
    virtual uint8_t* data() = 0;
    virtual uint64_t size() = 0;
    // Makes the memory at least n bytes long; call with the lock held.
    virtual void ensureSize(uint64_t n, vuerr::Status& status) = 0;
};

}  // namespace vuslid
