// Keeps the first error of calls made without a status, until cleared, so a
// caller can read it later as JSON text. One per device session, one global.
#pragma once

#include <pthread.h>

#include <string>

#include "support/status/Status.h"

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

  private:
    class Lock;
    pthread_mutex_t mutex_;
    vuerr::Status stored_;
};

// The store for errors that belong to no session.
ErrorStore& globalErrorStore();

}  // namespace atat
