// The driver getter stand-in (see DriverGetterStub.h).
#include "DriverGetterStub.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {

using Key = std::pair<ViAttr, std::string>;

// The size is kept apart from the bytes, so a script can announce a length that differs from what
// is then copied.
struct Text {
    std::string bytes;
    ViInt32 reportedSize;
};

// One mutex guards all of it. The condition variable is notified when the blocks are cleared, and
// waiting getters then check their key again.
struct State {
    std::mutex mutex;
    std::condition_variable released;
    std::map<Key, ViStatus> results;
    std::map<Key, Text> texts;
    std::map<Key, bool> blocked;
    int calls = 0;
    // Index 0 is the latest text call and index 1 the one before; -1 means there was no such call
    // since the reset.
    ViInt32 textBufferSizes[2] = {-1, -1};
    ViInt32 lastOptions = -1;
    std::string lastChannel;
};

State& state() {
    static State instance;
    return instance;
}

// A null channel and an empty one share a key, so a script set for either answers both.
Key keyOf(ViAttr id, const char* channel) {
    return {id, channel != nullptr ? channel : ""};
}

// Counts the call, waits while blocked; the scripted status or 0.
ViStatus enter(ViAttr id, const char* channel, ViInt32 options) {
    State& s = state();
    std::unique_lock lock(s.mutex);
    // Count, options and channel are recorded before the wait, which releases the mutex. A test
    // can therefore watch the call count to learn that a getter has arrived at its block.
    ++s.calls;
    s.lastOptions = options;
    s.lastChannel = channel != nullptr ? channel : "";
    const Key key = keyOf(id, channel);
    s.released.wait(lock, [&] { return !s.blocked[key]; });
    // Looked up after the wait, so a status scripted while the call was blocked still applies.
    const auto found = s.results.find(key);
    return found != s.results.end() ? found->second : 0;
}

// Runs the script first and the engine second. A negative script returns at once and leaves the
// value alone. A positive one is a warning: with 5 scripted and an engine status of 0, the value
// is delivered and 5 returned, but a nonzero engine status takes precedence.
template <typename T, typename Read>
ViStatus numeric(ViSession vi, ViConstString channel, ViAttr id, ViInt32 options, T* value,
                 Read read) {
    const ViStatus scripted = enter(id, channel, options);
    if (scripted < 0) return scripted;
    if (options != 1) return IVI_ERROR_INVALID_VALUE;
    const ViStatus status = read(vi, channel, id, 0, value);
    return status != 0 ? status : scripted;
}

}  // namespace

