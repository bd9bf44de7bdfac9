// Watchers, signallers and the shared objects between them.
#include "vuslid/CrossProcessAutoClose.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "vuslid/SidlErrors.h"

namespace vuslid {

vuhtl::String autoCloseObjectName(const char* base, AutoCloseObject kind, const AutoCloseKey& key,
                                  vuerr::Status& status) {
    static constexpr const char* kKindWords[] = {
        "CrossProcessAutoCloseThreadSharedMemory", "CrossProcessAutoCloseThreadSemaphore",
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

// A named semaphore of the key's objects; with mustExist one that does not
// exist is not created: missing is set and status stays clean.
std::unique_ptr<CrossProcessSemaphore> openSemaphore(const vuhtl::String& name, bool mustExist,
                                                     bool& missing, vuerr::Status& status) {
    LocalStatus opening;
    std::unique_ptr<CrossProcessSemaphore> semaphore(new (std::nothrow) CrossProcessSemaphore(
        name.c_str(),
        mustExist ? CrossProcessSemaphore::kOpenExisting : CrossProcessSemaphore::kOpenOrCreate,
        opening));
    if (mustExist && opening.code == vuerr::kSemaphoreDoesNotExist) {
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
    memory_.reset(new (std::nothrow)
                      FixedSizeSharedMemory(memoryName.c_str(), wordSize, status, mustExist));
    if (memory_ && memory_->missing()) missing_ = true;
    if (status.isError() || missing_) return;
    request_ = openSemaphore(requestName, mustExist, missing_, status);
    if (status.isError() || missing_) return;
    reply_ = openSemaphore(replyName, mustExist, missing_, status);
    if (status.isError() || missing_) return;
    if (!memory_ || !request_ || !reply_) VUSLID_RAISE(status, kMemoryFull);
}

void CrossProcessAutoCloseSharedObjects::removeNames() noexcept {
    if (reply_) reply_->unlink();
    if (request_) request_->unlink();
    if (memory_) memory_->removeNames();
}

std::unique_ptr<CrossProcessAutoCloseSharedObjects> CrossProcessAutoCloseSharedObjectsFactory::make(
    const AutoCloseKey& key, bool mustExist, vuerr::Status& status) {
    if (status.isError()) return nullptr;
    std::unique_ptr<CrossProcessAutoCloseSharedObjects> objects(new (std::nothrow)
        CrossProcessAutoCloseSharedObjects(base_, wordSize_, key, mustExist, status));
    if (!objects) VUSLID_RAISE(status, kMemoryFull);
    if (status.isError() || !objects || objects->missing()) return nullptr;
    return objects;
}

std::unique_ptr<CrossProcessAutoCloseSharedObjects> CrossProcessAutoCloseSharedObjectsFactory::create(
    const AutoCloseKey& key, vuerr::Status& status) {
    return make(key, false, status);
}

std::unique_ptr<CrossProcessAutoCloseSharedObjects> CrossProcessAutoCloseSharedObjectsFactory::open(
    const AutoCloseKey& key, vuerr::Status& status) {
    return make(key, true, status);
}

void CrossProcessAutoCloseThread::run() {
    LocalStatus status;
    SharedMemoryInterface& memory = objects_->memory();
    uint32_t word = kWordArmed;
    // The word is read again after every post and at least every poll
    // period: a requester that died between writing its request and posting
    // it is still served, and a stop is seen whatever the semaphore holds. A
    // count that an ended process left on the semaphore finds the word still
    // armed: no one asked, so the watcher goes on waiting.
    while (word == kWordArmed) {
        {
            LocalStatus waited;
            objects_->requestSemaphore().waitFor(kWatcherPollMs, waited);
        }
        memory.lock(status);
        if (status.isError()) {
            // No reply: the requester's wait times out.
            finished_ = true;
            return;
        }
        word = readAutoCloseWord(memory, status);
        if (word == kWordArmed) memory.unlock();
    }
    if (word == kWordCloseRequested) {
        // The close stops this watcher through the word, so it runs unlocked.
        memory.unlock();
        if (close_ != nullptr) close_(session_);
        memory.lock(status);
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
    if (word == kWordCloseRequested) {
        // A request being served ends the watcher without a close if it has
        // not read the word yet. The post wakes a watcher whose requester
        // died before posting; one already inside the close never waits
        // again, so the count is left unread. No reply is waited for, as the
        // caller may be that very watcher.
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

bool CrossProcessAutoCloseThreadSignaller::requestClose(vuerr::Status& status) {
    if (status.isError()) return false;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyTimeoutMs);
    SharedMemoryInterface& memory = objects_->memory();
    memory.lock(status);
    if (status.isError()) return false;
    uint32_t word = readAutoCloseWord(memory, status);
    if (word == kWordArmed) {
        writeAutoCloseWord(memory, kWordCloseRequested, status);
        objects_->requestSemaphore().post();
        memory.unlock();
        return objects_->replySemaphore().waitFor(kReplyTimeoutMs, status);
    }
    memory.unlock();
    // No watcher waits: the session is closed (or never had one).
    if (word != kWordCloseRequested && word != kWordStop) return false;
    // Another request or the owner's own close is being served and the
    // session ends with it; its reply goes to whoever asked, so watch the word.
    word = waitForWatcherEnd(deadline, status);
    if (status.isError()) return false;
    if (word == kWordCloseRequested || word == kWordStop) {
        // The same time-out as a reply that does not come.
        status.setCode(vuerr::kWaitTimedOut);
        return false;
    }
    return true;
}

uint32_t CrossProcessAutoCloseThreadSignaller::waitForWatcherEnd(
    std::chrono::steady_clock::time_point deadline, vuerr::Status& status) {
    SharedMemoryInterface& memory = objects_->memory();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        memory.lock(status);
        if (status.isError()) return kWordStop;
        const uint32_t word = readAutoCloseWord(memory, status);
        memory.unlock();
        if (word != kWordCloseRequested && word != kWordStop) return word;
        if (std::chrono::steady_clock::now() >= deadline) return word;
    }
}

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
    memory.unlock();
    if (status.isError()) return nullptr;
    std::unique_ptr<CrossProcessAutoCloseThread> watcher(new (std::nothrow) CrossProcessAutoCloseThread(
        std::move(objects), static_cast<uint32_t>(key.session), close_));
    if (!watcher) VUSLID_RAISE(status, kMemoryFull);
    return watcher;
}

std::unique_ptr<CrossProcessAutoCloseThreadSignaller> CrossProcessAutoCloseThreadSignallerFactory::create(
    const AutoCloseKey& key, vuerr::Status& status) {
    auto objects = objects_->open(key, status);
    if (!objects) return nullptr;
    std::unique_ptr<CrossProcessAutoCloseThreadSignaller> signaller(
        new (std::nothrow) CrossProcessAutoCloseThreadSignaller(std::move(objects)));
    if (!signaller) VUSLID_RAISE(status, kMemoryFull);
    return signaller;
}

}  // namespace vuslid
