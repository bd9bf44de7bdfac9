// The lock around the loads and unloads of the libraries a library keeps for
// the life of the process (the relocation library, the generic scope
// library): the loader's state is inconsistent while an object is mapped or
// unmapped, and a child forked then dies at its own first load. The
// library's fork handlers hold the lock across a fork, so that no thread of
// the library is inside such a load when the process forks.
#pragma once

namespace vudynlib {

// Inside the lock for its lifetime. A holder takes no other lock of the
// library while it holds this one (its place in each library's fork order:
// after every lock that may be held while a library is loaded).
class LoadLock {
  public:
    LoadLock() noexcept;
    ~LoadLock();
    LoadLock(const LoadLock&) = delete;
    LoadLock& operator=(const LoadLock&) = delete;
};

// The fork handlers' part: hold the lock before the fork, release it in the
// parent after, make it afresh in the child.
void holdLoadsForFork() noexcept;
void releaseLoadsAfterFork() noexcept;
void renewLoadsInChild() noexcept;

// A test seam: called by each holder just after it has taken the lock (none
// when null).
void setLoadHook(void (*hook)()) noexcept;

}  // namespace vudynlib
