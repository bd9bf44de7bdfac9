// The device library fake: its state and the vu3710API_* functions over it.
#include "DeviceLibraryFake.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <type_traits>
#include <utility>

#include "support/status/Status.h"

namespace vufake {

namespace {

// The type tag says which one of the five fields counts; the others stay at their defaults. read
// compares the tag before it touches a field, so a value is visible solely through the type it was
// stored with.
struct Value {
    enum Type { kBoolean, kInt32, kInt64, kDouble, kString } type = kInt32;
    bool boolean = false;
    int32_t int32 = 0;
    int64_t int64 = 0;
    double real = 0.0;
    std::string text;
};

// One open session. The store is keyed by (channel, attribute id), with the empty channel for
// attributes of the whole session. state starts at 1, goes back to 1 on an attribute write or
// reset, and is otherwise moved by the step functions or by setSessionState.
struct Session {
    int32_t state = 1;
    std::map<std::pair<std::string, int32_t>, Value> store;
    int readsUntilComplete = 0;  // 0: status reads answer what the store holds
    // Meaningful together with deviceTime once hasTimestamp is true; setStartTimestamp fills the
    // three in one go.
    int32_t timestampWords[4] = {0, 0, 0, 0};
    double deviceTime = 0.0;
    bool hasTimestamp = false;
};

// A result planned for one later call of function. A negative code replaces the call's work; other
// codes let the work run first. run removes the entry when it uses it.
struct Script {
    std::string function;
    int32_t attribute;
    int32_t code;
    std::string json;
};

struct State {
    // Recursive because openSession holds it while addSession and run lock it again on the same
    // thread; a plain mutex would deadlock there.
    std::recursive_mutex lock;
    // Run by each call of its function before anything else (outside lock).
    std::map<std::string, std::function<void()>> callHooks;
    std::map<unsigned long, Session> sessions;
    // Counting starts at 1, so 0 is free to mean "no session" in openSession.
    unsigned long nextHandle = 1;
    std::deque<Script> scripts;
    std::vector<DeviceCall> calls;
};

// Built on first use, so it is ready whatever the order of static initialization. The caller takes
// the lock before touching what it returns.
State& state() {
    static State instance;
    return instance;
}

// Throws std::out_of_range for a handle that is not open. The reference stays good until that
// session is erased, so callers keep the lock while they use it.
Session& sessionOf(unsigned long handle) {
    return state().sessions.at(handle);
}

// Feeds both the call log and valueText. Doubles use the stream's default six significant digits,
// so 1.23456789 becomes "1.23457"; comparisons against logged text have to expect the rounded
// form.
std::string text(const Value& value) {
    std::ostringstream out;
    switch (value.type) {
        case Value::kBoolean: out << (value.boolean ? "true" : "false"); break;
        case Value::kInt32: out << value.int32; break;
        case Value::kInt64: out << value.int64; break;
        case Value::kDouble: out << value.real; break;
        case Value::kString: out << value.text; break;
    }
    return out.str();
}

// Puts code (with its context) into the caller's status when it takes it.
void report(vuStatus* status, int32_t code, const std::string& json) {
    // Code 0 leaves the status untouched, which lets run report the work's code and the scripted
    // code one after the other without checks. The json goes in only if setCode accepts the code,
    // so a refused code does not replace the context already there.
    if (status == nullptr || code == 0) return;
    auto& record = vuerr::Status::from(*status);
    if (record.setCode(code)) record.resetJson(json.c_str());
}

// With a status the answer is what the status holds after report, which can differ from code when
// the status kept an earlier one. Without a status the code itself is the answer.
int32_t result(vuStatus* status, int32_t code) {
    return status != nullptr ? status->code : code;
}

// One fake function: the common rules, the log and the scripted result around
// work (session) -> code.
template <typename Work>
int32_t run(const char* function, unsigned long handle, const char* channel, int32_t attribute,
            std::string value, vuStatus* status, Work work) {
    // An error already in the status ends the call before hook, log and scripts, so such a call
    // does not appear in calls() and uses up no script. A positive code does not stop it.
    if (status != nullptr && status->code < 0) return status->code;
    // The hook is copied under the lock and called after run has released its own hold. The copy
    // keeps the callable alive even if the hook replaces or removes itself through setCallHook.
    std::function<void()> hook;
    {
        std::lock_guard<std::recursive_mutex> hold(state().lock);
        const auto found = state().callHooks.find(function);
        if (found != state().callHooks.end()) hook = found->second;
    }
    if (hook) hook();
    // Held from here to the end, work included, so the session found below cannot be erased by
    // another thread meanwhile. The lookup comes after the hook, so a hook that closes the session
    // makes this call fail with the invalid handle code.
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    // Logged before the handle is looked up, so calls on unknown handles are recorded too.
    state().calls.push_back(
        DeviceCall{function, handle, channel != nullptr ? channel : "", attribute, std::move(value)});
    const auto found = state().sessions.find(handle);
    // An unknown handle returns before the scripts are searched, so a planned result stays in the
    // queue for a later call.
    if (found == state().sessions.end()) {
        if (status != nullptr) {
            auto& record = vuerr::Status::from(*status);
            const vuerr::ErrorContext context{__FILE__, __LINE__, "vu3710api",
                                              "Errors::invalidSessionHandleError"};
            if (record.setCodeWithContext(kInvalidSessionHandle, context)) {
                vuerr::StatusContextWriter::openWithTranslator("mxlator_vu3710API", record)
                    .addUsageUInt32("handle", static_cast<uint32_t>(handle));
            }
        }
        return result(status, kInvalidSessionHandle);
    }
    int32_t scripted = 0;
    std::string json;
    // The oldest matching script wins and is used up, so two scripts for one function answer two
    // successive calls. Code and json are copied before erase destroys the entry, and the loop
    // must stop there because erase invalidates the iterator.
    for (auto it = state().scripts.begin(); it != state().scripts.end(); ++it) {
        if (it->function == function &&
            (it->attribute == kAnyAttribute || it->attribute == attribute)) {
            scripted = it->code;
            json = it->json;
            state().scripts.erase(it);
            break;
        }
    }
    // A scripted error skips the work: the store, the session state and the caller's outputs stay
    // as they were.
    if (scripted < 0) {
        report(status, scripted, json);
        return result(status, scripted);
    }
    // The work's code is reported first, then the scripted one. Without a status a nonzero work
    // code wins: work 0 with script 12 returns 12, while work kUnknownAttribute with script 12
    // returns kUnknownAttribute.
    const int32_t code = work(found->second);
    report(status, code, "{}");
    report(status, scripted, json);
    return result(status, code < 0 ? code : (code != 0 ? code : scripted));
}

// Null and "" become the same key, so an attribute of the whole session is found whichever of the
// two the caller passes.
std::string channelText(const char* channel) {
    return channel != nullptr ? channel : "";
}

// The stored value of (channel, id) converted to T, or an error code.
template <typename T>
int32_t read(Session& session, const char* channel, int32_t id, Value::Type type, T Value::*field,
             T* out) {
    // out is written on success alone. The type must match exactly: a value stored as kInt32 gives
    // kWrongValueType to a 64-bit read rather than being widened.
    if (out == nullptr) return kNullArgument;
    const auto found = session.store.find({channelText(channel), id});
    if (found == session.store.end()) return kUnknownAttribute;
    if (found->second.type != type) return kWrongValueType;
    *out = found->second.*field;
    return 0;
}

// Options 0 to 2 are accepted and make no difference to the answer; other numbers are refused with
// kNullArgument.
int32_t checkOptions(int32_t options) {
    return options >= 0 && options <= 2 ? 0 : kNullArgument;
}

// Replaces the whole entry, so an attribute can change its type with a later write. It also sets
// the session state to 1, and the test-side setters come through here as well: a test that wants
// another state calls setSessionState after its values are in place.
template <typename T>
int32_t write(Session& session, const char* channel, int32_t id, Value::Type type, T Value::*field,
              T value) {
    Value stored;
    stored.type = type;
    stored.*field = value;
    session.store[{channelText(channel), id}] = stored;
    session.state = 1;
    return 0;
}

std::string optionsText(int32_t options) {
    return "options " + std::to_string(options);
}

// Fetched channels: the names whose attribute 1150501 holds true, in
// ascending channel order.
std::vector<std::string> markedChannels(const Session& session) {
    std::vector<std::string> marked;
    for (const auto& [key, value] : session.store) {
        // A stored false, or a value of another type under this id, does not mark the channel.
        if (key.second == VUSCOPE_ATTR_FETCH_CHANNEL_SELECTED && value.type == Value::kBoolean &&
            value.boolean) {
            marked.push_back(key.first);
        }
    }
    // Shorter names come first, then text order, which puts "2" before "10"; the store's own
    // string order would give "10" before "2".
    std::sort(marked.begin(), marked.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return marked;
}

// Accepts either integer width of an attribute of the whole session and widens it to 64 bits. A
// missing value or one of another type gives fallback, so callers cannot tell those two cases
// apart.
int64_t storedInt(const Session& session, int32_t id, int64_t fallback) {
    const auto found = session.store.find({"", id});
    if (found == session.store.end()) return fallback;
    if (found->second.type == Value::kInt64) return found->second.int64;
    if (found->second.type == Value::kInt32) return found->second.int32;
    return fallback;
}

// Waveforms of the next fetch: records times marked channels, unless a value
// was stored for 1150503; a negative number of records fetches from the fetch
// record number to the last record.
int64_t waveformCount(const Session& session) {
    // With 10 records stored, fetch record number 3 and a negative record count, 10 - 3 = 7
    // records remain; with two marked channels that makes 14 waveforms. With nothing stored it is
    // one record, and with no marked channel the product is 0.
    int64_t records = storedInt(session, VUSCOPE_ATTR_FETCH_NUM_RECORDS, 1);
    if (records < 0)
        records = storedInt(session, VUSCOPE_ATTR_HORZ_NUM_RECORDS, 1) -
                  storedInt(session, VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 0);
    return records * static_cast<int64_t>(markedChannels(session).size());
}

// The device's count of the samples its next fetch delivers of its first
// record: the samples asked for (1150500), every one inside the record,
// unless a value was stored for 1150516.
constexpr int32_t kFetchWindowSize = 1150516;

// Whether the device holds its acquisition (read only, int64): held, plus 2
// while the fetch-cache-invalid flag (1100148, as stored) is true, unless a
// value was stored for 1150518.
constexpr int32_t kAcquisitionHeld = 1150518;
constexpr int32_t kFetchCacheInvalid = 1100148;

// A missing flag, or one not stored as a boolean, counts as false and gives 1; a true flag gives
// 3.
int64_t acquisitionHeld(const Session& session) {
    const auto found = session.store.find({"", kFetchCacheInvalid});
    const bool ended = found != session.store.end() && found->second.type == Value::kBoolean &&
                       found->second.boolean;
    return 1 + (ended ? 2 : 0);
}

// read, except that the waveform count, the window size of the next fetch and
// whether the acquisition is held are computed while no value was stored for
// them (by either 64-bit read).
template <typename T>
int32_t readAnswered(Session& session, const char* channel, int32_t id, Value::Type type,
                     T Value::*field, T* out) {
    // Computed answers exist for 64-bit reads alone; an Int32 read of the same id falls through to
    // read and gives kUnknownAttribute while nothing is stored. A null out or a named channel also
    // falls through, so read remains the one place that picks the error code.
    if constexpr (std::is_same_v<T, int64_t>) {
        if (id == VUSCOPE_ATTR_ACTUAL_FETCH_NUMBER_OF_SAMPLES && channelText(channel).empty() &&
            !session.store.count({"", id}) && out != nullptr) {
            *out = waveformCount(session);
            return 0;
        }
        if (id == kAcquisitionHeld && channelText(channel).empty() &&
            !session.store.count({"", id}) && out != nullptr) {
            *out = acquisitionHeld(session);
            return 0;
        }
        if (id == kFetchWindowSize && channelText(channel).empty() &&
            !session.store.count({"", id}) && out != nullptr) {
            *out = storedInt(session, VUSCOPE_ATTR_FETCH_NUMBER_OF_SAMPLES, 0);
            return 0;
        }
    }
    return read(session, channel, id, type, field, out);
}

// Integer sizes keep the low bits of value: the ramp value 1000 written as one byte comes out as
// -24 (1000 - 4 * 256). The default branch writes a double and serves size 8, which Fetch uses
// when no size is stored.
void writeSample(uint8_t* target, int32_t bytes, int64_t value) {
    switch (bytes) {
        case 1: *reinterpret_cast<int8_t*>(target) = static_cast<int8_t>(value); break;
        case 2: *reinterpret_cast<int16_t*>(target) = static_cast<int16_t>(value); break;
        case 4: *reinterpret_cast<int32_t*>(target) = static_cast<int32_t>(value); break;
        default: *reinterpret_cast<double*>(target) = static_cast<double>(value); break;
    }
}

}  // namespace

// The methods reach sessions, scripts and log through state(), which the extern "C" functions use
// too, so what a test sets here is what those functions answer.
DeviceLibraryFake& DeviceLibraryFake::instance() {
    static DeviceLibraryFake fake;
    return fake;
}

// Handles start again at 1, so a handle kept from before a reset can name a different session
// afterwards. Hooks go too, and must be set anew.
void DeviceLibraryFake::reset() {
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    state().callHooks.clear();
    state().sessions.clear();
    state().nextHandle = 1;
    state().scripts.clear();
    state().calls.clear();
}

// One hook per function, keyed by the full name that is passed to run, such as "vu3710API_Fetch".
// A second hook replaces the first and an empty one removes it.
void DeviceLibraryFake::setCallHook(const std::string& function, std::function<void()> hook) {
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    if (hook)
        state().callHooks[function] = std::move(hook);
    else
        state().callHooks.erase(function);
}

// Adds the session directly, without run: no log entry, no hook, no script used. Numbers are not
// given out again after a close, until reset.
unsigned long DeviceLibraryFake::addSession() {
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    const unsigned long handle = state().nextHandle++;
    state().sessions[handle] = Session{};
    return handle;
}

// Call it after the value setters, since write puts the state back to 1.
void DeviceLibraryFake::setSessionState(unsigned long handle, int32_t value) {
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    sessionOf(handle).state = value;
}

int32_t DeviceLibraryFake::sessionState(unsigned long handle) const {
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    return sessionOf(handle).state;
}

// Can be asked about a closed or unknown handle, where sessionState would throw.
bool DeviceLibraryFake::isOpen(unsigned long handle) const {
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    return state().sessions.count(handle) != 0;
}

// Like the other typed setters, this goes straight to the store: nothing is logged and no script
// is used. An unknown handle throws std::out_of_range from sessionOf.
void DeviceLibraryFake::setBoolean(unsigned long handle, const std::string& channel, int32_t id,
                                   bool value) {
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    write(sessionOf(handle), channel.c_str(), id, Value::kBoolean, &Value::boolean, value);
}

void DeviceLibraryFake::setInt32(unsigned long handle, const std::string& channel, int32_t id,
                                 int32_t value) {
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    write(sessionOf(handle), channel.c_str(), id, Value::kInt32, &Value::int32, value);
}

void DeviceLibraryFake::setInt64(unsigned long handle, const std::string& channel, int32_t id,
                                 int64_t value) {
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    write(sessionOf(handle), channel.c_str(), id, Value::kInt64, &Value::int64, value);
}

void DeviceLibraryFake::setDouble(unsigned long handle, const std::string& channel, int32_t id,
                                  double value) {
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    write(sessionOf(handle), channel.c_str(), id, Value::kDouble, &Value::real, value);
}

void DeviceLibraryFake::setString(unsigned long handle, const std::string& channel, int32_t id,
                                  const std::string& value) {
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    write(sessionOf(handle), channel.c_str(), id, Value::kString, &Value::text, value);
}

// Shows what is stored, not what readAnswered would compute. An absent value and a stored empty
// string both give ""; hasValue tells them apart.
std::string DeviceLibraryFake::valueText(unsigned long handle, const std::string& channel,
                                         int32_t id) const {
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    const Session& session = sessionOf(handle);
    const auto found = session.store.find({channel, id});
    return found == session.store.end() ? std::string() : text(found->second);
}

bool DeviceLibraryFake::hasValue(unsigned long handle, const std::string& channel, int32_t id) const {
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    return sessionOf(handle).store.count({channel, id}) != 0;
}

// Entries queue up in the order added. Code 0 is useful as a spacer: 0 followed by -5 for the same
// function lets the first matching call run normally and fails the second.
void DeviceLibraryFake::scriptResult(const std::string& function, int32_t attribute, int32_t code,
                                     const std::string& json) {
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    state().scripts.push_back(Script{function, attribute, code, json});
}

// Starts the countdown that vu3710API_GetAttributeInt32 works through; the read with options does
// not take part and looks in the store. Zero or less turns the countdown off.
void DeviceLibraryFake::completeAfterReads(unsigned long handle, int reads) {
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    sessionOf(handle).readsUntilComplete = reads;
}

// words is a plain pointer despite the [4], so the caller must supply four readable values. Until
// this is called, vu3710API_GetStartTimestampInformation answers with an error.
void DeviceLibraryFake::setStartTimestamp(unsigned long handle, const int32_t words[4],
                                          double deviceTime) {
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    Session& session = sessionOf(handle);
    std::copy(words, words + 4, session.timestampWords);
    session.deviceTime = deviceTime;
    session.hasTimestamp = true;
}

// A copy made under the lock, so the result stays steady while other threads go on logging.
std::vector<DeviceCall> DeviceLibraryFake::calls() const {
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    return state().calls;
}

// Counts logged calls, including those that failed on an unknown handle or through a script, but
// not those skipped because their status already held an error.
int DeviceLibraryFake::callCount(const std::string& function) const {
    std::lock_guard<std::recursive_mutex> hold(state().lock);
    return static_cast<int>(std::count_if(state().calls.begin(), state().calls.end(),
                                          [&](const DeviceCall& call) { return call.function == function; }));
}

}  // namespace vufake

using vufake::Session;
using vufake::Value;
using vufake::run;

namespace {

// Opens a session as both open functions do (handle 0 is not a session, so
// the common rules run on a placeholder and the handle is made afterwards).
int32_t openSession(const char* function, const char* resource, unsigned long* handle,
                    vuStatus* status) {
    if (status != nullptr && status->code < 0) return status->code;
    // Refused before a session exists and before run, so this failure is not logged and uses no
    // script.
    if (handle == nullptr) {
        vufake::report(status, vufake::kNullArgument, "{}");
        return vufake::result(status, vufake::kNullArgument);
    }
    *handle = 0;
    // Held across creation, run and the possible erase, so no other thread can use the new session
    // before its outcome is settled.
    std::lock_guard<std::recursive_mutex> hold(vufake::state().lock);
    const unsigned long made = vufake::DeviceLibraryFake::instance().addSession();
    // run needs an existing session, hence the session is made first. The log entry carries the
    // new handle, with the resource name as its value.
    const int32_t code = run(function, made, "", 0, resource != nullptr ? resource : "", status,
                             [](Session&) { return 0; });
    // A scripted error takes the session away again and leaves *handle at 0; its number stays
    // used, so the next open gets the following one. A positive code keeps the session open.
    if (code < 0) {
        vufake::state().sessions.erase(made);
    } else {
        *handle = made;
    }
    return code;
}

}  // namespace

extern "C" {

// Resource, handle and status are what count; the unnamed parameters are accepted and ignored.
int32_t vu3710API_OpenSession(const char* ioResourceDescriptor, const char*, const char*,
                              const char*, bool, int32_t, unsigned long* handle, int32_t,
                              vuStatus* status) {
    return openSession("vu3710API_OpenSession", ioResourceDescriptor, handle, status);
}

// Behaves like vu3710API_OpenSession but under its own name, so scripts, hooks and counts for the
// two are separate.
int32_t vu3710API_OpenSimulatedSession(const char* ioResourceDescriptor, const char*, int32_t,
                                       unsigned long* handle, int32_t, vuStatus* status) {
    return openSession("vu3710API_OpenSimulatedSession", ioResourceDescriptor, handle, status);
}

// The fake's sessions stand for no device: none is refused.
int32_t vu3710API_CheckResourceNotOpen(const char*, vuStatus* status) {
    return status != nullptr ? status->code : 0;
}

// The session is erased after run has returned, because the outcome decides: a scripted error, or
// an error already in the status, leaves it open. Closing the same handle twice gives the invalid
// handle code the second time.
int32_t vu3710API_CloseSession(unsigned long handle, vuStatus* status) {
    const int32_t code = run("vu3710API_CloseSession", handle, "", 0, "", status,
                             [](Session&) { return 0; });
    if (code >= 0) {
        std::lock_guard<std::recursive_mutex> hold(vufake::state().lock);
        vufake::state().sessions.erase(handle);
    }
    return code;
}

// Defines a setter and a getter with options for one type. The setter builds shown just to get the
// text for the log; the getter logs its options, not the value it read, and checks them before it
// looks up the attribute. The work may capture by reference because run calls it before returning.
#define VUFAKE_TYPED(Name, CType, Type, field)                                                     \
    int32_t vu3710API_SetAttribute##Name(unsigned long handle, const char* channel,               \
                                         int32_t attributeId, CType value, vuStatus* status) {     \
        Value shown;                                                                               \
        shown.type = Value::Type;                                                                  \
        shown.field = value;                                                                       \
        return run("vu3710API_SetAttribute" #Name, handle, channel, attributeId,                   \
                   vufake::text(shown), status, [&](Session& session) {                            \
                       return vufake::write(session, channel, attributeId, Value::Type,            \
                                            &Value::field, value);                                 \
                   });                                                                             \
    }                                                                                              \
    int32_t vu3710API_GetAttributeWithOptions##Name(unsigned long handle, const char* channel,    \
                                                    int32_t attributeId, int32_t options,         \
                                                    CType* value, vuStatus* status) {             \
        return run("vu3710API_GetAttributeWithOptions" #Name, handle, channel, attributeId,        \
                   vufake::optionsText(options), status, [&](Session& session) {                   \
                       const int32_t checked = vufake::checkOptions(options);                      \
                       return checked != 0 ? checked                                               \
                                           : vufake::readAnswered(session, channel, attributeId,   \
                                                                  Value::Type, &Value::field,      \
                                                                  value);                          \
                   });                                                                             \
    }
