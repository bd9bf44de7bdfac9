// Shared memory of a size fixed at creation, on the file "<name>SharedMemory";
// its first user zeroes it. Opened with mustExist it is never created: a
// memory that does not exist (or whose names were removed) is missing().
// The open waits at most lockWaitMs for the memory's lock (-52007 when the
// time runs out), and the close as long.
#pragma once

#include <sys/types.h>

#include "vuslid/NamedSharedMemory.h"

namespace vuslid {

class FixedSizeSharedMemory final : public NamedSharedMemory {
  public:
    FixedSizeSharedMemory(const char* name, uint64_t length, vuerr::Status& status,
                          bool mustExist = false,
                          uint32_t lockWaitMs = MutexCrossProcess::kWaitForever);
    FixedSizeSharedMemory(const FixedSizeSharedMemory&) = delete;
    FixedSizeSharedMemory& operator=(const FixedSizeSharedMemory&) = delete;
    ~FixedSizeSharedMemory() override;

    // The user that owns the memory's file (its maker); false when unknown.
    bool fileOwner(uid_t& owner) const noexcept;

    // Succeeds when the memory already holds n bytes; -52002 otherwise.
    void ensureSize(uint64_t n, vuerr::Status& status) override;

    // Removes the names of the lock and memory files in the folders they were
    // opened in (still the files this object has open) (call with the lock held): those who have them open go on
    // sharing them, nobody opens them again. Only in the process that made
    // the memory.
    void removeNames() noexcept;

  private:
    vuhtl::String folder_;
    vuhtl::String fileName_;
    uint32_t lockWaitMs_;
};

}  // namespace vuslid
