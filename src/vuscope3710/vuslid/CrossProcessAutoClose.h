// The cross-process side of auto-close for one watched session: the shared
// objects (a one-word memory and two semaphores), the watcher thread in the
// session's own process, the signaller any process uses to ask for a close or
// to stop the watcher, and their factories.
//
// The word: 0 no watcher waits (fresh, or its watcher has ended), 1 close
// requested, 2 armed (a watcher waits), 3 stop, 4 close taken (the watcher has
// acknowledged the request; its close waits for a call in progress on the
// session), 5 closing (the close runs and can no longer be withdrawn). A
// request or a stop changes an armed word only, so that exactly one party asks
// the watcher: neither can overwrite what the other asked. A stop also ends a
// request being served (1, 4 or 5), as the session's own close does. A
// requester that stops waiting withdraws its request (1 or 4 back to 2) under
// the word's lock, and the watcher's close confirms it (4 to 5) under the same
// lock once no other call holds the session: either the requester gets the
// session's end, or the session goes on with its watcher armed again. A
// requester that has ended (killed while it waited) has withdrawn its
// request: beside the word, the request carries the requester's identity,
// and the watcher judges by the requester's liveness lock whether it still
// waits, before it acknowledges a request and when it confirms the close.
// A request written while the watcher's close still waits for a call (the
// request it served was withdrawn meanwhile) is the one that close takes once
// the call has returned: the watcher marks beside the word that it serves a
// close, so that such a request's requester waits for the call, not for an
// answer.
#pragma once

#include <atomic>
#include <memory>

#include "support/vuapal/Thread.h"
#include "vuslid/AutoCloseKey.h"
#include "vuslid/CrossProcessSemaphore.h"
#include "vuslid/FixedSizeSharedMemory.h"
#include "vuslid/ProcessChecker.h"

namespace vuslid {

enum AutoCloseWord : uint32_t {
    kWordFresh = 0,
    kWordCloseRequested = 1,
    kWordArmed = 2,
    kWordStop = 3,
    kWordCloseTaken = 4,
    kWordClosing = 5
};

// The word memory: the word (4 bytes), the serving mark (4 bytes: 1 from the
// watcher's acknowledgement of a request until its close has ended, the
// session closed or the request found withdrawn; 0 otherwise), then the
// identity of the process whose request the word holds (processId, instance,
// pidNamespace and startTicks, 24 bytes; zeros where the requester had no
// identity, whose request is then judged by the word alone).
constexpr uint32_t kAutoCloseWordMemorySize = 32;

// Read and written with the word memory locked; the read gives 3 on error.
uint32_t readAutoCloseWord(SharedMemoryInterface& memory, vuerr::Status& status);
void writeAutoCloseWord(SharedMemoryInterface& memory, uint32_t value, vuerr::Status& status);
// A request (word 1) by requester, with its identity beside the word.
void writeAutoCloseRequest(SharedMemoryInterface& memory, const ProcessIdentity& requester,
                           vuerr::Status& status);
// The identity of the request's process; {} where none was written.
ProcessIdentity readAutoCloseRequester(SharedMemoryInterface& memory, vuerr::Status& status);

// The objects of one key. The watched session's process creates them; any
// other party only opens them when they exist (a missing one means that the
// session has ended), so that nothing re-creates them once the watcher that
// made them has removed their names.
class CrossProcessAutoCloseSharedObjects {
  public:
    CrossProcessAutoCloseSharedObjects(const char* base, uint32_t wordSize, const AutoCloseKey& key,
                                       bool mustExist, vuerr::Status& status);
    FixedSizeSharedMemory& memory() { return *memory_; }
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
    // The watched session's side: opens the key's word memory, creating it
    // where it is missing, and makes its two semaphores anew, exclusively
    // (0xBFFA40C0 naming the file where a name is taken by a file this
    // process did not make; the objects take the names of the semaphores
    // they made with them when they go, unless a watcher removed them
    // first); null with the error in status.
    std::unique_ptr<CrossProcessAutoCloseSharedObjects> create(const AutoCloseKey& key,
                                                               vuerr::Status& status);
    // Opens the key's objects only when all of them exist: null with a clean
    // status when the session's watcher has ended (or never was); -52007
    // with the sentence that says so when the word memory's lock stays held
    // for the reply time-out (its holder is stopped or hung); a
    // semaphore whose file is not the word memory's owner's (the holder's)
    // is refused with 0xBFFA40C0 naming the file.
    std::unique_ptr<CrossProcessAutoCloseSharedObjects> open(const AutoCloseKey& key,
                                                             vuerr::Status& status);
    const char* base() const noexcept { return base_; }

  private:
    std::unique_ptr<CrossProcessAutoCloseSharedObjects> make(const AutoCloseKey& key,
                                                             bool mustExist, vuerr::Status& status);

    const char* base_;
    uint32_t wordSize_;
};

// Serves the requests of one session until it closes it or is stopped, then
// replies, removes the names of its shared objects and ends. A close request
// is acknowledged at once (word 4 and a reply) and marked served; the close
// function then runs with the session handle, without the word lock, and
// confirms the close (confirmClose) once it holds the session against the
// session's other calls. A request withdrawn by then leaves the session open
// and the watcher armed; one written after the withdrawal is the one the
// close confirms (acknowledged then). The mark goes once the close has ended.
// The watcher reads the word after every post and at least every
// kWatcherPollMs, so that a request whose post never came (its process died)
// is served all the same.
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

