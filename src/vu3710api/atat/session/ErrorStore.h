// Keeps the first error of calls made without a status, until cleared, so a
// caller can read it later as JSON text. One per device session, one global.
#pragma once

#include <pthread.h>

#include <string>

#include "support/status/Status.h"
#include "vuapal/ForkSteps.h"

namespace atat {

class ErrorStore {
  public:
    ErrorStore();
    ErrorStore(const ErrorStore&) = delete;
    ErrorStore& operator=(const ErrorStore&) = delete;
    virtual ~ErrorStore();

    // Takes the code and a copy of the text of status when the stored code is
    // 0, or a warning and status holds an error. True when taken and copied.
    virtual bool store(const vuerr::Status& status);
    // The same rule towards the caller's status.
    virtual bool copyTo(vuerr::Status& status);
    // 0 without stored text; otherwise length + 1, and the text cut to size
    // bytes (ending in NUL) into buffer when buffer is not null.
    virtual unsigned long copyJson(char* buffer, unsigned long size);
    virtual std::string json();
    // Code 0 and the text "{}".
    virtual void clear();

    int32_t code();

    // Across a fork (the global store's steps; a session's store needs none:
    // see globalErrorStoreForkSteps). Before it: waits until no other thread
    // is inside the store, so that the child finds the stored error whole. In
    // the parent afterwards: releases the store. In the child: the store's
    // mutex is made afresh, unheld.
    void holdForFork() noexcept;
    void releaseAfterFork() noexcept;
    void renewAfterForkInChild() noexcept;

  private:
    friend ErrorStore& globalErrorStore();
    class Lock;
    pthread_mutex_t mutex_;
    // The global store's mutex is a lock of the library's fork order, whose
    // holds count in the thread's; a session's is not.
    bool inForkOrder_ = false;
    vuerr::Status stored_;
};

// The store for errors that belong to no session.
ErrorStore& globalErrorStore();

// The global store's steps across a fork. A session's store is not held: a
// forked child closes the sessions it inherited without their stores, and
// stores the errors of its own sessions in stores made after the fork. (A
// child that calls on an inherited handle without a status, while a thread
// of its parent was inside that session's store at the fork, waits for it.)
nVUAPAL000::tForkSteps globalErrorStoreForkSteps() noexcept;

}  // namespace atat
