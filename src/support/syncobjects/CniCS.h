// Recursive critical section: its owner thread may lock it again and must unlock
// as often; uses priority inheritance on real-time kernels.
#pragma once

#include <memory>

#include "support/syncobjects/CniSyncObject.h"

namespace RedoZevu {

class CniCS : public CniSyncObject {
  public:
    CniCS();
    ~CniCS() override;

    // Blocks until acquired (the timeout is accepted and ignored); always true
    // once the mutex is held.
    bool lock(int32_t timeoutMs) noexcept override;
    // Does nothing unless the calling thread owns the section.
    void unlock() noexcept override;

    // Whether the mutex was made with the priority-inheritance protocol.
    bool usesPriorityInheritance() const noexcept;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace RedoZevu
