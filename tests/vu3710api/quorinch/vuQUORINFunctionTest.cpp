/*
 * Checks the function tables that take an untyped context pointer and forward to a C++ interface,
 * and the adaptor that turns such a table back into an interface. Recorder stands at the far end
 * of both paths and writes down what reached it, so the tests compare log text as well as return
 * values. The table-driven test runs the rows of entryCases through clean, warned, failed,
 * missing-status and null-context calls. The group tests go through kGroupHookFunctions into
 * RecordingGroupHook, which calls back through adaptors to two Recorders. Error reports are
 * compared down to source name and line.
 */
#include "quorinch/vuQUORINFunction.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "quorinch/LockstepAdjustment.h"
#include "quorinch/LockstepController.h"
#include "quorinch/LockstepDriverClient.h"
#include "quorinch/LockstepHooks.h"
#include "quorinch/LockstepTimestampAdjuster.h"
#include "quorinch/QUORINFunctionsToLockstepAttributeControllerAdaptor.h"
#include "support/PlatformTesting.h"
#include "testing/RaisedStatus.h"

namespace quorin_function_test {

namespace {

using namespace quorinch;
using vutest::OwnedStatus;

// Implements every interface the tables reach and logs each call.
class Recorder : public LockstepAttributeController,
                 public LockstepController,
                 public LockstepDriverClient,
                 public LockstepAdjustment,
                 public LockstepTimestampAdjuster,
                 public LockstepSessionHook {
  public:
    // Calls in arrival order. The tests mostly compare the whole vector, so an extra, missing or
    // reordered call fails them just as a wrong argument does.
    std::vector<std::string> calls;

    // A positive code adds " warned" to the entry, which shows that the caller's status itself
    // reached the implementation. With code 9, hasAttribute(0,5) is logged as "hasAttribute(0,5)
    // warned"; codes of zero or below and a null status add nothing.
    void note(const std::string& call, vuerr::Status* status) {
        calls.push_back(call + (status != nullptr && status->code > 0 ? " warned" : ""));
    }
    // Building a std::string from a null pointer is undefined, so a null channel is logged as
    // visible text instead.
    static std::string ch(const char* channel) { return channel ? channel : "<null>"; }

    // Writes true whatever the arguments are. The matching row expects "1" after a forwarded call
    // and "0" otherwise, so the result alone tells the two apart.
    void hasAttribute(const char* c, int32_t id, bool* exists, vuerr::Status* s) override {
        note("hasAttribute(" + ch(c) + "," + std::to_string(id) + ")", s);
        *exists = true;
    }
    void setAttributeBool(const char* c, int32_t id, bool v, vuerr::Status* s) override {
        note("setAttributeBool(" + ch(c) + "," + std::to_string(id) + "," + std::to_string(v) + ")",
             s);
    }
    // std::to_string prints a double with six decimals, so 0.5 appears in the log as 0.500000.
    // Expected strings in the rows must use that form.
    void setAttributeDouble(const char* c, int32_t id, double v, vuerr::Status* s) override {
        note("setAttributeDouble(" + ch(c) + "," + std::to_string(id) + "," + std::to_string(v) +
                 ")",
             s);
    }
    void setAttributeInt32(const char* c, int32_t id, int32_t v, vuerr::Status* s) override {
        note(
            "setAttributeInt32(" + ch(c) + "," + std::to_string(id) + "," + std::to_string(v) + ")",
            s);
    }
    // The row sends 4000000000, which is above the int32_t maximum. A conversion to a signed
    // 32-bit value on the way would be logged as -294967296.
    void setAttributeUInt32(const char* c, int32_t id, uint32_t v, vuerr::Status* s) override {
        note("setAttributeUInt32(" + ch(c) + "," + std::to_string(id) + "," + std::to_string(v) +
                 ")",
             s);
    }
    void setAttributeUInt64(const char* c, int32_t id, uint64_t v, vuerr::Status* s) override {
        note("setAttributeUInt64(" + ch(c) + "," + std::to_string(id) + "," + std::to_string(v) +
                 ")",
             s);
    }
    // The value is appended as a C string, so callers must pass a non-null, terminated string.
    void setAttributeString(const char* c, int32_t id, const char* v, vuerr::Status* s) override {
        note("setAttributeString(" + ch(c) + "," + std::to_string(id) + "," + v + ")", s);
    }
    // Logs just the first item and the count, and reads items[0] without looking at n. Callers
    // therefore need at least one item: {"x", "y"} with n = 2 becomes "x,2".
    void setAttributeStringList(const char* c, int32_t id, const char* const* items, size_t n,
                                vuerr::Status* s) override {
        note("setAttributeStringList(" + ch(c) + "," + std::to_string(id) + "," + items[0] + "," +
                 std::to_string(n) + ")",
             s);
    }
    void getAttributeBool(const char* c, int32_t id, bool* v, vuerr::Status* s) override {
        note("getAttributeBool(" + ch(c) + "," + std::to_string(id) + ")", s);
        *v = true;
    }
    void getAttributeDouble(const char* c, int32_t id, double* v, vuerr::Status* s) override {
        note("getAttributeDouble(" + ch(c) + "," + std::to_string(id) + ")", s);
        *v = 1.5;
    }
    // A negative result shows that the sign survives the trip through the table; it must also
    // differ from the 0 that a skipped call returns.
    void getAttributeInt32(const char* c, int32_t id, int32_t* v, vuerr::Status* s) override {
        note("getAttributeInt32(" + ch(c) + "," + std::to_string(id) + ")", s);
        *v = -3;
    }
    void getAttributeUInt32(const char* c, int32_t id, uint32_t* v, vuerr::Status* s) override {
        note("getAttributeUInt32(" + ch(c) + "," + std::to_string(id) + ")", s);
        *v = 7;
    }
    // 1 << 40 is 1099511627776 and does not fit in 32 bits, so a narrowed return value would show
    // up as 0.
    void getAttributeUInt64(const char* c, int32_t id, uint64_t* v, vuerr::Status* s) override {
        note("getAttributeUInt64(" + ch(c) + "," + std::to_string(id) + ")", s);
        *v = 1ull << 40;
    }
    // Calls the callback synchronously with four characters and the same status. Tests must pass a
    // real function here, even when they do not care about the text.
    void getAttributeString(const char* c, int32_t id, void* context, TextCallback callback,
                            vuerr::Status* s) override {
        note("getAttributeString(" + ch(c) + "," + std::to_string(id) + ")", s);
        callback(context, "text", 4, s);
    }
    // The callback and its context are unnamed because they are not used. That is why the tests
    // can pass null for both.
    void getAttributeStringList(const char* c, int32_t id, void*, ListCallback,
                                vuerr::Status* s) override {
        note("getAttributeStringList(" + ch(c) + "," + std::to_string(id) + ")", s);
    }
    void initiate(vuerr::Status* s) override { note("initiate", s); }
    void commit(vuerr::Status* s) override { note("commit", s); }
    bool isDone(vuerr::Status* s) override {
        note("isDone", s);
        return true;
    }
    void startTdcMeasurement(uint32_t w, vuerr::Status* s) override {
        note("startTdcMeasurement(" + std::to_string(w) + ")", s);
    }
    void disableTdc(uint32_t w, vuerr::Status* s) override {
        note("disableTdc(" + std::to_string(w) + ")", s);
    }
    void sendSyncPulse(uint32_t w, vuerr::Status* s) override {
        note("sendSyncPulse(" + std::to_string(w) + ")", s);
    }
    void reservedRequest(uint32_t w, vuerr::Status* s) override {
        note("reservedRequest(" + std::to_string(w) + ")", s);
    }
    // The last parameter is left out of the log because the table entry takes just three words
    // before its status; the test has no value of its own to compare it with.
    double readTdcMeasurement(uint64_t a, uint64_t b, uint64_t c, vuerr::Status* s,
                              uint64_t) override {
        note("readTdcMeasurement(" + std::to_string(a) + "," + std::to_string(b) + "," +
                 std::to_string(c) + ")",
             s);
        // Exact in binary and different from the default 0.0, so the row can compare the text
        // "2.500000".
        return 2.5;
    }
    void adjustLockstepCoarse(uint32_t w, int32_t amount, vuerr::Status* s) override {
        note("adjustLockstepCoarse(" + std::to_string(w) + "," + std::to_string(amount) + ")", s);
    }
    // The interface takes the status first while the table entry takes it last. Logging both
    // doubles in order exposes arguments that get swapped during that reordering.
    void reservedAdjustment(vuerr::Status* s, double a, double b) override {
        note("reservedAdjustment(" + std::to_string(a) + "," + std::to_string(b) + ")", s);
    }
    void adjustSampleClockTimebase(vuerr::Status* s, double v, double u) override {
        note("adjustSampleClockTimebase(" + std::to_string(v) + "," + std::to_string(u) + ")", s);
    }
    void adjustSampleClockTimebaseCoarse(vuerr::Status* s, double v) override {
        note("adjustSampleClockTimebaseCoarse(" + std::to_string(v) + ")", s);
    }
    // Fills both outputs as well as returning true. The rows check the returned flag and the
    // logged record number, not the two written values.
    bool getTimestampAdjustment(uint32_t record, uint64_t* n, uint64_t* d,
                                vuerr::Status* s) override {
        note("getTimestampAdjustment(" + std::to_string(record) + ")", s);
        *n = 1;
        *d = 2;
        return true;
    }
    void invoke(vuerr::Status* s) override { note("invoke", s); }
};

// Gives getAttributeString something callable, since Recorder invokes the callback without testing
// it for null.
void ignoreText(void*, const char*, size_t, vuStatus*) {}

// One callback entry: how to call it on a context, what it forwards, the
// line of its null-context report, and its result when called and when not.
struct EntryCase {
    const char* name;
    // Picks the interface pointer that the entry under test expects. The pointer leads into the
    // given Recorder, so it is valid just as long as that object lives.
    std::function<void*(Recorder&)> context;
    // Wraps entries with different signatures in one shape: it supplies fixed arguments and
    // returns the result as text, or an empty string for an entry that returns nothing.
    std::function<std::string(void*, vuStatus*)> call;
    std::string forwarded;
    // In the rows this is 41 where the interface method returns void, which includes the getters
    // that write through a pointer, and 64 where the method itself returns a value, as isDone
    // does.
    int64_t nullContextLine;
    std::string result;
    // Expected when the entry must not forward: failed status, null status or null context.
    // Value-returning entries give zero or false here.
    std::string defaultResult;
};

// Makes bool, integer and double results comparable as strings: true becomes "1" and 1.5 becomes
// "1.500000".
template <typename T>
std::string text(T value) {
    return std::to_string(value);
}

// Builds one row for each forwarding entry apart from the group hook, which has its own fixture.
// The fields follow EntryCase's order. The lambdas refer to namespace-level tables and to static
// data, so they stay usable after this function has returned.
std::vector<EntryCase> entryCases() {
    const auto& a = kAttributeControllerFunctions;
    const auto& k = kControllerFunctions;
    const auto& d = kDriverClientFunctions;
    const auto& j = kAdjustmentFunctions;
    // Recorder has six interface bases, which lie at different addresses within the object.
    // Casting to the interface before void* keeps the right address; going straight from Recorder*
    // to void* would hand over the address of the whole object, wrong for all but the base placed
    // there.
    auto attributes = [](Recorder& r) {
        return static_cast<void*>(static_cast<LockstepAttributeController*>(&r));
    };
    auto controller = [](Recorder& r) {
        return static_cast<void*>(static_cast<LockstepController*>(&r));
    };
    auto driver = [](Recorder& r) {
        return static_cast<void*>(static_cast<LockstepDriverClient*>(&r));
    };
    auto adjustment = [](Recorder& r) {
        return static_cast<void*>(static_cast<LockstepAdjustment*>(&r));
    };
    auto adjuster = [](Recorder& r) {
        return static_cast<void*>(static_cast<LockstepTimestampAdjuster*>(&r));
    };
    auto hook = [](Recorder& r) {
        return static_cast<void*>(static_cast<LockstepSessionHook*>(&r));
    };
    // Static, so the lambdas can use it without capturing it and it still exists when the rows
    // run.
    static const char* const items[] = {"x", "y"};
    // Destinations for the timestamp row. They too must outlive this function, because the call
    // happens later in the test body.
    static uint64_t numerator = 0;
    static uint64_t denominator = 0;
    return {
        {"hasAttribute", attributes,
         [&a](void* c, vuStatus* s) { return text(a.hasAttribute(c, "0", 5, s)); },
         "hasAttribute(0,5)", 41, "1", "0"},
        {"setAttributeBool", attributes,
         [&a](void* c, vuStatus* s) {
             // A void entry yields an empty string whether or not it forwarded, so for such rows
             // the log is what proves the call or its absence.
             a.setAttributeBool(c, "", 1, true, s);
             return std::string();
         },
         "setAttributeBool(,1,1)", 41, "", ""},
        {"setAttributeDouble", attributes,
         [&a](void* c, vuStatus* s) {
             a.setAttributeDouble(c, "", 2, 0.5, s);
             return std::string();
         },
         "setAttributeDouble(,2,0.500000)", 41, "", ""},
        {"setAttributeInt32", attributes,
         [&a](void* c, vuStatus* s) {
             // A negative value, logged as -4, checks that the signed argument keeps its sign.
             a.setAttributeInt32(c, "", 3, -4, s);
             return std::string();
         },
         "setAttributeInt32(,3,-4)", 41, "", ""},
        {"setAttributeUInt32", attributes,
         [&a](void* c, vuStatus* s) {
             a.setAttributeUInt32(c, "", 4, 4000000000u, s);
             return std::string();
         },
         "setAttributeUInt32(,4,4000000000)", 41, "", ""},
        {"setAttributeUInt64", attributes,
         [&a](void* c, vuStatus* s) {
             // 1 << 50 is 1125899906842624, well past 32 bits, so truncation to a smaller type
             // would change the logged number.
             a.setAttributeUInt64(c, "", 5, 1ull << 50, s);
             return std::string();
         },
         "setAttributeUInt64(,5,1125899906842624)", 41, "", ""},
        {"setAttributeString", attributes,
         [&a](void* c, vuStatus* s) {
             a.setAttributeString(c, "", 6, "PFI0", s);
             return std::string();
         },
         "setAttributeString(,6,PFI0)", 41, "", ""},
        {"setAttributeStringList", attributes,
         [&a](void* c, vuStatus* s) {
             // Two items with count 2 are passed; Recorder logs the first item and the count,
             // giving "x,2".
             a.setAttributeStringList(c, "", 7, items, 2, s);
             return std::string();
         },
         "setAttributeStringList(,7,x,2)", 41, "", ""},
        {"getAttributeBool", attributes,
         [&a](void* c, vuStatus* s) { return text(a.getAttributeBool(c, "", 8, s)); },
         "getAttributeBool(,8)", 41, "1", "0"},
        {"getAttributeDouble", attributes,
         [&a](void* c, vuStatus* s) { return text(a.getAttributeDouble(c, "", 9, s)); },
         "getAttributeDouble(,9)", 41, "1.500000", "0.000000"},
        {"getAttributeInt32", attributes,
         [&a](void* c, vuStatus* s) { return text(a.getAttributeInt32(c, "", 10, s)); },
         "getAttributeInt32(,10)", 41, "-3", "0"},
        {"getAttributeUInt32", attributes,
         [&a](void* c, vuStatus* s) { return text(a.getAttributeUInt32(c, "", 11, s)); },
         "getAttributeUInt32(,11)", 41, "7", "0"},
        {"getAttributeUInt64", attributes,
         [&a](void* c, vuStatus* s) { return text(a.getAttributeUInt64(c, "", 12, s)); },
         "getAttributeUInt64(,12)", 41, "1099511627776", "0"},
        {"getAttributeString", attributes,
         [&a](void* c, vuStatus* s) {
             a.getAttributeString(c, "", 13, nullptr, &ignoreText, s);
             return std::string();
         },
         "getAttributeString(,13)", 41, "", ""},
        {"getAttributeStringList", attributes,
         [&a](void* c, vuStatus* s) {
             // Null is fine for the callback because Recorder's list getter never calls it.
             a.getAttributeStringList(c, "", 14, nullptr, nullptr, s);
             return std::string();
         },
         "getAttributeStringList(,14)", 41, "", ""},
        {"initiate", controller,
         [&k](void* c, vuStatus* s) {
             k.initiate(c, s);
             return std::string();
         },
         "initiate", 41, "", ""},
        {"commit", controller,
         [&k](void* c, vuStatus* s) {
             k.commit(c, s);
             return std::string();
         },
         "commit", 41, "", ""},
        {"isDone", controller, [&k](void* c, vuStatus* s) { return text(k.isDone(c, s)); },
         "isDone", 64, "1", "0"},
        {"startTdcMeasurement", driver,
         [&d](void* c, vuStatus* s) {
             d.startTdcMeasurement(c, 1, s);
             return std::string();
         },
         "startTdcMeasurement(1)", 41, "", ""},
        {"disableTdc", driver,
         [&d](void* c, vuStatus* s) {
             d.disableTdc(c, 2, s);
             return std::string();
         },
         "disableTdc(2)", 41, "", ""},
        {"sendSyncPulse", driver,
         [&d](void* c, vuStatus* s) {
             d.sendSyncPulse(c, 3, s);
             return std::string();
         },
         "sendSyncPulse(3)", 41, "", ""},
        {"reservedRequest", driver,
         [&d](void* c, vuStatus* s) {
             d.reservedRequest(c, 4, s);
             return std::string();
         },
         "reservedRequest(4)", 41, "", ""},
        {"readTdcMeasurement", driver,
         [&d](void* c, vuStatus* s) { return text(d.readTdcMeasurement(c, 5, 6, 7, s)); },
         "readTdcMeasurement(5,6,7)", 64, "2.500000", "0.000000"},
        {"adjustLockstepCoarse", adjustment,
         [&j](void* c, vuStatus* s) {
             // The unsigned word and the signed amount have different values, so swapping them
             // would change the logged "9,-2".
             j.adjustLockstepCoarse(c, 9, -2, s);
             return std::string();
         },
         "adjustLockstepCoarse(9,-2)", 41, "", ""},
        {"reservedAdjustment", adjustment,
         [&j](void* c, vuStatus* s) {
             // Status is the last argument here and the first one in the interface; 1.0 and 2.0
             // differ so that their order can be seen in the log.
             j.reservedAdjustment(c, 1.0, 2.0, s);
             return std::string();
         },
         "reservedAdjustment(1.000000,2.000000)", 41, "", ""},
        {"adjustSampleClockTimebase", adjustment,
         [&j](void* c, vuStatus* s) {
             j.adjustSampleClockTimebase(c, 3.0, 4.0, s);
             return std::string();
         },
         "adjustSampleClockTimebase(3.000000,4.000000)", 41, "", ""},
        {"adjustSampleClockTimebaseCoarse", adjustment,
         [&j](void* c, vuStatus* s) {
             j.adjustSampleClockTimebaseCoarse(c, 5.0, s);
             return std::string();
         },
         "adjustSampleClockTimebaseCoarse(5.000000)", 41, "", ""},
        {"getTimestampAdjustment", adjuster,
         [](void* c, vuStatus* s) {
             return text(kTimestampAdjusterFunctions.getTimestampAdjustment(c, 3, &numerator,
                                                                            &denominator, s));
         },
         "getTimestampAdjustment(3)", 64, "1", "0"},
        {"sessionHook", hook,
         [](void* c, vuStatus* s) {
             kSessionHookFunctions.invoke(c, s);
             return std::string();
         },
         "invoke", 41, "", ""},
    };
}

// Pins the binary layout, since callers reach entries by position. The literal sizes assume 8-byte
// pointers. The session record is five slots of 16 bytes, 5 * 16 = 80, and the extra record three,
// 3 * 16 = 48; inserting or reordering a member moves the offsets.
TEST(vuQUORINFunctionTest, RecordsHoldTheirEntriesInOrder) {
    EXPECT_EQ(sizeof(LockstepSessionFunctions), 80u);
    EXPECT_EQ(sizeof(LockstepSessionExtraFunctions), 48u);
    EXPECT_EQ(offsetof(LockstepSessionFunctions, attributeController), 0u);
    EXPECT_EQ(offsetof(LockstepSessionFunctions, controller), 16u);
    EXPECT_EQ(offsetof(LockstepSessionFunctions, driverClient), 32u);
    EXPECT_EQ(offsetof(LockstepSessionFunctions, clientLock), 48u);
    EXPECT_EQ(offsetof(LockstepSessionFunctions, adjustment), 64u);
    EXPECT_EQ(offsetof(LockstepSessionExtraFunctions, sessionHook), 0u);
    EXPECT_EQ(offsetof(LockstepSessionExtraFunctions, timestampAdjuster), 16u);
    EXPECT_EQ(offsetof(LockstepSessionExtraFunctions, groupHook), 32u);
    // Fifteen pointers: hasAttribute, seven setters and seven getters.
    EXPECT_EQ(sizeof(LockstepAttributeControllerFunctions), 15 * sizeof(void*));
    EXPECT_EQ(sizeof(LockstepControllerFunctions), 3 * sizeof(void*));
    EXPECT_EQ(sizeof(LockstepDriverClientFunctions), 5 * sizeof(void*));
    EXPECT_EQ(sizeof(LockstepAdjustmentFunctions), 4 * sizeof(void*));
    // Index 8 follows from hasAttribute at 0 and the seven setters at 1 to 7, which places the
    // first getter directly after them.
    EXPECT_EQ(offsetof(LockstepAttributeControllerFunctions, getAttributeBool), 8 * sizeof(void*));
}

// Takes each row through the same sequence and checks result, status and log after it. A new table
// entry needs a row in entryCases to be covered here.
TEST(vuQUORINFunctionTest, EveryEntryForwardsChecksItsStatusAndItsContext) {
    for (const EntryCase& c : entryCases()) {
        SCOPED_TRACE(c.name);
        // A fresh log for each row; the context obtained next points into this object and must not
        // be kept beyond the iteration.
        Recorder recorder;
        void* context = c.context(recorder);

        OwnedStatus clean;
        EXPECT_EQ(c.call(context, &clean), c.result);
        EXPECT_EQ(clean.code, 0);

        OwnedStatus warned;
        // A positive code is a warning, not a failure: the entry still forwards, returns the real
        // result and leaves the 9 in place.
        warned.code = 9;
        EXPECT_EQ(c.call(context, &warned), c.result);
        EXPECT_EQ(warned.code, 9);
        EXPECT_EQ(recorder.calls, (std::vector<std::string>{c.forwarded, c.forwarded + " warned"}));

        // Drops the two earlier log lines so that the emptiness check below speaks for the failed
        // and null status calls alone.
        recorder.calls.clear();
        OwnedStatus failed;
        // A negative code means an earlier step failed. The entry then returns its default without
        // calling, and neither replaces the code nor attaches JSON to the status.
        failed.code = -5;
        EXPECT_EQ(c.call(context, &failed), c.defaultResult);
        EXPECT_EQ(c.call(context, nullptr), c.defaultResult);
        EXPECT_EQ(failed.code, -5);
        EXPECT_EQ(failed.json, nullptr);
        EXPECT_TRUE(recorder.calls.empty());

        OwnedStatus nullContext;
        // The status is good this time, so the null context is what stops the call. It must be
        // reported as -52005 with the default result instead of being dereferenced.
        EXPECT_EQ(c.call(nullptr, &nullContext), c.defaultResult);
        const auto read =
            vutest::parseRaisedStatus(nullContext.code, nullContext.json,
                                      [](const rapidjson::Value&) { return std::string(); });
        EXPECT_EQ(read.code, -52005);
        EXPECT_EQ(read.file, "quorinch/vuQUORINFunction");
        // The reported line is compared exactly, so a change to the line the entry reports needs
        // the matching number changed in the rows.
        EXPECT_EQ(read.line, c.nullContextLine);
        EXPECT_EQ(read.component, "vu3710api");
    }
}

// A group hook that uses the adaptors it receives, within its call.
class RecordingGroupHook : public LockstepGroupHook {
  public:
    // Records what arrived, reads once through the primary adaptor, then reads and writes through
    // each of the others. Results go into values in that order. The adaptors are used here and not
    // stored, because they are lent for the length of this call.
    uint32_t invoke(LockstepAttributeController* primary, uint32_t count,
                    LockstepAttributeController* const* others, uint32_t a, uint32_t b, uint64_t c,
                    uint32_t d, uint64_t e, vuerr::Status* status) override {
        ++calls;
        seenCount = count;
        othersPresent = others != nullptr;
        // Widens the five words to 64 bits in parameter order; the fixture sends 1 to 5, so two
        // exchanged arguments would be visible.
        words = {a, b, c, d, e};
        int32_t value = 0;
        primary->getAttributeInt32("", 1, &value, status);
        values.push_back(value);
        // With count 0 the loop body is skipped and others is not read, so an empty group needs no
        // elements behind the pointer.
        for (uint32_t i = 0; i < count; ++i) {
            double reading = 0.0;
            others[i]->getAttributeDouble("", static_cast<int32_t>(i), &reading, status);
            others[i]->setAttributeString("", 2, "PFI1", status);
            // Stores the reading as an integer: 1.5 * 10 gives 15, and an unwritten 0.0 would give
            // 0.
            values.push_back(static_cast<int32_t>(reading * 10));
        }
        // A getter on a failed status leaves its out-parameter.
        vuerr::Status failed;
        failed.code = -1;
        int32_t untouched = 77;
        primary->getAttributeInt32("", 1, &untouched, &failed);
        values.push_back(untouched);
        // Non-zero on purpose of comparison: the entry returns 0 when it stops early, so 0xABC
        // proves that the hook's own result came back.
        return 0xABCu;
    }

