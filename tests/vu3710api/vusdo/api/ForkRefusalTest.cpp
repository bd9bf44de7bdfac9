// The device library's exports called by the thread that holds the library's
// gate for a fork (a fork handler registered before the library was loaded):
// each one is refused at its entry with the library's code, before its frame
// and any lock. The code goes into a given status, its text emptied in place;
// an error already there is returned unchanged; nothing is stored or run.
// Once the hold ends the session answers as before.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/vuapal/ForkGate.h"
#include "testing/ScopedAlarm.h"
#include "vu3710API.h"
#include "vu3710api_exports/ExportTesting.h"

namespace device_fork_refusal {
namespace {

using export_test::TestStatus;
using nVUAPAL000::libraryForkGate;

// Wraps the exports as callables of one shape, a handle and a status, and runs them as a table
// while the test's own thread holds the library's fork gate. A table entry is called three times:
// without a status, with a fresh status that carries old text, and with a status already in error.
// The session is opened, set and read before the hold, and read again after it, so the two
// readings show whether a call in between took effect. Exports that don't fit the table's shape
// are called by hand at the end of the hold.
constexpr int32_t kRefusedInFork = static_cast<int32_t>(0xBFFA403Au);

// The library's gate held for a fork by the calling thread for its lifetime.
class HeldForFork {
  public:
    // The thread that constructs this is the gate's holder, so an export it calls during the
    // object's life is the case under test. Because the release is tied to scope, an ASSERT that
    // leaves the test early still frees the gate before the objects declared ahead of it, the
    // session among them, are destroyed.
    HeldForFork() { libraryForkGate.holdForFork(); }
    ~HeldForFork() { libraryForkGate.releaseAfterFork(); }
    // A copy would release the gate a second time for a single hold.
    HeldForFork(const HeldForFork&) = delete;
    HeldForFork& operator=(const HeldForFork&) = delete;
};

using ExportCall = std::function<int32_t(unsigned long handle, vuStatus* status)>;

// The name goes into the failure trace of the loop, which otherwise could not tell which entry
// failed; the call hands back the export's own return value unchanged.
struct Export {
    const char* name;
    ExportCall call;
};

// Every export that takes a status, with arguments it would accept.
std::vector<Export> everyStatusExport() {
    // The callables run after this function has returned, so whatever the exports may write to has
    // static storage. Lambdas can also use these names without capturing them.
    static bool flag = false;
    static double real = 0.0;
    static int64_t wide = 0;
    static int32_t narrow = 0, state = 0;
    static uintptr_t pointer = 0;
    static char text[64];
    static double samples[16];
    static void* buffers[] = {samples};
    static vu3710API_WaveformInfo info;
    static vu3710API_WaveformInfo* infos[] = {&info};
    static unsigned long opened = 0;
    // Captured by value in the [=] lambdas; the copied pointer stays valid because it points to a
    // string literal.
    const char* range = "0";
    // The test sets and reads this attribute as a double, yet the accessors of every type are
    // given it: the refusal comes before the export looks at its arguments, so the type plays no
    // part.
    const int32_t id = VUSCOPE_ATTR_VERTICAL_RANGE;
    // CloseSession stands near the top of the table: had it run, the later entries and the read
    // after the hold would be using a closed session.
    return {
        {"OpenSession",
         [](unsigned long, vuStatus* s) {
             return vu3710API_OpenSession("PXI1Slot3", "RIO0", "Dev1", "umbra.lvbitx", false,
                                          export_test::kProductCode, &opened, 3, s);
         }},
        {"OpenSimulatedSession",
         [](unsigned long, vuStatus* s) {
             // The name differs from the test's own session, ForkRefusalSim, so a refusal here
             // can't be put down to a resource that is already open.
             return vu3710API_OpenSimulatedSession("", "ForkRefusalOther",
                                                   export_test::kProductCode, &opened, 1, s);
         }},
        {"CheckResourceNotOpen",
         [](unsigned long, vuStatus* s) { return vu3710API_CheckResourceNotOpen("R", s); }},
        {"CloseSession", [](unsigned long h, vuStatus* s) { return vu3710API_CloseSession(h, s); }},
        {"GetAttributeWithOptionsString",
         [=](unsigned long h, vuStatus* s) {
             return vu3710API_GetAttributeWithOptionsString(h, range, id, 0, text, sizeof text, s);
         }},
        {"GetAttributeString",
         [=](unsigned long h, vuStatus* s) {
             return vu3710API_GetAttributeString(h, range, id, text, sizeof text, s);
         }},
        {"SetAttributeString",
         [=](unsigned long h, vuStatus* s) {
             return vu3710API_SetAttributeString(h, range, id, "1", s);
         }},
        {"GetAttributeWithOptionsBoolean",
         [=](unsigned long h, vuStatus* s) {
             return vu3710API_GetAttributeWithOptionsBoolean(h, range, id, 0, &flag, s);
         }},
        {"GetAttributeBoolean",
         [=](unsigned long h, vuStatus* s) {
             return vu3710API_GetAttributeBoolean(h, range, id, &flag, s);
         }},
        {"SetAttributeBoolean",
         [=](unsigned long h, vuStatus* s) {
             return vu3710API_SetAttributeBoolean(h, range, id, true, s);
         }},
        {"GetAttributeWithOptionsDouble",
         [=](unsigned long h, vuStatus* s) {
             return vu3710API_GetAttributeWithOptionsDouble(h, range, id, 0, &real, s);
         }},
        {"GetAttributeDouble",
         [=](unsigned long h, vuStatus* s) {
             return vu3710API_GetAttributeDouble(h, range, id, &real, s);
         }},
        {"SetAttributeDouble",
         [=](unsigned long h, vuStatus* s) {
             // Differs from the 5.0 the test sets beforehand, so a write that got through would
             // show in the comparison after the hold.
             return vu3710API_SetAttributeDouble(h, range, id, 2.0, s);
         }},
        {"GetAttributeWithOptionsInt64",
         [=](unsigned long h, vuStatus* s) {
             return vu3710API_GetAttributeWithOptionsInt64(h, range, id, 0, &wide, s);
         }},
        {"GetAttributeInt64",
         [=](unsigned long h, vuStatus* s) {
             return vu3710API_GetAttributeInt64(h, range, id, &wide, s);
         }},
        {"SetAttributeInt64",
         [=](unsigned long h, vuStatus* s) {
             return vu3710API_SetAttributeInt64(h, range, id, 2, s);
         }},
        {"GetAttributeWithOptionsInt32",
         [=](unsigned long h, vuStatus* s) {
             return vu3710API_GetAttributeWithOptionsInt32(h, range, id, 0, &narrow, s);
         }},
        {"GetAttributeInt32",
         [=](unsigned long h, vuStatus* s) {
             return vu3710API_GetAttributeInt32(h, range, id, &narrow, s);
         }},
        {"SetAttributeInt32",
         [=](unsigned long h, vuStatus* s) {
             return vu3710API_SetAttributeInt32(h, range, id, 2, s);
         }},
        {"GetAttributeUIntPtr",
         [=](unsigned long h, vuStatus* s) {
             return vu3710API_GetAttributeUIntPtr(h, range, id, &pointer, s);
         }},
        {"SetAttributeUIntPtr",
         [=](unsigned long h, vuStatus* s) {
             return vu3710API_SetAttributeUIntPtr(h, range, id, 2, s);
         }},
        {"ResetAttribute",
         [=](unsigned long h, vuStatus* s) { return vu3710API_ResetAttribute(h, range, id, s); }},
        {"GetSessionState",
         [](unsigned long h, vuStatus* s) { return vu3710API_GetSessionState(h, &state, s); }},
        {"Commit", [](unsigned long h, vuStatus* s) { return vu3710API_Commit(h, s); }},
        {"Uncommit", [](unsigned long h, vuStatus* s) { return vu3710API_Uncommit(h, s); }},
        {"Initiate", [](unsigned long h, vuStatus* s) { return vu3710API_Initiate(h, s); }},
        {"Abort", [](unsigned long h, vuStatus* s) { return vu3710API_Abort(h, s); }},
        {"Fetch",
         [](unsigned long h, vuStatus* s) { return vu3710API_Fetch(h, buffers, infos, 1.0, s); }},
        {"SendSoftwareTriggerEdge",
         [](unsigned long h, vuStatus* s) { return vu3710API_SendSoftwareTriggerEdge(h, 0, s); }},
        {"WriteCableSenseSignalEnable",
         [](unsigned long h, vuStatus* s) {
             return vu3710API_WriteCableSenseSignalEnable(h, true, s);
         }},
        {"GetStartTimestampInformation",
         [](unsigned long h, vuStatus* s) {
             // The four integer results share one variable, since their values are not examined.
             return vu3710API_GetStartTimestampInformation(h, &narrow, &narrow, &narrow, &narrow,
                                                           &real, s);
         }},
        {"ReleaseAllRoutes",
         [](unsigned long h, vuStatus* s) { return vu3710API_ReleaseAllRoutes(h, s); }},
        {"RestartSimulatedRandom",
         [](unsigned long h, vuStatus* s) { return vu3710API_RestartSimulatedRandom(h, 7, s); }},
    };
}

// Setup comes first because the same exports would be refused once the gate is held. The table
// runs inside the inner scope, whose end releases the gate, and only then can the session be read
// again.
TEST(DeviceForkRefusal, EveryExportCalledByTheForksHolderIsRefusedAtItsEntry) {
    // A call that waited for the gate instead of being refused would wait for its own thread and
    // never return; the alarm puts a bound on that.
    const ScopedAlarm alarm(60);
    const export_test::Simulated session("ForkRefusalSim");
    ASSERT_EQ(session.code, 0) << session.text;
    ASSERT_EQ(vu3710API_SetAttributeDouble(session.handle, "0", VUSCOPE_ATTR_VERTICAL_RANGE, 5.0,
                                           nullptr),
              0);
    // Read back rather than assumed to be 5.0, so the last comparison holds for whatever value the
    // library keeps.
    double before = 0.0;
    ASSERT_EQ(vu3710API_GetAttributeDouble(session.handle, "0", VUSCOPE_ATTR_VERTICAL_RANGE,
                                           &before, nullptr),
              0);
    // Starts the session without a stored error, so one found at the end would have come from the
    // calls made since.
    vu3710API_clearLastError(session.handle);
    const std::vector<Export> exports = everyStatusExport();
    {
        const HeldForFork held;
        for (const Export& e : exports) {
            SCOPED_TRACE(e.name);
            // With no status to write to, the return value alone carries the refusal.
            EXPECT_EQ(e.call(session.handle, nullptr), kRefusedInFork);
            TestStatus given;
            // The copy below needs this buffer, hence the ASSERT. The old text is 13 characters
            // and a terminator, 14 of the 64 bytes asked for.
            ASSERT_TRUE(given.allocator(&given, 64));
            std::strcpy(given.json, "{\"earlier\":1}");
            EXPECT_EQ(e.call(session.handle, &given), kRefusedInFork);
            EXPECT_EQ(given.code, kRefusedInFork);
            // The earlier text must be gone, not merely left beside the new code.
            EXPECT_EQ(given.text(), "{}");
            TestStatus failed(export_test::kInvalidParameter);
            // The two codes differ, so the return value tells which of them won: the one the
            // status came in with.
            EXPECT_EQ(e.call(session.handle, &failed), export_test::kInvalidParameter);
        }
        // This export has no status to report through. Its refusal shows as a length of 0 and a
        // buffer that still holds the marker text.
        char text[64] = "unread";
        EXPECT_EQ(vu3710API_getLastErrorJSON(session.handle, text, sizeof text), 0u);
        EXPECT_STREQ(text, "unread");
        // Returns nothing to check; the call only has to come back while the gate is held.
        vu3710API_clearLastError(session.handle);
        TestStatus status;
        // Returns a pointer, so the refusal is a null result with the code in the status.
        EXPECT_EQ(vuxlator_exported_create("vu3710API", "", &status), nullptr);
        EXPECT_EQ(status.code, kRefusedInFork);
    }
    // Nothing ran: the session is open with its setting and no stored error.
    double range = 0.0;
    // The same read succeeded before the hold; its success now also shows that the gate was
    // released.
    EXPECT_EQ(vu3710API_GetAttributeDouble(session.handle, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &range,
                                           nullptr),
              0)
        << export_test::lastError(session.handle);
    EXPECT_EQ(range, before);
    EXPECT_EQ(export_test::lastError(session.handle), "{}");
}

}  // namespace
}  // namespace device_fork_refusal
