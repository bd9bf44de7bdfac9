#include "StandInState.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "vu_standin_fork.h"

extern "C" void __lsan_ignore_object(const void*) __attribute__((weak));

namespace vuquorin_standin {

namespace {

// Run by every unregistration with the state's mutex held (null: none).
std::atomic<void (*)()> unregisterHook{nullptr};

State* makeState() {
    auto* instance = new State;
    // A leak checker is told that this is deliberate, since the pointer to it
    // disappears when the library is unloaded before the process ends.
    if (__lsan_ignore_object != nullptr) __lsan_ignore_object(instance);
    return instance;
}

bool takes(const vuStatus* status, int32_t code) {
    if (status == nullptr || code == 0) return false;
    return !(status->code < 0 || (status->code > 0 && code > 0));
}

void putJson(vuStatus* status, const char* json) {
    const size_t size = std::strlen(json) + 1;
    if (status->allocator != nullptr && status->allocator(status, static_cast<int32_t>(size)) &&
        status->json != nullptr) {
        std::memcpy(status->json, json, size);
    }
}

bool allocate(vuStatus* status, int32_t size) {
    if (size <= 0) {
        std::free(status->json);
        status->json = nullptr;
        status->capacity = 0;
        return true;
    }
    if (static_cast<uint32_t>(size) <= status->capacity) return true;
    void* grown = std::realloc(status->json, static_cast<size_t>(size));
    if (grown == nullptr) return false;
    if (status->json == nullptr) static_cast<char*>(grown)[0] = '\0';
    status->json = static_cast<char*>(grown);
    status->capacity = static_cast<uint32_t>(size);
    return true;
}

// Across a fork the forking thread holds the state's mutex, so that a child
// never finds it held by a thread it does not have. The child's condition
// is made afresh: waiters of the parent's are not there.
void holdForFork() {
    state().mutex.lock();
}

void releaseAfterFork() {
    state().mutex.unlock();
}

void renewInChild() {
    new (&state().callEnded) std::condition_variable;
    state().mutex.unlock();
}

// Joined as the library loads, with the state made first (a fork never finds
// it half-made); left as the library is unloaded.
struct ForkHandlersJoined {
    ForkHandlersJoined() noexcept {
        (void)state();
        joined = vu_standin_fork_join(holdForFork, releaseAfterFork, renewInChild) == 0;
    }
    ~ForkHandlersJoined() { vu_standin_fork_leave(holdForFork); }
    ForkHandlersJoined(const ForkHandlersJoined&) = delete;
    ForkHandlersJoined& operator=(const ForkHandlersJoined&) = delete;
    bool joined = false;
};
[[maybe_unused]] const ForkHandlersJoined forkHandlersJoined;

}  // namespace

State& state() {
    static State* instance = makeState();
    return *instance;
}

void report(vuStatus* status, int32_t code, const std::string& text) {
    if (!takes(status, code)) return;
    status->code = code;
    putJson(status, ("{\"vuquorin_standin\":\"" + text + "\"}").c_str());
}

void merge(vuStatus* status, const vuStatus& other) {
    if (!takes(status, other.code)) return;
    status->code = other.code;
    if (other.json != nullptr) putJson(status, other.json);
}

bool find(uint32_t key, Registration& out) {
    return find(key, out, [](const Registration&) {});
}

bool find(uint32_t key, Registration& out,
          const std::function<void(const Registration&)>& inspect) {
    std::lock_guard<std::mutex> lock(state().mutex);
    const auto found = state().registrations.find(key);
    if (found == state().registrations.end()) return false;
    out = found->second;
    if (out.functions != nullptr) {
        const quorinch::CallbackEntry& entry = out.functions->clientLock;
        if (entry.functions != nullptr)
            out.lockPair = *static_cast<const quorinch::ClientLockPair*>(entry.functions);
        out.lockContext = reinterpret_cast<uintptr_t>(entry.context);
    }
    inspect(out);
    return true;
}

std::shared_ptr<void> hold(uint32_t key, const Registration& registration) {
    std::lock_guard<std::mutex> lock(state().mutex);
    const auto found = state().registrations.find(key);
    if (found == state().registrations.end() || found->second.serial != registration.serial)
        return nullptr;
    const uint64_t serial = registration.serial;
    ++state().callsInSession[serial];
    // The token points at the never-freed state; its deleter ends the call.
    return std::shared_ptr<void>(&state(), [serial](void*) {
        std::lock_guard<std::mutex> ending(state().mutex);
        const auto calls = state().callsInSession.find(serial);
        if (calls != state().callsInSession.end() && --calls->second == 0) {
            state().callsInSession.erase(calls);
            state().callEnded.notify_all();
        }
    });
}

void setUnregisterHook(void (*hook)()) {
    unregisterHook.store(hook, std::memory_order_release);
}

void unregisterAndWait(uint32_t key, vuStatus* status) {
    std::unique_lock<std::mutex> lock(state().mutex);
    if (void (*hook)() = unregisterHook.load(std::memory_order_acquire)) hook();
    state().unregistered.push_back(key);
    uint64_t serial = 0;
    if (const auto found = state().registrations.find(key); found != state().registrations.end()) {
        serial = found->second.serial;
        state().registrations.erase(found);
    }
    if (state().failUnregistration != 0) {
        report(status, state().failUnregistration, "unregistration failed");
        state().failUnregistration = 0;
    }
    // A relayed call or a synchronisation run may still be inside the
    // session's callbacks; its records are the caller's to free once this
    // returns. The wait gives the mutex up, which the calls log under.
    state().callEnded.wait(lock, [serial] { return state().callsInSession.count(serial) == 0; });
}

void appendLog(std::string line) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().callbackLog.push_back(std::move(line));
}

LocalStatus::LocalStatus() : vuStatus{0, 0, &allocate, nullptr} {}

LocalStatus::~LocalStatus() {
    allocate(this, 0);
}

}  // namespace vuquorin_standin