// CType must be the type of the named Value field, as both pass through a member pointer. Strings
// do not fit this shape, since their getter fills a buffer of a given size, and are written out
// below.
VUFAKE_TYPED(Boolean, bool, kBoolean, boolean)
VUFAKE_TYPED(Int64, int64_t, kInt64, int64)
VUFAKE_TYPED(Double, double, kDouble, real)
VUFAKE_TYPED(Int32, int32_t, kInt32, int32)
#undef VUFAKE_TYPED

int32_t vu3710API_GetAttributeInt32(unsigned long handle, const char* channel, int32_t attributeId,
                                    int32_t* value, vuStatus* status) {
    return run("vu3710API_GetAttributeInt32", handle, channel, attributeId, "", status,
               [&](Session& session) {
                   // With completeAfterReads(handle, 3) three reads answer 0, 0 and 1. The
                   // countdown goes ahead of the store, whatever channel is passed. A null value
                   // does not use up a step and falls through to read, which refuses it.
                   if (attributeId == vufake::kAcquisitionStatusAttribute &&
                       session.readsUntilComplete > 0 && value != nullptr) {
                       *value = --session.readsUntilComplete == 0 ? 1 : 0;
                       // The last step stores 1 under the empty channel, so later reads there keep
                       // answering 1 from the store. write also sets the session state to 1.
                       if (*value == 1) {
                           vufake::write(session, "", attributeId, Value::kInt32, &Value::int32, 1);
                       }
                       return 0;
                   }
                   return vufake::read(session, channel, attributeId, Value::kInt32, &Value::int32,
                                       value);
               });
}

