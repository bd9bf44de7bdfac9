// A library bound at most once per process and kept for its life: loaded at
// the first bind, never unloaded, its function table resolved until a
// resolution succeeds. Every member is used with the library's load lock
// (LoadLock.h) held, so that no object is mapped while another thread forks.
// Nor is the table ever destroyed: a thread still calling into the library
// while the process exits (its static objects then destroyed) finds it
// whole.
#pragma once

#include "support/status/Status.h"
#include "support/vudynlib/vudynlib.h"

namespace vudynlib {

// Table: a function table, constant-initialisable, with
// resolve(void* library, vuerr::Status& status), which looks up its entries
// and reports a missing one into status.
template <typename Table>
class KeptBinding {
  public:
    constexpr KeptBinding() noexcept : table_{} {}
    // Leaves the table as it is (see above).
    constexpr ~KeptBinding() {}
    KeptBinding(const KeptBinding&) = delete;
    KeptBinding& operator=(const KeptBinding&) = delete;

    // The bound table, binding it first when it is not: loads path (with
    // the loader's flags) unless a library is loaded already, then resolves
    // the table. Null when that failed (nothing is done when status holds an
    // error already), the failure in status; the next call tries again (the
    // loaded library stays). The table stays where it is for the life of the
    // process: its users may keep its address.
    Table* bind(const char* path, int flags, vuerr::Status& status) noexcept {
        if (status.isError()) return nullptr;
        if (!bound_) {
            if (library_ == nullptr) library_ = vudynlib_load(path, flags, status);
            if (library_ == nullptr) return nullptr;
            Table resolved{};
            resolved.resolve(library_, status);
            if (status.isError()) return nullptr;
            table_ = resolved;
            bound_ = true;
        }
        return &table_;
    }

    // Forgets the library (it stays loaded): the next bind loads its path
    // afresh and resolves the table again, in place. For tests that change
    // the library's path.
    void forget() noexcept {
        library_ = nullptr;
        bound_ = false;
    }

  private:
    void* library_ = nullptr;
    bool bound_ = false;
    // In a union, so that the binding's destruction leaves it alone.
    union {
        Table table_;
    };
};

}  // namespace vudynlib