    int calls = 0;
    // Starts at a value that no test passes, so seeing 0 after a call means the hook wrote it.
    uint32_t seenCount = 99;
    bool othersPresent = false;
    std::vector<uint64_t> words;
    std::vector<int32_t> values;
};

class GroupEntryTest : public ::testing::Test {
  protected:
    // Calls the group entry with a complete primary table and the fixed words 1 to 5. Tests vary
    // the group arrays, the count and the status; a case with a missing hook or primary table must
    // call the entry directly.
    uint32_t call(uint32_t count, void* const* contexts,
                  const LockstepAttributeControllerFunctions* const* tables, vuStatus* status) {
        return kGroupHookFunctions.invoke(&hook, primaryContext(), &kAttributeControllerFunctions,
                                          count, contexts, tables, 1, 2, 3, 4, 5, status);
    }
    // Converts to the interface before void*, for the same address reason as the context lambdas
    // in entryCases.
    void* primaryContext() { return static_cast<LockstepAttributeController*>(&primary); }
    void* otherContext() { return static_cast<LockstepAttributeController*>(&other); }

    RecordingGroupHook hook;
    // Two separate logs, so that calls made through the primary adaptor can be told from those
    // made through the group.
    Recorder primary;
    Recorder other;
};

TEST_F(GroupEntryTest, HookUsesAdaptorsOverTheTablesItWasHanded) {
    // Both contexts lead to the same Recorder. Its log therefore shows the loop order, index 0
    // before index 1.
    void* contexts[] = {otherContext(), otherContext()};
    const LockstepAttributeControllerFunctions* tables[] = {&kAttributeControllerFunctions,
                                                            &kAttributeControllerFunctions};
    OwnedStatus status;
    EXPECT_EQ(call(2, contexts, tables, &status), 0xABCu);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(hook.seenCount, 2u);
    EXPECT_EQ(hook.words, (std::vector<uint64_t>{1, 2, 3, 4, 5}));
    // Primary result -3, then 1.5 * 10 = 15 for each of the two others, then 77, which the getter
    // with a failed status left untouched.
    EXPECT_EQ(hook.values, (std::vector<int32_t>{-3, 15, 15, 77}));
    // One call, although the hook used the primary adaptor twice: the read with the failed status
    // did not get as far as the Recorder.
    EXPECT_EQ(primary.calls, (std::vector<std::string>{"getAttributeInt32(,1)"}));
    EXPECT_EQ(other.calls,
              (std::vector<std::string>{"getAttributeDouble(,0)", "setAttributeString(,2,PFI1)",
                                        "getAttributeDouble(,1)", "setAttributeString(,2,PFI1)"}));
}

TEST_F(GroupEntryTest, CountZeroWithoutArraysCallsTheHook) {
    OwnedStatus status;
    // Null arrays are accepted as long as the count says that nothing will be read from them.
    EXPECT_EQ(call(0, nullptr, nullptr, &status), 0xABCu);
    EXPECT_EQ(hook.seenCount, 0u);
    // Although the caller passed null arrays, the hook still receives a non-null pointer for the
    // group.
    EXPECT_TRUE(hook.othersPresent);
    EXPECT_EQ(status.code, 0);
}

TEST_F(GroupEntryTest, MissingOrIncompleteTablesStopBeforeTheHook) {
    LockstepAttributeControllerFunctions incomplete = kAttributeControllerFunctions;
    // One missing entry makes the whole table unusable, even though the hook would not call this
    // one. Checking up front avoids a null call halfway through the hook.
    incomplete.getAttributeUInt64 = nullptr;
    void* contexts[] = {otherContext(), otherContext()};
    // The bad table sits at index 1 behind a good one, so a check that stopped after the first
    // element would miss it.
    const LockstepAttributeControllerFunctions* nullSecond[] = {&kAttributeControllerFunctions,
                                                                nullptr};
    const LockstepAttributeControllerFunctions* holeSecond[] = {&kAttributeControllerFunctions,
                                                                &incomplete};
    const struct {
        const char* name;
        uint32_t count;
        void* const* contexts;
        const LockstepAttributeControllerFunctions* const* tables;
        int32_t code;
        // Where the report comes from: a bad table is reported from the adaptor's source, a null
        // array from the entry's own.
        const char* file;
        int64_t line;
    } cases[] = {
        {"null table at 1", 2, contexts, nullSecond, -52003,
         "quorinch/QUORINFunctionsToLockstepAttributeControllerAdaptor", 30},
        {"null entry in table 1", 2, contexts, holeSecond, -52003,
         "quorinch/QUORINFunctionsToLockstepAttributeControllerAdaptor", 30},
        {"null context array", 1, nullptr, nullSecond, -52003, "quorinch/vuQUORINFunction", 286},
        {"null table array", 1, contexts, nullptr, -52003, "quorinch/vuQUORINFunction", 286},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedStatus status;
        // The entry returns 0 here, not the hook's 0xABC.
        EXPECT_EQ(call(c.count, c.contexts, c.tables, &status), 0u);
        const auto read = vutest::parseRaisedStatus(
            status.code, status.json, [](const rapidjson::Value&) { return std::string(); });
        EXPECT_EQ(read.code, c.code);
        EXPECT_EQ(read.file, c.file);
        EXPECT_EQ(read.line, c.line);
    }
    OwnedStatus primaryMissing;
    // A null primary table is refused even when the group is empty, so count 0 does not bypass
    // that check.
    EXPECT_EQ(kGroupHookFunctions.invoke(&hook, primaryContext(), nullptr, 0, nullptr, nullptr, 0,
                                         0, 0, 0, 0, &primaryMissing),
              0u);
    EXPECT_EQ(primaryMissing.code, -52003);
    // Covers the loop above as well, because the same hook object was passed throughout: none of
    // the refused calls reached it.
    EXPECT_EQ(hook.calls, 0);
}

TEST_F(GroupEntryTest, FailedOrMissingStatusCallsNothing) {
    OwnedStatus failed;
    failed.code = -3;
    // The failed status and then the null status both return 0 without calling the hook, and the
    // existing -3 is kept.
    EXPECT_EQ(call(0, nullptr, nullptr, &failed), 0u);
    EXPECT_EQ(call(0, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(failed.code, -3);
    OwnedStatus noHook;
    EXPECT_EQ(kGroupHookFunctions.invoke(nullptr, primaryContext(), &kAttributeControllerFunctions,
                                         0, nullptr, nullptr, 0, 0, 0, 0, 0, &noHook),
              0u);
    // A null hook gives -52005, the code for a null context in the other tables, and not the
    // -52003 used for bad group input.
    EXPECT_EQ(noHook.code, -52005);
    EXPECT_EQ(hook.calls, 0);
}

TEST(QUORINFunctionsAdaptorTest, GettersWriteTheTableResult) {
    Recorder recorder;
    // The pair must match: the context is an attribute controller pointer because that is the type
    // this table forwards to.
    QUORINFunctionsToLockstepAttributeControllerAdaptor adaptor(
        static_cast<LockstepAttributeController*>(&recorder), &kAttributeControllerFunctions);
    OwnedStatus status;
    // The starting values differ from what Recorder writes, so a getter that left its output alone
    // would be noticed below.
    bool exists = false;
    bool flag = false;
    double number = 0.0;
    int32_t integer = 0;
    uint32_t count = 0;
    uint64_t wide = 0;
    adaptor.hasAttribute("", 1, &exists, &status);
    adaptor.getAttributeBool("", 1, &flag, &status);
    adaptor.getAttributeDouble("", 1, &number, &status);
    adaptor.getAttributeInt32("", 1, &integer, &status);
    adaptor.getAttributeUInt32("", 1, &count, &status);
    adaptor.getAttributeUInt64("", 1, &wide, &status);
    EXPECT_TRUE(exists);
    EXPECT_TRUE(flag);
    EXPECT_EQ(number, 1.5);
    EXPECT_EQ(integer, -3);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(wide, 1ull << 40);
    adaptor.setAttributeBool("", 1, true, &status);
    adaptor.setAttributeDouble("", 1, 1.0, &status);
    adaptor.setAttributeInt32("", 1, 1, &status);
    adaptor.setAttributeUInt32("", 1, 1, &status);
    adaptor.setAttributeUInt64("", 1, 1, &status);
    adaptor.setAttributeString("", 1, "s", &status);
    // Recorder reads items[0], so the list needs this one element.
    const char* const items[] = {"i"};
    adaptor.setAttributeStringList("", 1, items, 1, &status);
    adaptor.getAttributeString("", 1, nullptr, &ignoreText, &status);
    adaptor.getAttributeStringList("", 1, nullptr, nullptr, &status);
    // hasAttribute and five value getters make 6, the setters add 7 and the two callback getters
    // 2, which gives 15, one forwarded call for each table entry.
    EXPECT_EQ(recorder.calls.size(), 15u);
    EXPECT_TRUE(QUORINFunctionsToLockstepAttributeControllerAdaptor::isUsable(
        &kAttributeControllerFunctions));
    // isUsable accepts a null table pointer and answers false, so callers can test a table before
    // building an adaptor on it.
    EXPECT_FALSE(QUORINFunctionsToLockstepAttributeControllerAdaptor::isUsable(nullptr));
}

}  // namespace

}  // namespace quorin_function_test