int32_t vu3710API_GetAttributeInt64(unsigned long handle, const char* channel, int32_t attributeId,
                                    int64_t* value, vuStatus* status) {
    // Takes the same computed answers as the 64-bit read with options, so both agree on the
    // waveform count, the window size and the held value.
    return run("vu3710API_GetAttributeInt64", handle, channel, attributeId, "", status,
               [&](Session& session) {
                   return vufake::readAnswered(session, channel, attributeId, Value::kInt64,
                                               &Value::int64, value);
               });
}

int32_t vu3710API_SetAttributeString(unsigned long handle, const char* channel, int32_t attributeId,
                                     const char* value, vuStatus* status) {
    // Copied up front so that a null value can still be logged, as ""; the work then refuses it
    // with kNullArgument and stores nothing.
    const std::string written = value != nullptr ? value : "";
    return run("vu3710API_SetAttributeString", handle, channel, attributeId, written, status,
               [&](Session& session) {
                   if (value == nullptr) return vufake::kNullArgument;
                   return vufake::write(session, channel, attributeId, Value::kString,
                                        &Value::text, written);
               });
}

int32_t vu3710API_GetAttributeWithOptionsString(unsigned long handle, const char* channel,
                                                int32_t attributeId, int32_t options, char* buffer,
                                                unsigned long size, vuStatus* status) {
    // Set by the work through its capture instead of being returned, because run would report a
    // nonzero return as a code into the status.
    int32_t needed = 0;
    const int32_t code = run(
        "vu3710API_GetAttributeWithOptionsString", handle, channel, attributeId,
        vufake::optionsText(options), status, [&](Session& session) {
            const int32_t checked = vufake::checkOptions(options);
            if (checked != 0) return checked;
            std::string stored;
            const int32_t found =
                vufake::read(session, channel, attributeId, Value::kString, &Value::text, &stored);
            if (found != 0) return found;
            // One byte is kept for the terminator, and the size check stops size - 1 from wrapping
            // around at 0. A short buffer gets a cut but terminated text.
            if (buffer != nullptr && size > 0) {
                const size_t copied = std::min<size_t>(stored.size(), size - 1);
                std::memcpy(buffer, stored.data(), copied);
                buffer[copied] = '\0';
            }
            // For a stored "abc", size 4 fits and leaves needed at 0; size 3 yields "ab" and
            // needed 4; a null buffer or size 0 is a pure size query, also 4.
            if (buffer == nullptr || size == 0 || size <= stored.size()) {
                needed = static_cast<int32_t>(stored.size() + 1);
            }
            return 0;
        });
    // An error wins over the size; otherwise a needed size replaces even a positive code.
    return code < 0 || needed == 0 ? code : needed;
}

