// Watchers, signallers and the shared objects between them.
#include "vuslid/CrossProcessAutoClose.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <thread>

#include "support/vuapal/ForkGate.h"
#include "vuslid/ProcessLiveness.h"
#include "vuslid/SidlErrors.h"

namespace vuslid {

vuhtl::String autoCloseObjectName(const char* base, AutoCloseObject kind, const AutoCloseKey& key,
                                  vuerr::Status& status) {
    static constexpr const char* kKindWords[] = {"CrossProcessAutoCloseThreadSharedMemory",
                                                 "CrossProcessAutoCloseThreadSemaphore",
                                                 "CrossProcessAutoCloseThreadReciprocalSemaphore"};
    vuhtl::String name;
    name.assignCString(base != nullptr ? base : "", status);
    name.appendCString(kKindWords[static_cast<int>(kind)], status);
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "_%d_%d_%llu", static_cast<int>(key.session),
                  static_cast<int>(key.recorder.processId),
                  static_cast<unsigned long long>(key.recorder.instance));
    name.appendCString(numbers, status);
    return name;
}

uint32_t readAutoCloseWord(SharedMemoryInterface& memory, vuerr::Status& status) {
    if (status.isError() || memory.size() < sizeof(uint32_t)) return kWordStop;
    uint32_t word;
    std::memcpy(&word, memory.data(), sizeof word);
    return word;
}

void writeAutoCloseWord(SharedMemoryInterface& memory, uint32_t value, vuerr::Status& status) {
    if (status.isError() || memory.size() < sizeof(uint32_t)) return;
    std::memcpy(memory.data(), &value, sizeof value);
}

namespace {

// Where the serving mark and the requester's identity sit in the word memory.
constexpr size_t kServingOffset = sizeof(uint32_t);
constexpr size_t kRequesterOffset = 8;
static_assert(kRequesterOffset + sizeof(int64_t) + sizeof(uint64_t) + 2 * sizeof(uint32_t) ==
              kAutoCloseWordMemorySize);

}  // namespace

void writeAutoCloseRequest(SharedMemoryInterface& memory, const ProcessIdentity& requester,
                           vuerr::Status& status) {
    if (status.isError() || memory.size() < kAutoCloseWordMemorySize) {
        writeAutoCloseWord(memory, kWordCloseRequested, status);
        return;
    }
    uint8_t* at = static_cast<uint8_t*>(memory.data()) + kRequesterOffset;
    std::memcpy(at, &requester.processId, sizeof requester.processId);
    std::memcpy(at + 8, &requester.instance, sizeof requester.instance);
    std::memcpy(at + 16, &requester.pidNamespace, sizeof requester.pidNamespace);
    std::memcpy(at + 20, &requester.startTicks, sizeof requester.startTicks);
    writeAutoCloseWord(memory, kWordCloseRequested, status);
}

ProcessIdentity readAutoCloseRequester(SharedMemoryInterface& memory, vuerr::Status& status) {
    ProcessIdentity requester;
    if (status.isError() || memory.size() < kAutoCloseWordMemorySize) return requester;
    const uint8_t* at = static_cast<const uint8_t*>(memory.data()) + kRequesterOffset;
    std::memcpy(&requester.processId, at, sizeof requester.processId);
    std::memcpy(&requester.instance, at + 8, sizeof requester.instance);
    std::memcpy(&requester.pidNamespace, at + 16, sizeof requester.pidNamespace);
    std::memcpy(&requester.startTicks, at + 20, sizeof requester.startTicks);
    return requester;
}