extern "C" {

// The five numeric getters differ only in the value type and the engine function they pass on;
// scripting, blocking and the option check are shared.
GETTER_STUB_API ViStatus vuDavuv3710_GetAttributeWithOptionsViInt32(ViSession vi, ViConstString c,
                                                                    ViAttr id, ViInt32 o,
                                                                    ViInt32* v) {
    return numeric(vi, c, id, o, v, Ivi_GetAttributeViInt32);
}
GETTER_STUB_API ViStatus vuDavuv3710_GetAttributeWithOptionsViInt64(ViSession vi, ViConstString c,
                                                                    ViAttr id, ViInt32 o,
                                                                    ViInt64* v) {
    return numeric(vi, c, id, o, v, Ivi_GetAttributeViInt64);
}
GETTER_STUB_API ViStatus vuDavuv3710_GetAttributeWithOptionsViReal64(ViSession vi, ViConstString c,
                                                                     ViAttr id, ViInt32 o,
                                                                     ViReal64* v) {
    return numeric(vi, c, id, o, v, Ivi_GetAttributeViReal64);
}
GETTER_STUB_API ViStatus vuDavuv3710_GetAttributeWithOptionsViBoolean(ViSession vi,
                                                                      ViConstString c, ViAttr id,
                                                                      ViInt32 o, ViBoolean* v) {
    return numeric(vi, c, id, o, v, Ivi_GetAttributeViBoolean);
}
GETTER_STUB_API ViStatus vuDavuv3710_GetAttributeWithOptionsViSession(ViSession vi,
                                                                      ViConstString c, ViAttr id,
                                                                      ViInt32 o, ViSession* v) {
    return numeric(vi, c, id, o, v, Ivi_GetAttributeViSession);
}

GETTER_STUB_API ViStatus vuDavuv3710_GetAttributeWithOptionsViString(ViSession vi,
                                                                     ViConstString channel,
                                                                     ViAttr id, ViInt32 options,
                                                                     ViInt32 bufferSize,
                                                                     ViChar value[]) {
    const ViStatus scripted = enter(id, channel, options);
    State& s = state();
    Text text;
    bool scriptedText = false;
    {
        // enter() has given up the mutex by now, so it is taken again. The scripted text is copied
        // out, which keeps the lock from being held during the engine call and the copying below.
        // A size query followed by a read with 32 leaves the sizes {32, 0}.
        const std::lock_guard lock(s.mutex);
        s.textBufferSizes[1] = s.textBufferSizes[0];
        s.textBufferSizes[0] = bufferSize;
        const auto found = s.texts.find(keyOf(id, channel));
        if (found != s.texts.end()) {
            text = found->second;
            scriptedText = true;
        }
    }
    if (scripted < 0) return scripted;
    if (options != 1) return IVI_ERROR_INVALID_VALUE;
    if (!scriptedText) {
        // The size query's answer is the return value itself, so a scripted warning must not
        // replace it here.
        if (bufferSize == 0) return Ivi_GetAttributeViString(vi, channel, id, 0, 0, nullptr);
        const ViStatus status = Ivi_GetAttributeViString(vi, channel, id, 0, bufferSize, value);
        return status != 0 ? status : scripted;
    }
    if (bufferSize == 0) return text.reportedSize;
    const size_t copied = std::min(text.bytes.size(), static_cast<size_t>(bufferSize));
    std::memcpy(value, text.bytes.data(), copied);
    // The terminator is written only if there is room: five bytes in a buffer of eight get one at
    // index 5, while in a buffer of five they fill it and get none.
    if (copied < static_cast<size_t>(bufferSize)) value[copied] = '\0';
    return scripted;
}

GETTER_STUB_API void GetterStub_Reset(void) {
    State& s = state();
    const std::lock_guard lock(s.mutex);
    s.results.clear();
    s.texts.clear();
    s.blocked.clear();
    s.calls = 0;
    s.textBufferSizes[0] = s.textBufferSizes[1] = -1;
    s.lastOptions = -1;
    s.lastChannel.clear();
    // Calls still blocked are woken and find neither block nor script, so their scripted status is
    // 0.
    s.released.notify_all();
}

GETTER_STUB_API void GetterStub_SetResult(ViAttr id, const char* channel, ViStatus status) {
    const std::lock_guard lock(state().mutex);
    state().results[keyOf(id, channel)] = status;
}

GETTER_STUB_API void GetterStub_SetText(ViAttr id, const char* channel, const char* bytes,
                                        ViInt32 length, ViInt32 reportedSize) {
    const std::lock_guard lock(state().mutex);
    state().texts[keyOf(id, channel)] = Text{std::string(bytes, static_cast<size_t>(length)),
                                             reportedSize};
}

// Holds back later calls for this one key; the others go on, because the waiting call does not
// keep the mutex.
GETTER_STUB_API void GetterStub_Block(ViAttr id, const char* channel) {
    const std::lock_guard lock(state().mutex);
    state().blocked[keyOf(id, channel)] = true;
}

// Lifts the blocks of all keys at once but keeps the scripted results and texts.
GETTER_STUB_API void GetterStub_Release(void) {
    const std::lock_guard lock(state().mutex);
    state().blocked.clear();
    state().released.notify_all();
}

GETTER_STUB_API int GetterStub_CallCount(void) {
    const std::lock_guard lock(state().mutex);
    return state().calls;
}

GETTER_STUB_API ViInt32 GetterStub_LastTextBufferSize(int callsBack) {
    const std::lock_guard lock(state().mutex);
    return state().textBufferSizes[callsBack == 0 ? 0 : 1];
}

GETTER_STUB_API ViInt32 GetterStub_LastOptions(void) {
    const std::lock_guard lock(state().mutex);
    return state().lastOptions;
}

// The pointer leads into the shared string, so use or copy it before the next getter call or reset
// changes that string.
GETTER_STUB_API const char* GetterStub_LastChannel(void) {
    const std::lock_guard lock(state().mutex);
    return state().lastChannel.c_str();
}

}  // extern "C"