// Removing an attribute that was not stored also succeeds. Afterwards a read gives
// kUnknownAttribute, or the computed answer for the ids readAnswered handles.
int32_t vu3710API_ResetAttribute(unsigned long handle, const char* channel, int32_t attributeId,
                                 vuStatus* status) {
    return run("vu3710API_ResetAttribute", handle, channel, attributeId, "", status,
               [&](Session& session) {
                   session.store.erase({vufake::channelText(channel), attributeId});
                   session.state = 1;
                   return 0;
               });
}

int32_t vu3710API_GetSessionState(unsigned long handle, int32_t* value, vuStatus* status) {
    return run("vu3710API_GetSessionState", handle, "", 0, "", status, [&](Session& session) {
        if (value == nullptr) return vufake::kNullArgument;
        *value = session.state;
        return 0;
    });
}

// Sets the state without looking at the current one, so Initiate goes from 1 straight to 8. A
// scripted error skips the work and leaves the state as it was.
#define VUFAKE_STATE_STEP(Name, target)                                                            \
    int32_t vu3710API_##Name(unsigned long handle, vuStatus* status) {                             \
        return run("vu3710API_" #Name, handle, "", 0, "", status, [](Session& session) {           \
            session.state = target;                                                                \
            return 0;                                                                              \
        });                                                                                        \
    }
