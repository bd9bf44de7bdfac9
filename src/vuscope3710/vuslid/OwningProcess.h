// The process that made an object. A process forked from it inherits the
// object (its memory and descriptors) but none of the work its maker does with
// it at the end: an inheritor unlocks nothing, unlinks nothing and stops no
// watcher, and only closes the descriptors it holds.
#pragma once

#include <cstdint>

namespace vuslid {

class OwningProcess {
  public:
    // No process: isThisProcess() is false everywhere.
    constexpr OwningProcess() noexcept = default;
    // The calling process.
    static OwningProcess current() noexcept;

    // True in the process that current() was called in, false in every
    // process forked from it (whatever id it has).
    bool isThisProcess() const noexcept;

    // The fork handlers' first step in a forked child (ForkHandlers.cpp):
    // every object marked so far is the parent's.
    static void countForkInChild() noexcept;

  private:
    constexpr OwningProcess(int64_t processId, uint64_t generation) noexcept
        : processId_(processId), generation_(generation) {}

    int64_t processId_ = 0;
    uint64_t generation_ = 0;  // counts the forks that led to the process
};

}  // namespace vuslid
