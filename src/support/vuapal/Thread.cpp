/*
 * Runs an iThread body on one pthread and joins it. startThread fills record_ with the body, a
 * trampoline and a heap copy of the name, then passes its address to pthread_create; entry, on the
 * new thread, sets the name, frees the copy and calls the trampoline. record_ must therefore stay
 * in place until entry has read it. A body that returns leaves running_ set, so another start is
 * refused until join clears it.
 */
#include "support/vuapal/Thread.h"

#include <sched.h>

#include <cstring>
#include <new>

#include "support/status/Status.h"

namespace nVUAPAL000 {

namespace {

void runBody(iThread* body) {
    body->run();
}

// Thread attributes for the policy; false when one could not be set.
bool setUpAttributes(pthread_attr_t& attributes, int32_t priority) {
    sched_param parameters{};
    parameters.sched_priority = priority;
    // SCHED_RR needs a priority above 0, SCHED_OTHER takes 0. Without PTHREAD_EXPLICIT_SCHED the
    // new thread would inherit its creator's scheduling and ignore both settings.
    return pthread_attr_setschedpolicy(&attributes, priority > 0 ? SCHED_RR : SCHED_OTHER) == 0 &&
           pthread_attr_setschedparam(&attributes, &parameters) == 0 &&
           pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED) == 0;
}

}  // namespace

void* tThreadController::entry(void* argument) {
    auto* record = static_cast<StartRecord*>(argument);
    char name[16] = {};
    // Linux refuses thread names longer than 15 characters plus the NUL, so longer ones are cut;
    // the zeroed last byte keeps the text terminated.
    if (record->name != nullptr) std::strncpy(name, record->name, sizeof(name) - 1);
    pthread_setname_np(pthread_self(), name);
    delete[] record->name;
    record->name = nullptr;
    record->trampoline(record->body);
    return nullptr;
}

void tThreadController::startThread(iThread* body, int32_t priority, const char* name,
                                    nVUAPALS100::tStatus& status) noexcept {
    if (running_) {
        VUAPAL_SET_CODE(status, vuerr::kThreadAlreadyRunning);
        return;
    }
    if (started_) record_.handle = pthread_t{};  // the earlier thread was joined
    running_ = false;
    started_ = false;
    if (status.isError()) return;
    record_.body = body;
    record_.trampoline = &runBody;

    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        VUAPAL_SET_CODE(status, vuerr::kOsFault);
        return;
    }
    if (!setUpAttributes(attributes, priority)) {
        VUAPAL_SET_CODE(status, vuerr::kOsFault);
    } else {
        const char* text = name != nullptr ? name : "";
        const size_t length = std::strlen(text);
        record_.name = new (std::nothrow) char[length + 1];
        if (record_.name == nullptr) {
            VUAPAL_SET_CODE(status, vuerr::kMemoryFull);
        } else {
            std::memcpy(record_.name, text, length + 1);
            if (pthread_create(&record_.handle, &attributes, &entry, &record_) != 0) {
                // No thread came into being to free the copy, so it is freed here; after a
                // successful create it belongs to entry.
                delete[] record_.name;
                record_.name = nullptr;
                VUAPAL_SET_CODE(status, vuerr::kOsFault);
            }
        }
    }
    pthread_attr_destroy(&attributes);
    if (!status.isError()) {
        running_ = true;
        started_ = true;
    }
}

void tThreadController::start(iThread* body, nVUAPALS100::tStatus& status) noexcept {
    startThread(body, 0, "vuscope3710", status);
}

void tThreadController::join() noexcept {
    // Joining a thread twice is undefined: only a running thread is joined.
    if (!started_ || !running_) return;
    pthread_join(record_.handle, nullptr);
    running_ = false;
}

}  // namespace nVUAPAL000
