// One file of the driver's shared state folder mapped into the process, with
// the shared advisory lock that tells later openers the file is in use.
#pragma once

#include <cstdint>

#include "support/status/Status.h"
#include "support/vuhtl/String.h"
#include "vuslid/OwningProcess.h"
#include "vuslid/StateDirectory.h"

namespace vuslid {

struct SharedRegion {
    int32_t fd = -1;
    void* address = nullptr;
    uint64_t length = 0;
    // The process that opened the file: the advisory lock is its. A process
    // forked from it shares that lock through the inherited descriptor.
    OwningProcess opener;

    bool empty() const noexcept { return address == nullptr && length == 0; }
    // Unmaps, drops the advisory lock and closes the file; in a process forked
    // from the opener, unmaps and closes only (the lock stays the opener's).
    void close() noexcept;
    // Closes a region that is not empty and leaves it empty.
    void release(vuerr::Status& status) noexcept;
    // Fills the mapped bytes with zero (the file's pages are released, not written).
    void zero(vuerr::Status& status) noexcept;
};

// "<name><suffix>": the names of a shared memory's mutex and files.
vuhtl::String sharedName(const char* name, const char* suffix, vuerr::Status& status);

inline constexpr char kSharedRegionFolder[] = "shm";

// Opens or creates the file name in folder (group-shared or owner only, see
// StateFolder) and maps length bytes of it. When no other process maps the
// file, this process sizes it and true is returned; failures give -52008, a
// file that must not be used 0xBFFA40C0. With missing given, a file that
// does not exist is not created: *missing is set, the region stays empty and
// status clean.
bool openSharedRegionIn(const StateFolder& folder, uint64_t length, const char* name,
                        SharedRegion& region, vuerr::Status& status, bool* missing = nullptr);
// The same in "<sharedstatedir>/vu-davuv/shm", made when missing.
bool openSharedRegion(uint64_t length, const char* name, SharedRegion& region,
                      vuerr::Status& status, bool* missing = nullptr);

}  // namespace vuslid