namespace {

// The serving mark, read and written with the word memory locked; false on
// error.
bool readAutoCloseServing(SharedMemoryInterface& memory, vuerr::Status& status) {
    if (status.isError() || memory.size() < kRequesterOffset) return false;
    uint32_t serving;
    std::memcpy(&serving, static_cast<const uint8_t*>(memory.data()) + kServingOffset,
                sizeof serving);
    return serving == 1;
}

void writeAutoCloseServing(SharedMemoryInterface& memory, bool serving, vuerr::Status& status) {
    if (status.isError() || memory.size() < kRequesterOffset) return;
    const uint32_t value = serving ? 1 : 0;
    std::memcpy(static_cast<uint8_t*>(memory.data()) + kServingOffset, &value, sizeof value);
}

// A named semaphore of the key's objects. The watched session's side makes
// it exclusively: a name taken by a file it did not make is refused, naming
// the file. Every other party opens an existing one only (one that does not
// exist sets missing and leaves status clean) and refuses a file that is not
// holder's, the owner of the key's word memory.
std::unique_ptr<CrossProcessSemaphore> openSemaphore(const vuhtl::String& name, bool mustExist,
                                                     FixedSizeSharedMemory& memory, bool& missing,
                                                     vuerr::Status& status) {
    LocalStatus opening;
    uid_t holder = 0;
    const bool holderKnown = mustExist && memory.fileOwner(holder);
    // The file is judged before the semaphore maps it, and again after (its
    // name may have been given to another file in between).
    if (holderKnown && !CrossProcessSemaphore::precheckOwner(name.c_str(), holder, opening)) {
        missing = !opening.isError();
        status.mergeCopy(opening);
        return nullptr;
    }
    std::unique_ptr<CrossProcessSemaphore> semaphore(new (std::nothrow) CrossProcessSemaphore(
        name.c_str(),
        mustExist ? CrossProcessSemaphore::kOpenExisting : CrossProcessSemaphore::kCreateExclusive,
        opening));
    if (mustExist && opening.code == vuerr::kSemaphoreDoesNotExist) {
        missing = true;
        return nullptr;
    }
    if (!mustExist) CrossProcessSemaphore::refuseTakenName(name.c_str(), opening);
    if (holderKnown && semaphore && !opening.isError() &&
        !semaphore->requireOwner(holder, opening)) {
        // Its maker removed the name meanwhile: the holder's objects are gone.
        missing = true;
        return nullptr;
    }
    status.mergeCopy(opening);
    return semaphore;
}

}  // namespace

CrossProcessAutoCloseSharedObjects::CrossProcessAutoCloseSharedObjects(const char* base,
                                                                       uint32_t wordSize,
                                                                       const AutoCloseKey& key,
                                                                       bool mustExist,
                                                                       vuerr::Status& status) {
    const auto memoryName = autoCloseObjectName(base, AutoCloseObject::kWordMemory, key, status);
    const auto requestName =
        autoCloseObjectName(base, AutoCloseObject::kRequestSemaphore, key, status);
    const auto replyName = autoCloseObjectName(base, AutoCloseObject::kReplySemaphore, key, status);
    if (status.isError()) return;
    // A party other than the session's own process never waits for the
    // word's lock longer than a watcher has to reply.
    memory_.reset(new (std::nothrow) FixedSizeSharedMemory(
        memoryName.c_str(), wordSize, status, mustExist,
        mustExist ? CrossProcessAutoCloseThreadSignaller::kReplyTimeoutMs
                  : MutexCrossProcess::kWaitForever));
    if (!memory_) {
        VUSLID_RAISE(status, kMemoryFull);
        return;
    }
    if (memory_->missing()) missing_ = true;
    if (status.isError() || missing_) return;
    request_ = openSemaphore(requestName, mustExist, *memory_, missing_, status);
    if (status.isError() || missing_) return;
    reply_ = openSemaphore(replyName, mustExist, *memory_, missing_, status);
    if (status.isError() || missing_) return;
    if (!request_ || !reply_) VUSLID_RAISE(status, kMemoryFull);
}

void CrossProcessAutoCloseSharedObjects::removeNames() noexcept {
    if (reply_) reply_->unlink();
    if (request_) request_->unlink();
    if (memory_) memory_->removeNames();
}

