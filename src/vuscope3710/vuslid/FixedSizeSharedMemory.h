// Shared memory of a size fixed at creation, on the file "<name>SharedMemory";
// its first user zeroes it.
#pragma once

#include <memory>

#include "vuslid/MutexCrossProcess.h"
#include "vuslid/SharedMemoryInterface.h"
#include "vuslid/SharedRegion.h"

namespace vuslid {

class FixedSizeSharedMemory final : public SharedMemoryInterface {
  public:
    FixedSizeSharedMemory(const char* name, uint64_t length, vuerr::Status& status);
    FixedSizeSharedMemory(const FixedSizeSharedMemory&) = delete;
    FixedSizeSharedMemory& operator=(const FixedSizeSharedMemory&) = delete;
    ~FixedSizeSharedMemory() override;

    void lock(vuerr::Status& status) override;
    void unlock() override;
    bool isLocked() override;
    uint8_t* data() override;
    uint64_t size() override;
    // Succeeds when the memory already holds n bytes; -52002 otherwise.
    void ensureSize(uint64_t n, vuerr::Status& status) override;

  private:
    std::unique_ptr<MutexCrossProcess> mutex_;
    SharedRegion region_;
};

}  // namespace vuslid
