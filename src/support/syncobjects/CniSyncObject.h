// Abstract synchronisation object: lock and unlock, plus a flag its users keep.
#pragma once

#include <cstdint>

namespace RedoZevu {

class CniSyncObject {
  public:
    CniSyncObject() noexcept = default;
    CniSyncObject(const CniSyncObject&) = delete;
    CniSyncObject& operator=(const CniSyncObject&) = delete;
    virtual ~CniSyncObject() = default;

    virtual void setFlag(bool flag) noexcept { flag_ = flag; }
    // Blocks until locked; returns whether the lock was taken.
    virtual bool lock(int32_t timeoutMs) noexcept = 0;
    virtual void unlock() noexcept = 0;

    bool flag() const noexcept { return flag_; }

  private:
    bool flag_ = false;
};

}  // namespace RedoZevu