    // For a close function, once it holds its session so that no other call
    // on it runs (a call in progress has returned): false when the calling
    // thread is a watcher serving a request that was withdrawn meanwhile (or
    // whose session's owner is closing it itself): the close must then leave
    // the session as it is. True in every other thread, and once a watcher's
    // close has been confirmed (the closes it makes of other sessions).
    static bool confirmClose() noexcept;

  private:
    enum class Confirmation { kNotAsked, kConfirmed, kWithdrawn };

    // Waits for a request or a stop: the word (not 2), with the word memory
    // locked; status holds the error of a lock that failed.
    uint32_t awaitRequest(vuerr::Status& status);
    // Runs the close function: false when its confirmation found the request
    // withdrawn. A close that never asks for one counts as done.
    bool serveClose();
    // Takes the request for good (5) unless it was withdrawn or stopped, or
    // its requester has ended.
    bool confirm() noexcept;
    // With the word memory locked and a request in the word (1 or 4): when
    // its requester has ended, withdraws it (the word armed again) and
    // returns true.
    bool withdrawIfRequesterEnded(vuerr::Status& status);

    std::unique_ptr<CrossProcessAutoCloseSharedObjects> objects_;
    uint32_t session_;
    CloseFunction close_;
    std::atomic<bool> finished_{false};
    Confirmation confirmation_ = Confirmation::kNotAsked;  // of the close being served
};

class CrossProcessAutoCloseThreadSignaller {
  public:
    // The time a watcher has to acknowledge a request: one that does not (a
    // stopped or hung process) finds the request withdrawn.
    static constexpr uint32_t kReplyTimeoutMs = 1000;
    // Once acknowledged, the time the close may wait for a call in progress
    // on the session, and again the time the close itself may take.
    static constexpr uint32_t kCloseTimeoutMs = 10000;
    // How often a requester reads the word (and the watcher's liveness) while
    // no reply wakes it; how often one that follows another party's request
    // reads the word (the replies are not its own).
    static constexpr uint32_t kPollMs = 50;
    static constexpr uint32_t kFollowPollMs = 2;

    // watcherProcess: the process whose watcher serves the objects.
    CrossProcessAutoCloseThreadSignaller(
        std::unique_ptr<CrossProcessAutoCloseSharedObjects> objects,
        const ProcessIdentity& watcherProcess, uint32_t closeTimeoutMs = kCloseTimeoutMs) noexcept
        : objects_(std::move(objects)),
          watcherProcess_(watcherProcess),
          closeTimeoutMs_(closeTimeoutMs) {}

    // Stops an armed watcher and waits for its reply: true when it was armed
    // (it then ends without a close and takes no lock, so it may be joined at
    // once). A watcher with a request pending or being served is told to stop
    // and woken, but not waited for (the caller may be that very watcher):
    // false.
    bool stop(vuerr::Status& status);
    // Asks an armed watcher to close its session and waits for the session's
    // end: true when it came, or when the watcher's process has ended. The
    // request is withdrawn, leaving the session open, when the watcher does
    // not acknowledge it within kReplyTimeoutMs, or when the close waits
    // longer than the close time-out for a call in progress; a close that
    // has started (the watcher's, or the owner's own) is waited for as long
    // again. When a close or a stop of the session is already under way,
    // follows it the same way instead (true when the session ends); when the
    // request followed is withdrawn (its requester ended or gave up) and the
    // session goes on, asks in its place, its wait for the holder's calls in
    // progress counted from its first (so that of several followers one asks
    // and the others follow it). A request, its own or followed, that the
    // watcher's close of a withdrawn one is to take (the watcher marked
    // serving) waits for the call that close waits for, not for an
    // acknowledgement. A time-out gives -52007 with a sentence that
    // says which wait ran out (the acknowledgement, a call in progress, the
    // close, or the lock of the word held by a stopped process). With no
    // watcher left (a closed session) it fails at once: false, and no error.
    bool requestClose(vuerr::Status& status);

  private:
    // Follows the request (own: this signaller's) until the session has ended.
    bool awaitEnd(bool own, vuerr::Status& status);

    std::unique_ptr<CrossProcessAutoCloseSharedObjects> objects_;
    ProcessIdentity watcherProcess_;
    uint32_t closeTimeoutMs_;
};

// A seam for tests: called, when set, each time a party that follows
// another party's request (or the owner's own close) has read the word, with
// the word read (under the word memory's lock).
namespace crossprocessautoclosetesting {
void setFollowerHook(void (*hook)(uint32_t word));
}  // namespace crossprocessautoclosetesting

class CrossProcessAutoCloseThreadFactory {
  public:
    explicit CrossProcessAutoCloseThreadFactory(
        CrossProcessAutoCloseSharedObjectsFactory& objects) noexcept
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
    // The close time-out of the signallers created later.
    void setCloseTimeoutMs(uint32_t milliseconds) noexcept { closeTimeoutMs_ = milliseconds; }

  private:
    CrossProcessAutoCloseSharedObjectsFactory* objects_;
    uint32_t closeTimeoutMs_ = CrossProcessAutoCloseThreadSignaller::kCloseTimeoutMs;
};

}  // namespace vuslid