VUFAKE_STATE_STEP(Commit, 4)
VUFAKE_STATE_STEP(Uncommit, 2)
VUFAKE_STATE_STEP(Initiate, 8)
VUFAKE_STATE_STEP(Abort, 4)
#undef VUFAKE_STATE_STEP

int32_t vu3710API_SendSoftwareTriggerEdge(unsigned long handle, int32_t trigger, vuStatus* status) {
    return run("vu3710API_SendSoftwareTriggerEdge", handle, "", 0, std::to_string(trigger), status,
               [](Session&) { return 0; });
}

// Changes nothing in the session; a test sees the call through the log, with "true" or "false" as
// its value.
int32_t vu3710API_WriteCableSenseSignalEnable(unsigned long handle, bool enable,
                                              vuStatus* status) {
    return run("vu3710API_WriteCableSenseSignalEnable", handle, "", 0, enable ? "true" : "false",
               status, [](Session&) { return 0; });
}

int32_t vu3710API_ReleaseAllRoutes(unsigned long handle, vuStatus* status) {
    return run("vu3710API_ReleaseAllRoutes", handle, "", 0, "", status, [](Session&) { return 0; });
}

int32_t vu3710API_GetStartTimestampInformation(unsigned long handle, int32_t* out0, int32_t* out1,
                                               int32_t* out2, int32_t* out3, double* out4,
                                               vuStatus* status) {
    return run("vu3710API_GetStartTimestampInformation", handle, "", 0, "", status,
               [&](Session& session) {
                   int32_t* words[4] = {out0, out1, out2, out3};
                   // The five pointers are checked before the first write, so a refused call
                   // leaves the caller's outputs alone.
                   if (out4 == nullptr || std::count(words, words + 4, nullptr) != 0) {
                       return vufake::kNullArgument;
                   }
                   // The cast makes this return int32_t like the lambda's other returns, which its
                   // deduced return type requires, and makes the value negative, so callers see an
                   // error.
                   if (!session.hasTimestamp) return static_cast<int32_t>(0xBFFA4001u);
                   for (int i = 0; i < 4; ++i) *words[i] = session.timestampWords[i];
                   *out4 = session.deviceTime;
                   return 0;
               });
}

