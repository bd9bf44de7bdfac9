// The process's table of standard installation directories ("datarootdir",
// "sharedstatedir", ...), built once from defaults that an optional relocation
// library may move.
#pragma once

#include <cstddef>

#include "support/status/Status.h"
#include "support/vuhtl/String.h"
#include "support/vuhtl/Vector.h"

namespace vusysq {

class RelocationDirs {
  public:
    struct Entry {
        vuhtl::String name;
        vuhtl::String defaultDir;
        vuhtl::String currentDir;
        vuerr::Status status;  // of the entry's own text operations

        Entry() noexcept = default;
        Entry(Entry&& other) noexcept;
        Entry& operator=(Entry&& other) noexcept;
        ~Entry() { status.release(); }
    };

    // Size of the buffer the relocation function writes into.
    static constexpr size_t kRelocationBufferSize = 255;

    // Builds the table: the defaults, then the answers of the relocation library
    // when it can be loaded (which then stays loaded).
    RelocationDirs() noexcept;
    RelocationDirs(const RelocationDirs&) = delete;
    RelocationDirs& operator=(const RelocationDirs&) = delete;
    ~RelocationDirs();

    // out = the current directory of the entry named exactly name; -52008 (no
    // context) when there is none.
    void getDir(const char* name, vuhtl::String& out, vuerr::Status& status) const;

    const vuhtl::Vector<Entry>& entries() const noexcept { return entries_; }
    // Errors raised while the table was built.
    const vuerr::Status& moduleStatus() const noexcept { return moduleStatus_; }

  private:
    // Index of the entry named exactly [name, name + length), or entries_.size().
    size_t find(const char* name, size_t length) const noexcept;
    void setDir(const char* name, const char* dir, size_t dirLength);
    void relocate();

    vuhtl::Vector<Entry> entries_;
    vuerr::Status moduleStatus_;
};

// The table (built at first use, once per process, inside the load lock of
// LoadLock.h); merges its build errors into status.
const RelocationDirs& getRelocationDirs(vuerr::Status& status);
const RelocationDirs& getRelocationDirs();

}  // namespace vusysq
