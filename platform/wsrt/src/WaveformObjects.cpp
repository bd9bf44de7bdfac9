// Waveform and waveform-array objects of the runtime stand-in: real sample
// storage behind the environment's table of virtual operations, with a call
// log and scripted results per entry.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "wsrt_standin.h"

namespace {

// Backs a WsObject with a heap object holding sample storage, timing, child waveforms, a call log
// and pending scripted statuses. The working entries of kTable first go through enter, which logs
// the call and may end it with a scripted error; otherwise the operation checks its arguments and
// acts on the object. The WsStandIn_ functions reach the same state directly and log nothing. No
// lock guards this state. An array owns its elements and frees them when it is deleted or refilled
// by resizeArray.
struct StandInObject {
    WsObject base;  // first: the object's address is the caller's WsObject*
    bool isArray = false;
    int32_t typeCode = WS_TYPE_REAL;
    int32_t sampleCount = 0;
    // Owned block from calloc, replaced by resizeSamples; null whenever the sample count is zero.
    uint8_t* samples = nullptr;
    uint64_t t0Fraction = 0;
    int64_t t0Seconds = 0;
    double dt = 0.0;
    std::vector<StandInObject*> elements;
    std::vector<WsStandInCall> log;
    // At most one pending status per table entry, keyed by entry number.
    std::map<int, int32_t> scripted;
};

// The cast checks nothing, so callers must pass a non-null object created by this runtime.
StandInObject* self(WsObject* object) {
    return reinterpret_cast<StandInObject*>(object);
}
const StandInObject* self(const WsObject* object) {
    return reinterpret_cast<const StandInObject*>(object);
}

size_t sampleSize(int32_t typeCode) {
    return typeCode == WS_TYPE_COMPLEX ? 16 : 8;
}

// Logs the call and answers a scripted status when one waits: *done tells
// the caller to stop (a scripted error).
int32_t enter(StandInObject* object, int entry, int32_t a0, int32_t a1, int32_t a2, bool* done) {
    // Logging comes before the script lookup and the argument checks, so failed and rejected calls
    // are counted too.
    object->log.push_back(WsStandInCall{entry, {a0, a1, a2}});
    *done = false;
    const auto found = object->scripted.find(entry);
    if (found == object->scripted.end()) return 0;
    const int32_t status = found->second;
    // Erasing makes the status one-shot; it is copied first because the erase invalidates the
    // iterator.
    object->scripted.erase(found);
    *done = status < 0;
    // A positive status leaves *done false: the caller does its work and then returns this
    // warning, unless an error of its own replaces it.
    return status;
}

// New storage on every resize (contents kept up to the smaller count).
bool resizeSamples(StandInObject* object, int32_t count) {
    // Callers reject negative counts first, since the cast would turn one into a huge size. For
    // example, 100 complex samples take 1600 bytes.
    const size_t bytes = static_cast<size_t>(count) * sampleSize(object->typeCode);
    uint8_t* moved = nullptr;
    if (bytes > 0) {
        moved = static_cast<uint8_t*>(std::calloc(bytes, 1));
        // The old block is still in place here, so a failed allocation leaves samples and count
        // unchanged.
        if (moved == nullptr) return false;
        // Growing 3 real samples to 5 copies 24 bytes and leaves the last 16 zero; shrinking 5 to
        // 2 copies 16.
        const size_t kept = static_cast<size_t>(count < object->sampleCount ? count : object->sampleCount) *
                            sampleSize(object->typeCode);
        if (kept > 0) std::memcpy(moved, object->samples, kept);
    }
    std::free(object->samples);
    object->samples = moved;
    object->sampleCount = count;
    return true;
}

int32_t unusedEntry(WsObject*) {
    return WS_STANDIN_ARGUMENT_ERROR;
}

int32_t release(WsObject* object) {
    bool done = false;
    // The done flag is ignored because there is no further work: the element stays owned by its
    // array.
    return enter(self(object), WS_ENTRY_RELEASE, 0, 0, 0, &done);
}

int32_t resize(WsObject* object, int32_t count) {
    bool done = false;
    const int32_t scripted = enter(self(object), WS_ENTRY_RESIZE, count, 0, 0, &done);
    if (done) return scripted;
    if (self(object)->isArray || count < 0) return WS_STANDIN_ARGUMENT_ERROR;
    if (!resizeSamples(self(object), count)) return WS_STANDIN_MEMORY_FULL;
    return scripted;
}

int32_t getElement(WsObject* object, int32_t index, WsObject** element) {
    bool done = false;
    const int32_t scripted = enter(self(object), WS_ENTRY_GET_ELEMENT, index, 0, 0, &done);
    if (done) return scripted;
    StandInObject* array = self(object);
    if (element == nullptr || index < 0 || static_cast<size_t>(index) >= array->elements.size()) {
        return WS_STANDIN_ARGUMENT_ERROR;
    }
    *element = &array->elements[static_cast<size_t>(index)]->base;
    // The element is only lent: its address holds until the array is refilled or deleted.
    return scripted;
}

void deleteObject(StandInObject* object);

int32_t resizeArray(WsObject* object, int32_t typeCode, int32_t count, int32_t samples) {
    bool done = false;
    const int32_t scripted = enter(self(object), WS_ENTRY_RESIZE_ARRAY, typeCode, count, samples, &done);
    if (done) return scripted;
    StandInObject* array = self(object);
    if (!array->isArray || count < 0 || samples < 0 ||
        (typeCode != WS_TYPE_REAL && typeCode != WS_TYPE_COMPLEX)) {
        return WS_STANDIN_ARGUMENT_ERROR;
    }
    // Unlike resize, this keeps no old samples, and element pointers handed out earlier become
    // invalid. It runs after the checks, so a rejected call leaves the array as it was.
    for (StandInObject* element : array->elements) deleteObject(element);
    array->elements.clear();
    array->typeCode = typeCode;
    // New elements start with an empty log and no scripted statuses, so scripting an element has
    // to follow this call.
    for (int32_t i = 0; i < count; ++i) {
        auto* element = reinterpret_cast<StandInObject*>(WsStandIn_NewWaveform(typeCode));
        if (element == nullptr || !resizeSamples(element, samples)) {
            // This element is not in the array yet, so nothing else would free it. Those already
            // added stay: a failure at i = 2 leaves two elements.
            if (element != nullptr) deleteObject(element);
            return WS_STANDIN_MEMORY_FULL;
        }
        array->elements.push_back(element);
    }
    return scripted;
}

int32_t describe(WsObject* object, int32_t kind, WsWaveformHeader* header) {
    bool done = false;
    const int32_t scripted = enter(self(object), WS_ENTRY_DESCRIBE, kind, 0, 0, &done);
    if (done) return scripted;
    if (kind != 2 || header == nullptr || self(object)->isArray) return WS_STANDIN_ARGUMENT_ERROR;
    // Only the storage address is written; the timing fields keep the caller's values. The address
    // is null without samples and goes stale at the next resize.
    header->samples = self(object)->samples;
    return scripted;
}

int32_t setTiming(WsObject* object, const WsWaveformHeader* header) {
    bool done = false;
    const int32_t scripted = enter(self(object), WS_ENTRY_SET_TIMING, 0, 0, 0, &done);
    if (done) return scripted;
    if (header == nullptr || self(object)->isArray) return WS_STANDIN_ARGUMENT_ERROR;
    self(object)->t0Fraction = header->t0Fraction;
    self(object)->t0Seconds = header->t0Seconds;
    self(object)->dt = header->dt;
    return scripted;
}

// Position decides the entry number: seven entries, then eleven fillers, put describe at 19 and
// setTiming at 20.
const WsObjectTable kTable = {
    unusedEntry, unusedEntry, release, resize, getElement, unusedEntry, resizeArray,
    {unusedEntry, unusedEntry, unusedEntry, unusedEntry, unusedEntry, unusedEntry, unusedEntry,
     unusedEntry, unusedEntry, unusedEntry, unusedEntry},
    describe, setTiming};

void deleteObject(StandInObject* object) {
    for (StandInObject* element : object->elements) deleteObject(element);
    std::free(object->samples);
    delete object;
}

}  // namespace

