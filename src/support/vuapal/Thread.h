// Body of a thread, and the controller that starts it with a scheduling policy
// and a name and joins it again.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "support/vuapal/ApalStatus.h"

namespace nVUAPAL000 {

class iThread {
  public:
    virtual ~iThread() = default;
    // The thread's work; must not throw.
    virtual void run() = 0;
};

// Runs one body at a time. The owner joins before it starts the next thread and
// before it destroys the controller (the destructor neither joins nor detaches).
class tThreadController {
  public:
    tThreadController() noexcept = default;
    tThreadController(const tThreadController&) = delete;
    tThreadController& operator=(const tThreadController&) = delete;
    virtual ~tThreadController() = default;

    // Starts body->run() in a new thread named name (at most 15 characters are
    // used), round-robin scheduled at priority when it is positive, else with the
    // default policy. -52016 while an earlier thread has not been joined.
    void startThread(iThread* body, int32_t priority, const char* name,
                     nVUAPALS100::tStatus& status) noexcept;
    void start(iThread* body, nVUAPALS100::tStatus& status) noexcept;
    void join() noexcept;

    bool isRunning() const noexcept { return running_; }

  private:
    // Handed to the new thread.
    struct StartRecord {
        pthread_t handle{};
        iThread* body = nullptr;
        void (*trampoline)(iThread*) = nullptr;
        char* name = nullptr;
    };
    static void* entry(void* record);

    StartRecord record_;
    bool running_ = false;
    bool started_ = false;
};

}  // namespace nVUAPAL000
