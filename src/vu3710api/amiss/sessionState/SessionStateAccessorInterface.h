// Reads a session's state code (1 unverified, 2 verified, 4 committed, 8 running).
#pragma once

#include <cstdint>

namespace amiss {

enum SessionState : int32_t {
    kStateUnverified = 1,
    kStateVerified = 2,
    kStateCommitted = 4,
    kStateRunning = 8,
};

class SessionStateAccessorInterface {
  public:
    virtual ~SessionStateAccessorInterface() = default;
    virtual int32_t getState() const = 0;
};

}  // namespace amiss
