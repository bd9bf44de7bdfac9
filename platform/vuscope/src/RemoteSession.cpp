// The remote-session entries of the generic scope library stand-in: a call
// log and scripted results.
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "vu_standin_fork_mutex.h"
#include "vuscope_standin.h"

namespace {

// Answers the three remote-session entries from one shared record. Each entry passes its name and
// arguments to logCall, which appends them to the log and takes the status scripted for that name,
// or 0. The VuScopeStandIn functions script statuses and read or clear the same record. Its mutex
// guards both the log and the scripted statuses and is not recursive, so code that holds it must
// not call another function that locks it.
struct Record {
    std::mutex lock;
    std::vector<VuScopeStandInCall> log;
    std::map<std::string, int32_t> next;
};

Record& record() {
    // Never destroyed: calls from exit handlers are still recorded.
    static Record& instance = *new Record;
    return instance;
}

std::mutex& recordLock() {
    return record().lock;
}

// Held across a fork (joined as the library loads, left as it is unloaded).
[[maybe_unused]] const vu_standin_fork::HeldAcrossFork<recordLock>::Joined forkHandlersJoined;

// Cuts text to size - 1 characters and ends it itself, since strncpy writes no terminator when the
// source fills the space; size must be at least 1. A null text is stored as an empty one.
void copyText(char* target, size_t size, const char* text) {
    if (text == nullptr) text = "";
    std::strncpy(target, text, size - 1);
    target[size - 1] = '\0';
}

int32_t logCall(const char* function, int32_t session, const char* resourceName) {
    std::lock_guard<std::mutex> hold(record().lock);
    VuScopeStandInCall call{};
    copyText(call.function, sizeof call.function, function);
    call.session = session;
    copyText(call.resourceName, sizeof call.resourceName, resourceName);
    record().log.push_back(call);
    const auto scripted = record().next.find(function);
    if (scripted == record().next.end()) return 0;
    const int32_t status = scripted->second;
    // A scripted status serves one call: with -5 set for vuDavuv_FreeServer, its next call returns
    // -5 and the one after that 0.
    record().next.erase(scripted);
    return status;
}

}  // namespace

extern "C" {

int32_t vuDavuv_AllocateServer(const char* resourceName, int32_t session) {
    return logCall("vuDavuv_AllocateServer", session, resourceName);
}

int32_t vuDavuv_FreeServer(int32_t session) {
    return logCall("vuDavuv_FreeServer", session, nullptr);
}

int32_t vuDavuv_RevokeControl(int32_t session, int16_t* revoked) {
    // Written before the status is looked up, so a scripted failure also leaves 0 here.
    if (revoked != nullptr) *revoked = 0;
    return logCall("vuDavuv_RevokeControl", session, nullptr);
}

void VuScopeStandIn_SetNextResult(const char* function, int32_t status) {
    std::lock_guard<std::mutex> hold(record().lock);
    // A second status set before the entry is called replaces the first; they do not queue.
    record().next[function == nullptr ? "" : function] = status;
}

int VuScopeStandIn_CallCount(const char* function) {
    std::lock_guard<std::mutex> hold(record().lock);
    int count = 0;
    for (const VuScopeStandInCall& call : record().log) {
        count += function != nullptr && std::strcmp(call.function, function) == 0 ? 1 : 0;
    }
    return count;
}

int VuScopeStandIn_CallLogSize(void) {
    std::lock_guard<std::mutex> hold(record().lock);
    return static_cast<int>(record().log.size());
}

int VuScopeStandIn_CallLogEntry(int index, VuScopeStandInCall* call) {
    std::lock_guard<std::mutex> hold(record().lock);
    if (call == nullptr || index < 0 || static_cast<size_t>(index) >= record().log.size()) return 0;
    *call = record().log[static_cast<size_t>(index)];
    return 1;
}

void VuScopeStandIn_Reset(void) {
    std::lock_guard<std::mutex> hold(record().lock);
    record().log.clear();
    record().next.clear();
}

}  // extern "C"
