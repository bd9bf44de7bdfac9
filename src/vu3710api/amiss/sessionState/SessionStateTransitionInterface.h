// The six moves of a session's state: implemented by the state machine
// (requests: reach the named state) and by its delegate (work: one step).
#pragma once

namespace amiss {

class SessionStateTransitionInterface {
  public:
    virtual ~SessionStateTransitionInterface() = default;
    virtual void verify() = 0;
    virtual void invalidate() = 0;
    virtual void commit() = 0;
    virtual void uncommit() = 0;
    virtual void initiate() = 0;
    virtual void abort() = 0;
};

}  // namespace amiss
