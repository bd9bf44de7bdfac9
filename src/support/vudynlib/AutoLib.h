// A loaded shared library that is closed when its owner goes away, and the
// same together with a table of the library's functions resolved by name.
#pragma once

#include "support/status/Status.h"
#include "support/vudynlib/vudynlib.h"

namespace vudynlib {

class AutoLib {
  public:
    AutoLib() noexcept = default;
    AutoLib(const AutoLib&) = delete;
    AutoLib& operator=(const AutoLib&) = delete;
    ~AutoLib() { close(); }

    // Loads the library (nothing when status already holds an error); a
    // failure is reported into status and leaves the object without library.
    void load(const char* path, int flags, vuerr::Status& status) noexcept {
        close();
        handle_ = vudynlib_load(path, flags, status);
    }
    void close() noexcept {
        if (handle_ != nullptr) vudynlib_close(handle_);
        handle_ = nullptr;
    }
    void* handle() const noexcept { return handle_; }
    bool isLoaded() const noexcept { return handle_ != nullptr; }

  private:
    void* handle_ = nullptr;
};

// Table: a function table with resolve(void* library, vuerr::Status& status),
// which looks up every entry and reports missing ones into status.
template <typename Table>
class AutoLibWithInterface : public AutoLib {
  public:
    // Loads the library and, when that worked, resolves the table.
    void loadAndResolve(const char* path, int flags, vuerr::Status& status) noexcept {
        load(path, flags, status);
        if (!status.isError()) table_.resolve(handle(), status);
    }
    Table& table() noexcept { return table_; }
    const Table& table() const noexcept { return table_; }

  private:
    Table table_;
};

}  // namespace vudynlib