std::unique_ptr<CrossProcessAutoCloseSharedObjects> CrossProcessAutoCloseSharedObjectsFactory::make(
    const AutoCloseKey& key, bool mustExist, vuerr::Status& status) {
    if (status.isError()) return nullptr;
    std::unique_ptr<CrossProcessAutoCloseSharedObjects> objects(new (
        std::nothrow) CrossProcessAutoCloseSharedObjects(base_, wordSize_, key, mustExist, status));
    if (!objects) VUSLID_RAISE(status, kMemoryFull);
    if (status.isError() || !objects || objects->missing()) return nullptr;
    return objects;
}

std::unique_ptr<CrossProcessAutoCloseSharedObjects>
CrossProcessAutoCloseSharedObjectsFactory::create(const AutoCloseKey& key, vuerr::Status& status) {
    return make(key, false, status);
}

std::unique_ptr<CrossProcessAutoCloseSharedObjects> CrossProcessAutoCloseSharedObjectsFactory::open(
    const AutoCloseKey& key, vuerr::Status& status) {
    const bool clean = !status.isError();
    auto objects = make(key, true, status);
    // The word memory's lock, waited for as long as a watcher has to answer.
    if (clean && status.code == vuerr::kWaitTimedOut) {
        resetStatus(status);
        VUSLID_RAISE(status, kAutoCloseWaitTimedOut,
                     SidlEntry::elaboration(kAutoCloseWordLockHeld));
    }
    return objects;
}

namespace {

// The watcher whose close runs in this thread, while it runs.
thread_local CrossProcessAutoCloseThread* servingWatcher = nullptr;

}  // namespace

void CrossProcessAutoCloseThread::run() {
    LocalStatus status;
    SharedMemoryInterface& memory = objects_->memory();
    for (;;) {
        const uint32_t word = awaitRequest(status);
        if (status.isError()) {
            // No reply: the requester's wait times out.
            finished_ = true;
            return;
        }
        if (word != kWordCloseRequested) break;
        if (withdrawIfRequesterEnded(status)) {
            memory.unlock();
            continue;
        }
        // The acknowledgement: the requester now waits for the close, which
        // may first wait for a call in progress on the session. Until that
        // close has ended, a request written after this one was withdrawn
        // is the close's to take: its requester waits for the call too.
        writeAutoCloseWord(memory, kWordCloseTaken, status);
        writeAutoCloseServing(memory, true, status);
        objects_->replySemaphore().post();
        // The close stops this watcher through the word, so it runs unlocked.
        memory.unlock();
        const bool closed = serveClose();
        memory.lock(status);
        if (status.isError()) {
            finished_ = true;
            return;
        }
        writeAutoCloseServing(memory, false, status);
        if (closed) break;
        // Withdrawn: the session goes on, watched again. A request made
        // since is served next; a stop ends the watcher.
        if (readAutoCloseWord(memory, status) == kWordStop) break;
        memory.unlock();
    }
    // No watcher waits any more: a later request finds the session closed.
    writeAutoCloseWord(memory, kWordFresh, status);
    // Finished before the reply: whoever the reply wakes may join at once.
    finished_ = true;
    objects_->replySemaphore().post();
    if (status.isError()) return;
    // The session has ended for every party: those who opened the objects
    // read the word 0 (no watcher), later ones find no objects at all.
    objects_->removeNames();
    memory.unlock();
}

uint32_t CrossProcessAutoCloseThread::awaitRequest(vuerr::Status& status) {
    SharedMemoryInterface& memory = objects_->memory();
    // The word is read again after every post and at least every poll
    // period: a requester that died between writing its request and posting
    // it is still served, and a stop is seen whatever the semaphore holds. A
    // count that an ended process or a withdrawn request left on the
    // semaphore finds the word still armed: no one asks, so the watcher goes
    // on waiting.
    for (;;) {
        objects_->requestSemaphore().poll(kWatcherPollMs);
        memory.lock(status);
        if (status.isError()) return kWordStop;
        const uint32_t word = readAutoCloseWord(memory, status);
        if (word != kWordArmed) return word;
        memory.unlock();
    }
}

bool CrossProcessAutoCloseThread::serveClose() {
    confirmation_ = Confirmation::kNotAsked;
    servingWatcher = this;
    if (close_ != nullptr) close_(session_);
    servingWatcher = nullptr;
    return confirmation_ != Confirmation::kWithdrawn;
}