extern "C" {

WsObject* WsStandIn_NewWaveform(int32_t typeCode) {
    auto* object = new (std::nothrow) StandInObject{};
    if (object == nullptr) return nullptr;
    object->base.table = &kTable;
    // A code other than complex becomes real, matching the 8-byte default of sampleSize.
    object->typeCode = typeCode == WS_TYPE_COMPLEX ? WS_TYPE_COMPLEX : WS_TYPE_REAL;
    return &object->base;
}

WsObject* WsStandIn_NewWaveformArray(void) {
    WsObject* object = WsStandIn_NewWaveform(WS_TYPE_REAL);
    if (object != nullptr) self(object)->isArray = true;
    return object;
}

void WsStandIn_DeleteObject(WsObject* object) {
    if (object != nullptr) deleteObject(self(object));
}

void WsStandIn_ScriptStatus(WsObject* object, int entry, int32_t status) {
    // A second script for the same entry replaces the one still waiting.
    self(object)->scripted[entry] = status;
}

int WsStandIn_CallLogSize(const WsObject* object) {
    return static_cast<int>(self(object)->log.size());
}

int WsStandIn_CallLogEntry(const WsObject* object, int index, WsStandInCall* call) {
    const auto& log = self(object)->log;
    if (index < 0 || static_cast<size_t>(index) >= log.size() || call == nullptr) return 0;
    *call = log[static_cast<size_t>(index)];
    return 1;
}

int WsStandIn_CallCount(const WsObject* object, int entry) {
    int count = 0;
    for (const WsStandInCall& call : self(object)->log) count += call.entry == entry ? 1 : 0;
    return count;
}

int32_t WsStandIn_TypeCode(const WsObject* waveform) {
    return self(waveform)->typeCode;
}

int32_t WsStandIn_SampleCount(const WsObject* waveform) {
    return self(waveform)->sampleCount;
}

void* WsStandIn_Samples(const WsObject* waveform) {
    return self(waveform)->samples;
}

void WsStandIn_Timing(const WsObject* waveform, uint64_t* t0Fraction, int64_t* t0Seconds,
                      double* dt) {
    if (t0Fraction != nullptr) *t0Fraction = self(waveform)->t0Fraction;
    if (t0Seconds != nullptr) *t0Seconds = self(waveform)->t0Seconds;
    if (dt != nullptr) *dt = self(waveform)->dt;
}

int32_t WsStandIn_ElementCount(const WsObject* array) {
    return static_cast<int32_t>(self(array)->elements.size());
}

WsObject* WsStandIn_Element(const WsObject* array, int32_t index) {
    const auto& elements = self(array)->elements;
    if (index < 0 || static_cast<size_t>(index) >= elements.size()) return nullptr;
    return &elements[static_cast<size_t>(index)]->base;
}

}  // extern "C"
