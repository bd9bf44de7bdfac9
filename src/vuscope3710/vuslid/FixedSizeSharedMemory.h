// Shared memory of a size fixed at creation, on the file "<name>SharedMemory";
// its first user zeroes it.
#pragma once

#include "vuslid/NamedSharedMemory.h"

namespace vuslid {

class FixedSizeSharedMemory final : public NamedSharedMemory {
  public:
    FixedSizeSharedMemory(const char* name, uint64_t length, vuerr::Status& status);
    FixedSizeSharedMemory(const FixedSizeSharedMemory&) = delete;
    FixedSizeSharedMemory& operator=(const FixedSizeSharedMemory&) = delete;
    ~FixedSizeSharedMemory() override;

    // Succeeds when the memory already holds n bytes; -52002 otherwise.
    void ensureSize(uint64_t n, vuerr::Status& status) override;
};

}  // namespace vuslid