bool CrossProcessAutoCloseThread::confirmClose() noexcept {
    CrossProcessAutoCloseThread* watcher = servingWatcher;
    if (watcher == nullptr || watcher->confirmation_ != Confirmation::kNotAsked) return true;
    watcher->confirmation_ =
        watcher->confirm() ? Confirmation::kConfirmed : Confirmation::kWithdrawn;
    return watcher->confirmation_ == Confirmation::kConfirmed;
}

bool CrossProcessAutoCloseThread::confirm() noexcept {
    LocalStatus status;
    SharedMemoryInterface& memory = objects_->memory();
    memory.lock(status);
    // A word that cannot be read closes nothing.
    if (status.isError()) return false;
    const uint32_t word = readAutoCloseWord(memory, status);
    // 1: a request made after a withdrawal, while the close waited; it is
    // taken and acknowledged here. 2: withdrawn; 3: the owner closes the
    // session itself.
    bool goesOn = word == kWordCloseTaken || word == kWordCloseRequested;
    // A requester that has ended no longer waits: its request is withdrawn.
    if (goesOn && withdrawIfRequesterEnded(status)) goesOn = false;
    if (goesOn) {
        writeAutoCloseWord(memory, kWordClosing, status);
        if (word == kWordCloseRequested) objects_->replySemaphore().post();
    }
    memory.unlock();
    return goesOn && !status.isError();
}

bool CrossProcessAutoCloseThread::withdrawIfRequesterEnded(vuerr::Status& status) {
    SharedMemoryInterface& memory = objects_->memory();
    const ProcessIdentity requester = readAutoCloseRequester(memory, status);
    // Judged by the requester's liveness lock (pid namespaces apart count
    // alike); a requester without identity is never judged ended.
    if (status.isError() || requester.instance == 0 || processAlive(requester)) return false;
    writeAutoCloseWord(memory, kWordArmed, status);
    return true;
}

namespace {

// The stop of CrossProcessAutoCloseThreadSignaller::stop, through objects.
bool stopThrough(CrossProcessAutoCloseSharedObjects& objects, vuerr::Status& status) {
    SharedMemoryInterface& memory = objects.memory();
    memory.lock(status);
    if (status.isError()) return false;
    const uint32_t word = readAutoCloseWord(memory, status);
    if (word == kWordArmed) {
        writeAutoCloseWord(memory, kWordStop, status);
        objects.requestSemaphore().post();
        memory.unlock();
        objects.replySemaphore().waitFor(CrossProcessAutoCloseThreadSignaller::kReplyTimeoutMs,
                                         status);
        return true;
    }
    if (word == kWordCloseRequested || word == kWordCloseTaken || word == kWordClosing) {
        // A request being served ends the watcher without a close if its
        // close has not been confirmed yet. The post wakes a watcher whose
        // requester died before posting; one already inside the close never
        // waits again, so the count is left unread. No reply is waited for,
        // as the caller may be that very watcher.
        writeAutoCloseWord(memory, kWordStop, status);
        objects.requestSemaphore().post();
    }
    memory.unlock();
    return false;
}

}  // namespace

bool CrossProcessAutoCloseThreadSignaller::stop(vuerr::Status& status) {
    return stopThrough(*objects_, status);
}

bool CrossProcessAutoCloseThread::stop(vuerr::Status& status) {
    return stopThrough(*objects_, status);
}

