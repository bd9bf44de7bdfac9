// The session's state machine: climbs and descends one level at a time through
// its delegate (a verify from 1, a commit from 2, ...), and refuses to leave a
// running acquisition before the hardware is done. Every request runs under
// the machine's own mutex.
#pragma once

#include <cstdint>

#include <boost/noncopyable.hpp>
#include <boost/thread/mutex.hpp>

#include "amiss/sessionState/HardwareIsDoneInterface.h"
#include "amiss/sessionState/SessionStateAccessorInterface.h"
#include "amiss/sessionState/SessionStateTransitionInterface.h"

namespace amiss {

class SmartSessionStateTransition : public SessionStateTransitionInterface,
                                    public SessionStateAccessorInterface,
                                    public HardwareIsDoneInterface,
                                    private boost::noncopyable {
  public:
    // Starts in state 1; the query and the delegate must outlive the machine.
    SmartSessionStateTransition(int32_t runningStatus, HardwareIsDoneInterface& hardwareIsDone,
                                SessionStateTransitionInterface& delegate);
    ~SmartSessionStateTransition() override;

    void verify() override;
    void invalidate() override;
    void commit() override;
    void uncommit() override;
    void initiate() override;
    void abort() override;
    int32_t getState() const override;
    bool isHardwareDone() override;

  private:
    // The steps below run with the mutex held.
    void stepUpTo(int32_t target);
    void stepDown();
    void stepDownTo(int32_t target);
    void checkNotRunning();

    int32_t runningStatus_;
    HardwareIsDoneInterface* hardwareIsDone_;
    SessionStateTransitionInterface* delegate_;
    mutable boost::mutex mutex_;
    int32_t state_;
};

}  // namespace amiss