// Entry i (record-major: each record's marked channels in ascending order)
// gets the ramp i * 1000 + k in the fetch's sample size and a record whose
// absolute start is i, relative start the record number and sample count the
// requested samples.
int32_t vu3710API_Fetch(unsigned long handle, void* const* buffers,
                        vu3710API_WaveformInfo* const* infos, double timeout, vuStatus* status) {
    // The timeout is logged and otherwise unused; std::to_string writes six decimals, so 5.0
    // appears as "timeout 5.000000".
    return run("vu3710API_Fetch", handle, "", 0, "timeout " + std::to_string(timeout), status,
               [&](Session& session) {
                   if (buffers == nullptr || infos == nullptr) return vufake::kNullArgument;
                   // Without a stored sample count this is 0: no samples are written, yet the
                   // infos are still filled, with a sample count of 0.
                   const int64_t samples =
                       vufake::storedInt(session, VUSCOPE_ATTR_FETCH_NUMBER_OF_SAMPLES, 0);
                   const int32_t bytes = static_cast<int32_t>(
                       vufake::storedInt(session, VUSCOPE_ATTR_FETCH_DATA_TYPE, 8));
                   const int64_t channels =
                       static_cast<int64_t>(vufake::markedChannels(session).size());
                   // A stored count overrides the computed one. Both arrays must hold at least
                   // this many entries, since the loop reads that many from each.
                   const int64_t count = vufake::storedInt(
                       session, VUSCOPE_ATTR_ACTUAL_FETCH_NUMBER_OF_SAMPLES,
                       vufake::waveformCount(session));
                   // With two marked channels and two records, entry 3 is the second channel of
                   // the second record: its sample 2 is 3 * 1000 + 2 = 3002 and its relative start
                   // is 3 / 2 = 1.
                   for (int64_t i = 0; i < count; ++i) {
                       auto* target = static_cast<uint8_t*>(buffers[i]);
                       // A null buffer skips the samples of its entry, but its info is still
                       // written; a null info is skipped in turn without affecting the samples.
                       for (int64_t k = 0; target != nullptr && k < samples; ++k) {
                           vufake::writeSample(target + k * bytes, bytes, i * 1000 + k);
                       }
                       if (infos[i] == nullptr) continue;
                       vu3710API_WaveformInfo info{};
                       info.absoluteStartTime = static_cast<double>(i);
                       // Counts records from 0 within this fetch. channels can be 0 while count is
                       // not, when a count was stored and no channel is marked, so the division is
                       // guarded.
                       info.relativeStartTime =
                           static_cast<double>(channels > 0 ? i / channels : 0);
                       info.sampleInterval = 1e-9;
                       info.sampleCount = static_cast<int32_t>(samples);
                       info.gain = 1.0;
                       *infos[i] = info;
                   }
                   return 0;
               });
}

}  // extern "C"