namespace {

std::atomic<void (*)(uint32_t)> followerHook{nullptr};

// Sets -52007 with the sentence that says which wait ran out, in place of a
// bare time-out a lock's wait may have set; another error stays as it is.
void raiseTimedOut(vuerr::Status& status, const char* why) {
    if (status.isError() && status.code != vuerr::kWaitTimedOut) return;
    resetStatus(status);
    VUSLID_RAISE(status, kAutoCloseWaitTimedOut, SidlEntry::elaboration(why));
}

// Locks the word memory within milliseconds; a lock that stays held longer
// gives -52007 with the sentence that says so.
bool lockWord(FixedSizeSharedMemory& memory, uint32_t milliseconds, vuerr::Status& status) {
    if (memory.lockFor(milliseconds, status)) return true;
    if (status.code == vuerr::kWaitTimedOut) raiseTimedOut(status, kAutoCloseWordLockHeld);
    return false;
}

// A request (word 1) of this process, posted to the watcher; with the word
// memory locked.
void writeOwnRequest(CrossProcessAutoCloseSharedObjects& objects, vuerr::Status& status) {
    // The identity by which the watcher tells whether this process still
    // waits; without one (no liveness lock) the word alone counts.
    LocalStatus identified;
    writeAutoCloseRequest(objects.memory(), currentProcessIdentity(identified), status);
    objects.requestSemaphore().post();
}

}  // namespace

bool CrossProcessAutoCloseThreadSignaller::requestClose(vuerr::Status& status) {
    if (status.isError()) return false;
    FixedSizeSharedMemory& memory = objects_->memory();
    // A lock held longer than the reply time-out: the watcher's process (or
    // another requester's) is stopped or hung. Nothing was asked.
    if (!lockWord(memory, kReplyTimeoutMs, status)) return false;
    const uint32_t word = readAutoCloseWord(memory, status);
    const bool own = word == kWordArmed;
    if (own) writeOwnRequest(*objects_, status);
    memory.unlock();
    if (status.isError()) return false;
    // Another request or the owner's own close is being served and the
    // session ends with it: follow it. Any other word: no watcher waits, the
    // session is closed (or never had one).
    if (!own && word != kWordCloseRequested && word != kWordStop && word != kWordCloseTaken &&
        word != kWordClosing)
        return false;
    return awaitEnd(own, status);
}

bool CrossProcessAutoCloseThreadSignaller::awaitEnd(bool own, vuerr::Status& status) {
    using Clock = std::chrono::steady_clock;
    FixedSizeSharedMemory& memory = objects_->memory();
    // The time for the current stage: the acknowledgement, then the wait for
    // a call in progress (4), then the close itself (5, or 3: the owner's
    // own close).
    auto deadline = Clock::now() + std::chrono::milliseconds(kReplyTimeoutMs);
    auto livenessChecked = Clock::now();
    uint32_t stage = kWordCloseRequested;
    // The end of the wait for the holder's calls in progress, once one was
    // waited for: a request of this party's own, made after the one it
    // followed was withdrawn, waits for calls only for the time left.
    std::optional<Clock::time_point> callsEnd;
    // Enters the stage that the word read shows, with its time.
    const auto enter = [&](uint32_t reached, Clock::time_point now) {
        stage = reached;
        if (reached == kWordCloseRequested) {
            deadline = now + std::chrono::milliseconds(kReplyTimeoutMs);
            return;
        }
        deadline = now + std::chrono::milliseconds(closeTimeoutMs_);
        if (reached == kWordCloseTaken) {
            if (!callsEnd) callsEnd = deadline;
            deadline = *callsEnd;
        }
    };
    for (;;) {
        if (own) {
            // The watcher's replies only wake this wait: the word tells.
            LocalStatus woken;
            objects_->replySemaphore().waitFor(kPollMs, woken);
        } else {
            // The replies are for the party that asked (an owner's stop
            // waits for one): watch the word only (between looks, outside
            // the fork gate).
            const nVUAPAL000::OutsideForkGate outside;
            std::this_thread::sleep_for(std::chrono::milliseconds(kFollowPollMs));
        }
        // The lock is waited for until the stage's time runs out (and at
        // least a poll period, which a running holder never outlasts): a
        // holder stopped inside it gives -52007. A request of this
        // signaller's then stays in the word, as no one can withdraw it.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (!lockWord(memory, static_cast<uint32_t>(std::max<int64_t>(left.count(), kPollMs)),
                      status))
            return false;
        const uint32_t word = readAutoCloseWord(memory, status);
        // A request (1) made while the watcher's close serves one withdrawn
        // meanwhile waits, as an acknowledged one (4), for the call in
        // progress: that close takes it once the call has returned.
        const bool serving = readAutoCloseServing(memory, status);
        if (!own) {
            if (auto* hook = followerHook.load()) hook(word);
        }
        const auto now = Clock::now();
        if (!own && word == kWordArmed && !status.isError()) {
            // The request followed was withdrawn (its requester ended, or
            // gave up its wait) and the session goes on: this party asks in
            // its place, with the time it has left. Of several that followed
            // it, the first to read the word asks and the others follow.
            writeOwnRequest(*objects_, status);
            memory.unlock();
            own = true;
            enter(serving ? kWordCloseTaken : kWordCloseRequested, now);
            continue;
        }
        const uint32_t reached = word == kWordCloseRequested && serving ? kWordCloseTaken : word;
        // A request that the watcher has left unanswered on leaving its
        // close (1 again) has the time of an answer.
        if ((reached == kWordCloseRequested || reached == kWordCloseTaken ||
             reached == kWordClosing || reached == kWordStop) &&
            reached != stage)
            enter(reached, now);
        // 0: the session has ended. 2: this party's own request was
        // withdrawn, the session goes on.
        const bool ended = word == kWordFresh;
        const bool expired = word == kWordArmed || now >= deadline;
        if (!ended && expired && own && (word == kWordCloseRequested || word == kWordCloseTaken))
            writeAutoCloseWord(memory, kWordArmed, status);
        memory.unlock();
        if (ended) return !status.isError();
        if (expired) {
            raiseTimedOut(status, stage == kWordCloseRequested ? kAutoCloseNotAnswered
                                  : stage == kWordCloseTaken   ? kAutoCloseCallTooLong
                                                               : kAutoCloseCloseTooLong);
            return false;
        }
        // The watcher's process has ended, and its sessions with it.
        if (watcherProcess_.instance != 0 &&
            now - livenessChecked >= std::chrono::milliseconds(kPollMs)) {
            livenessChecked = now;
            if (!processAlive(watcherProcess_)) return true;
        }
    }
}

