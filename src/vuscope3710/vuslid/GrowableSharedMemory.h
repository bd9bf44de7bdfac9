// Shared memory that grows: its length lives in "<name>GrowableSharedMemorySize"
// and its contents in "<name>GrowableSharedMemoryContents<length>"; every
// process follows a growth at its next lock.
#pragma once

#include "support/vuhtl/String.h"
#include "vuslid/NamedSharedMemory.h"

namespace vuslid {

class GrowableSharedMemory final : public NamedSharedMemory {
  public:
    // Smallest length of the contents.
    static constexpr uint64_t kMinimumSize = 4096;
    static constexpr uint64_t kMaximumSize = 0xFFFFFFFF;

    // The first user (no other process maps the table) starts from 4096 zeroed bytes.
    GrowableSharedMemory(const char* name, vuerr::Status& status);
    GrowableSharedMemory(const GrowableSharedMemory&) = delete;
    GrowableSharedMemory& operator=(const GrowableSharedMemory&) = delete;
    ~GrowableSharedMemory() override;

    // Grows to roundUpSize(n), keeping the contents; more than 0xFFFFFFFF
    // bytes gives 0xBFFA0056.
    void ensureSize(uint64_t n, vuerr::Status& status) override;

    // 4096 for n up to 4096, else the next power of two (0xFFFFFFFF for 2^32).
    static uint64_t roundUpSize(uint64_t n, vuerr::Status& status);

  protected:
    // With the mutex taken: re-maps the contents when another process grew them.
    void afterLock(vuerr::Status& status) override;

  private:
    uint32_t sizeWord() const noexcept;
    // Opens the contents file of length; zeroed when asked.
    void openContents(uint64_t length, bool zero, SharedRegion& region, vuerr::Status& status);

    vuhtl::String name_;
    SharedRegion sizeRegion_;
};

}  // namespace vuslid
