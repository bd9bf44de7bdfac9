// The cross-process side of auto-close for one watched session: the shared
// objects (a one-word memory and two semaphores), the watcher thread in the
// session's own process, the signaller any process uses to ask for a close or
// to stop the watcher, and their factories.
//
// The word: 0 no watcher waits (fresh, or its watcher has ended), 1 close
// requested, 2 armed (a watcher waits), 3 stop. A request or a stop changes an
// armed word only, so that exactly one party asks the watcher and waits for its
// reply: neither can overwrite what the other asked.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>

#include "support/vuapal/Thread.h"
#include "vuslid/AutoCloseKey.h"
#include "vuslid/CrossProcessSemaphore.h"
#include "vuslid/FixedSizeSharedMemory.h"

namespace vuslid {

enum AutoCloseWord : uint32_t { kWordFresh = 0, kWordCloseRequested = 1, kWordArmed = 2, kWordStop = 3 };

// Read and written with the word memory locked; the read gives 3 on error.
uint32_t readAutoCloseWord(SharedMemoryInterface& memory, vuerr::Status& status);
void writeAutoCloseWord(SharedMemoryInterface& memory, uint32_t value, vuerr::Status& status);

// The objects of one key. The watched session's process creates them; any
// other party only opens them when they exist (a missing one means that the
// session has ended), so that nothing re-creates them once the watcher that
// made them has removed their names.
class CrossProcessAutoCloseSharedObjects {
  public:
    CrossProcessAutoCloseSharedObjects(const char* base, uint32_t wordSize, const AutoCloseKey& key,
                                       bool mustExist, vuerr::Status& status);
    SharedMemoryInterface& memory() { return *memory_; }
    SemaphoreInterface& requestSemaphore() { return *request_; }
    SemaphoreInterface& replySemaphore() { return *reply_; }
    // Opened with mustExist, and one of the objects did not exist.
    bool missing() const noexcept { return missing_; }
    // Removes the names of the four system objects (two semaphores, the
    // word's memory and lock files); call with the word memory locked.
    void removeNames() noexcept;

  private:
    std::unique_ptr<FixedSizeSharedMemory> memory_;
    std::unique_ptr<CrossProcessSemaphore> request_;
    std::unique_ptr<CrossProcessSemaphore> reply_;
    bool missing_ = false;
};

class CrossProcessAutoCloseSharedObjectsFactory {
  public:
    CrossProcessAutoCloseSharedObjectsFactory(const char* base, uint32_t wordSize) noexcept
        : base_(base), wordSize_(wordSize) {}
    // Opens the key's objects, creating those that are missing (the watched
    // session's side); null with the error in status.
    std::unique_ptr<CrossProcessAutoCloseSharedObjects> create(const AutoCloseKey& key,
                                                               vuerr::Status& status);
    // Opens the key's objects only when all of them exist: null with a clean
    // status when the session's watcher has ended (or never was).
    std::unique_ptr<CrossProcessAutoCloseSharedObjects> open(const AutoCloseKey& key,
                                                             vuerr::Status& status);
    const char* base() const noexcept { return base_; }

  private:
    std::unique_ptr<CrossProcessAutoCloseSharedObjects> make(const AutoCloseKey& key,
                                                             bool mustExist,
                                                             vuerr::Status& status);

    const char* base_;
    uint32_t wordSize_;
};

// Serves one request: a close (the close function with the session handle, run
// without the word lock) or a stop; then replies, removes the names of its
// shared objects and ends. It reads the word after every post and at least
// every kWatcherPollMs, so that a request whose post never came (its process
// died) is served all the same.
class CrossProcessAutoCloseThread final : public nVUAPAL000::iThread {
  public:
    static constexpr uint32_t kWatcherPollMs = 200;

    CrossProcessAutoCloseThread(std::unique_ptr<CrossProcessAutoCloseSharedObjects> objects,
                                uint32_t session, CloseFunction close) noexcept
        : objects_(std::move(objects)), session_(session), close_(close) {}

    void run() override;
    bool finished() const noexcept { return finished_.load(); }
    // Stops this watcher through its own objects, as the signaller's stop
    // does: the watcher's process needs no name (nor the state folder) for it.
    bool stop(vuerr::Status& status);

  private:
    std::unique_ptr<CrossProcessAutoCloseSharedObjects> objects_;
    uint32_t session_;
    CloseFunction close_;
    std::atomic<bool> finished_{false};
};

class CrossProcessAutoCloseThreadSignaller {
  public:
    static constexpr uint32_t kReplyTimeoutMs = 1000;

    explicit CrossProcessAutoCloseThreadSignaller(
        std::unique_ptr<CrossProcessAutoCloseSharedObjects> objects) noexcept
        : objects_(std::move(objects)) {}

    // Stops an armed watcher and waits for its reply: true when it was armed
    // (it then ends without a close and takes no lock, so it may be joined at
    // once). A watcher with a request pending or being served is told to stop
    // and woken, but not waited for (the caller may be that very watcher):
    // false.
    bool stop(vuerr::Status& status);
    // Asks an armed watcher to close its session and waits up to 1000 ms for
    // the reply: true when it came (-52007 when none comes). When a close or a
    // stop of the session is already under way, waits (within the same time)
    // for its watcher to end instead and gives true. With no watcher left (a
    // closed session) it fails at once: false, and no error.
    bool requestClose(vuerr::Status& status);

  private:
    // The word after the watcher has ended, or kWordCloseRequested/kWordStop
    // when it has not ended by the deadline.
    uint32_t waitForWatcherEnd(std::chrono::steady_clock::time_point deadline,
                               vuerr::Status& status);

    std::unique_ptr<CrossProcessAutoCloseSharedObjects> objects_;
};

class CrossProcessAutoCloseThreadFactory {
  public:
    explicit CrossProcessAutoCloseThreadFactory(CrossProcessAutoCloseSharedObjectsFactory& objects) noexcept
        : objects_(&objects) {}
    void setCloseFunction(CloseFunction close) noexcept { close_ = close; }
    CrossProcessAutoCloseSharedObjectsFactory& objects() noexcept { return *objects_; }
    // A watcher, armed (word 2); null with the error in status.
    std::unique_ptr<CrossProcessAutoCloseThread> create(const AutoCloseKey& key,
                                                        vuerr::Status& status);

  private:
    CrossProcessAutoCloseSharedObjectsFactory* objects_;
    CloseFunction close_ = nullptr;
};

class CrossProcessAutoCloseThreadSignallerFactory {
  public:
    explicit CrossProcessAutoCloseThreadSignallerFactory(
        CrossProcessAutoCloseSharedObjectsFactory& objects) noexcept
        : objects_(&objects) {}
    // A signaller over the key's existing objects; null with a clean status
    // when they are gone (the session's watcher has ended), null with the
    // error in status when they cannot be opened.
    std::unique_ptr<CrossProcessAutoCloseThreadSignaller> create(const AutoCloseKey& key,
                                                                 vuerr::Status& status);

  private:
    CrossProcessAutoCloseSharedObjectsFactory* objects_;
};

}  // namespace vuslid