namespace crossprocessautoclosetesting {

void setFollowerHook(void (*hook)(uint32_t word)) {
    followerHook.store(hook);
}

}  // namespace crossprocessautoclosetesting

std::unique_ptr<CrossProcessAutoCloseThread> CrossProcessAutoCloseThreadFactory::create(
    const AutoCloseKey& key, vuerr::Status& status) {
    auto objects = objects_->create(key, status);
    if (!objects) return nullptr;
    SharedMemoryInterface& memory = objects->memory();
    memory.lock(status);
    if (status.isError()) return nullptr;
    // Counts that an ended process left on reused semaphores would answer the
    // next request or reply early: the session is not registered yet, so
    // nobody else can be using them now.
    for (SemaphoreInterface* semaphore :
         {&objects->requestSemaphore(), &objects->replySemaphore()}) {
        LocalStatus poll;
        while (semaphore->waitFor(0, poll)) {
        }
    }
    writeAutoCloseWord(memory, kWordArmed, status);
    writeAutoCloseServing(memory, false, status);
    memory.unlock();
    if (status.isError()) return nullptr;
    std::unique_ptr<CrossProcessAutoCloseThread> watcher(
        new (std::nothrow) CrossProcessAutoCloseThread(std::move(objects),
                                                       static_cast<uint32_t>(key.session), close_));
    if (!watcher) VUSLID_RAISE(status, kMemoryFull);
    return watcher;
}

std::unique_ptr<CrossProcessAutoCloseThreadSignaller>
CrossProcessAutoCloseThreadSignallerFactory::create(const AutoCloseKey& key,
                                                    vuerr::Status& status) {
    auto objects = objects_->open(key, status);
    if (!objects) return nullptr;
    std::unique_ptr<CrossProcessAutoCloseThreadSignaller> signaller(
        new (std::nothrow) CrossProcessAutoCloseThreadSignaller(std::move(objects), key.recorder,
                                                                closeTimeoutMs_));
    if (!signaller) VUSLID_RAISE(status, kMemoryFull);
    return signaller;
}

}  // namespace vuslid
