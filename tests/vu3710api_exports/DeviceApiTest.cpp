// The exported device functions as a caller sees them: the call frame, the
// session manager, typed attribute access, the error stores and the
// simulated open, through the shared library.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "vu3710api_exports/ExportTesting.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "vu3710API.h"

namespace {

using namespace export_test;

// Each test opens its own session and reads results through the exported calls. What outlives a
// test is the process-wide error store behind handle 0, so the fixture's one duty is to empty it.
class DeviceApiTest : public ::testing::Test {
  protected:
    // An error made without a status and without a known session lands in the store of handle 0.
    // Left there, it could be read by the next test in the process.
    void TearDown() override { vu3710API_clearLastError(0); }
};

// One attribute of each kind is read with the getter of its own type: double, 32-bit integer,
// boolean and string. The channel attributes are asked for by the channel name "0", the
// session-wide ones with a null or an empty name.
TEST_F(DeviceApiTest, SimulatedOpenGivesTheDeviceDefaults) {
    Simulated session;
    ASSERT_EQ(session.code, 0) << session.text;
    ASSERT_NE(session.handle, 0u);
    double impedance = 0, range = 0;
    int32_t width = 0, clockSource = 0;
    bool correction = false;
    EXPECT_EQ(vu3710API_GetAttributeDouble(session.handle, "0", VUSCOPE_ATTR_INPUT_IMPEDANCE,
                                           &impedance, nullptr), 0);
    EXPECT_EQ(impedance, 1000000.0);
    EXPECT_EQ(vu3710API_GetAttributeDouble(session.handle, "0", VUSCOPE_ATTR_VERTICAL_RANGE,
                                           &range, nullptr), 0);
    EXPECT_EQ(range, 100.0);
    EXPECT_EQ(vu3710API_GetAttributeInt32(session.handle, nullptr,
                                          VUSCOPE_ATTR_BINARY_SAMPLE_WIDTH, &width, nullptr), 0);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(vu3710API_GetAttributeBoolean(session.handle, "0",
                                            VUSCOPE_ATTR_INTERLEAVING_OFFSET_CORRECTION_ENABLED,
                                            &correction, nullptr), 0);
    EXPECT_TRUE(correction);
    (void)clockSource;
    char text[64];
    EXPECT_EQ(vu3710API_GetAttributeString(session.handle, "", VUSCOPE_ATTR_INPUT_CLOCK_SOURCE,
                                           text, sizeof text, nullptr), 0);
    EXPECT_STREQ(text, "VAL_NO_SOURCE");
}

// The tree is read by the two-step convention: a null buffer asks for the size, then a buffer of
// that size takes the text.
TEST_F(DeviceApiTest, BuilderTreeReadsTheSameTextTwiceAndRefusesWrites) {
    Simulated session;
    ASSERT_EQ(session.code, 0) << session.text;
    const int32_t needed = vu3710API_GetAttributeString(session.handle, nullptr,
                                                        VUSCOPE_ATTR_BUILDER_TREE, nullptr, 0,
                                                        nullptr);
    // The size counts the closing NUL, so an empty text would give 1. More than 1 means there is
    // something to read.
    ASSERT_GT(needed, 1);
    // Both strings have room for the NUL, which ends up as their last character. The comparison
    // below therefore covers all the bytes returned, the NUL included.
    std::string first(needed, '\0'), second(needed, '\0');
    EXPECT_EQ(vu3710API_GetAttributeString(session.handle, nullptr, VUSCOPE_ATTR_BUILDER_TREE,
                                           first.data(), needed, nullptr), 0);
    EXPECT_EQ(vu3710API_GetAttributeString(session.handle, nullptr, VUSCOPE_ATTR_BUILDER_TREE,
                                           second.data(), needed, nullptr), 0);
    EXPECT_EQ(first, second);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test. A
    // match gives 0 and a miss gives npos.
    EXPECT_EQ(first.rfind("digraph dependency_tree {", 0), 0u);
    EXPECT_EQ(vu3710API_SetAttributeString(session.handle, nullptr, VUSCOPE_ATTR_BUILDER_TREE,
                                           "x", nullptr), kNotSettable);
}

// Without a version file (none is installed for the tests) the driver
// version reads "N/A"; the read follows the buffer convention.
TEST_F(DeviceApiTest, DriverVersionReadsNotAvailableWithoutAVersionFile) {
    Simulated session("VersionDev");
    ASSERT_EQ(session.code, 0) << session.text;
    const unsigned long h = session.handle;
    // With a null buffer the size argument is ignored, even at the largest unsigned long that -1
    // converts to. The answer 4 is the three characters of "N/A" and the NUL.
    EXPECT_EQ(vu3710API_GetAttributeString(h, nullptr, VUSCOPE_ATTR_DRIVER_VERSION, nullptr,
                                           static_cast<unsigned long>(-1), nullptr), 4);
    // Filling the buffer with letters makes sure that the NUL which ends the string comparison was
    // written by the call.
    char exact[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(vu3710API_GetAttributeString(h, "", VUSCOPE_ATTR_DRIVER_VERSION, exact, 4, nullptr),
              0);
    EXPECT_STREQ(exact, "N/A");
    // The array is one byte longer than the size passed. With size 1 only the NUL fits, and the
    // second byte must keep its 'y', which shows that nothing is written past the stated size.
    char one[2] = {'x', 'y'};
    EXPECT_EQ(vu3710API_GetAttributeString(h, nullptr, VUSCOPE_ATTR_DRIVER_VERSION, one, 1, nullptr),
              4);
    EXPECT_EQ(one[0], '\0');
    EXPECT_EQ(one[1], 'y');
    // A positive incoming code is a warning and does not stop the call. A short buffer still
    // answers with the needed size, here 4, and 3 bytes take "N/" and the NUL. The status must
    // keep its 6 through this, because the complete read that follows returns it.
    TestStatus warning(6);
    char cut[3];
    EXPECT_EQ(vu3710API_GetAttributeString(h, nullptr, VUSCOPE_ATTR_DRIVER_VERSION, cut, 3,
                                           &warning), 4);
    EXPECT_STREQ(cut, "N/");
    EXPECT_EQ(vu3710API_GetAttributeString(h, nullptr, VUSCOPE_ATTR_DRIVER_VERSION, exact, 4,
                                           &warning), 6);  // the incoming warning
}

// Routes and start timestamps reach the session: a simulated device owns no
// routes, and before the first initiate the start times are not known.
TEST_F(DeviceApiTest, RoutesAndStartTimestampReachTheSession) {
    Simulated session("RoutesDev");
    ASSERT_EQ(session.code, 0) << session.text;
    TestStatus released;
    EXPECT_EQ(vu3710API_ReleaseAllRoutes(session.handle, &released), 0) << released.text();
    int32_t words[4] = {};
    double deviceTime = 0;
    TestStatus early;
    // The four integers and the device time are all given, so the null-output check cannot be the
    // cause of the failure. Only the sign of the code is tested; the message then tells which
    // error it was.
    EXPECT_LT(vu3710API_GetStartTimestampInformation(session.handle, &words[0], &words[1],
                                                     &words[2], &words[3], &deviceTime, &early),
              0);
    EXPECT_NE(early.text().find("have not been coordinated"), std::string::npos) << early.text();
}

TEST_F(DeviceApiTest, StringReadFollowsTheBufferConvention) {
    Simulated session;
    ASSERT_EQ(session.code, 0) << session.text;
    // A null buffer makes this a size query whatever size goes with it, so the 100 has no effect
    // on the result.
    const int32_t needed = vu3710API_GetAttributeString(
        session.handle, nullptr, VUSCOPE_ATTR_INPUT_CLOCK_SOURCE, nullptr, 100, nullptr);
    EXPECT_EQ(needed, 14);  // "VAL_NO_SOURCE" + NUL
    char exact[14];
    EXPECT_EQ(vu3710API_GetAttributeString(session.handle, nullptr,
                                           VUSCOPE_ATTR_INPUT_CLOCK_SOURCE, exact, 14, nullptr), 0);
    EXPECT_STREQ(exact, "VAL_NO_SOURCE");
    // Only the first byte belongs to the call. The return value is still the full size of 14, so a
    // caller can allocate that much and read again.
    char one[2] = {'x', 'y'};
    EXPECT_EQ(vu3710API_GetAttributeString(session.handle, nullptr,
                                           VUSCOPE_ATTR_INPUT_CLOCK_SOURCE, one, 1, nullptr), 14);
    EXPECT_EQ(one[0], '\0');
    EXPECT_EQ(one[1], 'y');
}

// The vertical range is a double attribute, which makes the 32-bit access below a type error for
// the read and the write alike. The later calls cover a bad option and an unknown attribute.
TEST_F(DeviceApiTest, TypedAccessRefusesOtherTypesOptionsAndIdentifiers) {
    Simulated session;
    ASSERT_EQ(session.code, 0) << session.text;
    int32_t value = 0;
    TestStatus read;
    EXPECT_EQ(vu3710API_GetAttributeInt32(session.handle, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &value,
                                          &read), kWrongType);
    // The message has to hold this expression as spelled out, not evaluated. A text with only the
    // computed number would fail here.
    EXPECT_NE(read.text().find("(((-2147483647L-1) + 0x3FFA0000L) + 0x14)"), std::string::npos)
        << read.text();
    TestStatus write;
    EXPECT_EQ(vu3710API_SetAttributeInt32(session.handle, "0", VUSCOPE_ATTR_VERTICAL_RANGE, 1,
                                          &write), kWrongType);
    EXPECT_NE(write.text().find("errorWrongAttributeType"), std::string::npos) << write.text();
    double range = 0;
    // Options 1 and 2 select the desired and the default value, as the next test shows; 3 is
    // refused although the attribute and its type are right.
    EXPECT_EQ(vu3710API_GetAttributeWithOptionsDouble(session.handle, "0",
                                                      VUSCOPE_ATTR_VERTICAL_RANGE, 3, &range,
                                                      nullptr), kInvalidParameter);
    // Both the attribute and the option are wrong in this call. The answer is the one for the
    // attribute, so that error takes precedence over the option's.
    EXPECT_EQ(vu3710API_GetAttributeWithOptionsDouble(session.handle, "0", 42, 3, &range, nullptr),
              kNotFound);
    // Two separate statuses are needed, since an error left in the first would be returned by the
    // second call without its being carried out. The channel name is part of the message only when
    // the caller gave one.
    TestStatus named, unnamed;
    EXPECT_EQ(vu3710API_GetAttributeDouble(session.handle, "7", 42, &range, &named), kNotFound);
    EXPECT_NE(named.text().find("kUsageTypeChannelName"), std::string::npos) << named.text();
    EXPECT_EQ(vu3710API_GetAttributeDouble(session.handle, nullptr, 42, &range, &unnamed),
              kNotFound);
    EXPECT_EQ(unnamed.text().find("kUsageTypeChannelName"), std::string::npos) << unnamed.text();
}

// After a write of 2000, option 1 returns the 2000 and option 2 still returns 1000. The default is
// thus independent of what has been set, and neither read needs a commit first.
TEST_F(DeviceApiTest, DesiredAndDefaultReads) {
    Simulated session;
    ASSERT_EQ(session.code, 0) << session.text;
    ASSERT_EQ(vu3710API_SetAttributeInt64(session.handle, nullptr, VUSCOPE_ATTR_HORZ_MIN_NUM_PTS,
                                          2000, nullptr), 0);
    int64_t desired = 0, defaultValue = 0;
    EXPECT_EQ(vu3710API_GetAttributeWithOptionsInt64(session.handle, nullptr,
                                                     VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, 1, &desired,
                                                     nullptr), 0);
    EXPECT_EQ(desired, 2000);
    EXPECT_EQ(vu3710API_GetAttributeWithOptionsInt64(session.handle, nullptr,
                                                     VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, 2,
                                                     &defaultValue, nullptr), 0);
    EXPECT_EQ(defaultValue, 1000);
}

TEST_F(DeviceApiTest, FrameHonoursTheIncomingStatus) {
    // A negative incoming code ends the call before its work. The handle here is unknown, yet the
    // result is -5 and not kInvalidHandle, and no error text is attached to the status.
    TestStatus error(-5);
    int32_t state = 0;
    EXPECT_EQ(vu3710API_GetSessionState(987654321, &state, &error), -5);
    EXPECT_EQ(error.json, nullptr);

    Simulated session;
    ASSERT_EQ(session.code, 0) << session.text;
    // A warning lets the call run. On success it comes back as the result, 7 here, while a failure
    // replaces it both in the return value and in the status.
    TestStatus warning(7);
    EXPECT_EQ(vu3710API_GetSessionState(session.handle, &state, &warning), 7);
    EXPECT_EQ(warning.code, 7);
    EXPECT_EQ(vu3710API_GetSessionState(987654321, &state, &warning), kInvalidHandle);
    EXPECT_EQ(warning.code, kInvalidHandle);
}

// Needs a fresh process: the global store is empty only until the first
// error or clear.
TEST(DeviceApiFreshProcess, NothingIsStoredAfterLoad) {
    // The "threadsafe" style runs the test binary anew for the child, whereas a plain fork would
    // inherit the error store as earlier tests left it. The flag is global to the process, so its
    // old value is kept and put back at the end.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child turns the answer into its exit code: 0 when the store reports size 0, otherwise 1.
    // A store that was cleared is different from one never used: it reads "{}", which gives size
    // 3.
    EXPECT_EXIT(std::exit(vu3710API_getLastErrorJSON(0, nullptr, 0) == 0 ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

// The first part uses handles without a session, whose errors go to the global store. The second
// part uses an open session, which has a store of its own.
TEST_F(DeviceApiTest, ErrorsWithoutStatusGoToTheStores) {
    int32_t state = 0;
    EXPECT_EQ(vu3710API_GetSessionState(0, &state, nullptr), kInvalidHandle);
    const std::string global = lastError(0);
    EXPECT_NE(global.find("Errors::invalidSessionHandleError"), std::string::npos) << global;
    EXPECT_NE(global.find("\"component\":\"vu3710api\""), std::string::npos) << global;
    EXPECT_NE(global.find("mxlator_vu3710API"), std::string::npos) << global;
    // Asking with a handle that is not open reads the global store, so the text equals the one
    // just read through handle 0.
    EXPECT_EQ(lastError(123456789), global);

    Simulated session;
    ASSERT_EQ(session.code, 0) << session.text;
    double value = 0;
    EXPECT_EQ(vu3710API_GetAttributeDouble(session.handle, nullptr, 42, &value, nullptr), kNotFound);
    const std::string first = lastError(session.handle);
    EXPECT_NE(first.find("errorAttributeNotFound"), std::string::npos) << first;
    EXPECT_EQ(vu3710API_GetAttributeWithOptionsDouble(session.handle, "0",
                                                      VUSCOPE_ATTR_VERTICAL_RANGE, 3, &value,
                                                      nullptr), kInvalidParameter);
    // The second failure did not replace the first: a session store keeps its earliest error until
    // it is cleared.
    EXPECT_EQ(lastError(session.handle), first);
    vu3710API_clearLastError(session.handle);
    // A cleared store holds the two characters "{}", and the NUL makes the size 3.
    EXPECT_EQ(vu3710API_getLastErrorJSON(session.handle, nullptr, 0), 3u);
    EXPECT_EQ(lastError(session.handle), "{}");
    char one = 'x';
    // Clearing through an unknown handle leaves the global store alone, although reading through
    // such a handle falls back to it. The next read proves this, as it still reports the full
    // length of the first error plus its NUL.
    vu3710API_clearLastError(123456789);
    EXPECT_EQ(vu3710API_getLastErrorJSON(0, &one, 1), global.size() + 1);
    EXPECT_EQ(one, '\0');
}

// Handles are given out by counting up, and a closed number is not used again for the next
// session. The exact steps of one hold only while nothing else in the process opens a session in
// between.
TEST_F(DeviceApiTest, HandlesCountUpAndClosedHandlesAreUnknown) {
    Simulated a("HandleDevA"), b("HandleDevB");
    ASSERT_EQ(a.code, 0);
    ASSERT_EQ(b.code, 0);
    EXPECT_EQ(b.handle, a.handle + 1);
    ASSERT_EQ(vu3710API_CloseSession(b.handle, nullptr), 0);
    // The number is saved before the field is zeroed, because the checks below still need it once
    // the session is gone.
    const unsigned long closed = b.handle;
    b.handle = 0;
    Simulated c("HandleDevC");
    EXPECT_EQ(c.handle, closed + 1);
    int32_t state = 0;
    EXPECT_EQ(vu3710API_GetSessionState(closed, &state, nullptr), kInvalidHandle);
    EXPECT_EQ(vu3710API_CloseSession(closed, nullptr), kInvalidHandle);
}

TEST_F(DeviceApiTest, OpenRefusesAnOpenResourceAnUnknownProductAndANullHandle) {
    Simulated first("CaseDev");
    ASSERT_EQ(first.code, 0);
    // The start value is not zero, so the checks for 0 show that the failed open itself wrote to
    // the handle.
    unsigned long handle = 99;
    // The name differs from the open one in letter case alone, which shows that resource names are
    // compared without regard to case.
    EXPECT_EQ(vu3710API_OpenSimulatedSession("", "CASEDEV", kProductCode, &handle, 1, nullptr),
              kAlreadyOpen);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(vu3710API_OpenSimulatedSession("", "Other", 0x1234, &handle, 1, nullptr),
              kUnknownProduct);
    EXPECT_EQ(handle, 0u);
    // The failed open left nothing registered.
    Simulated again("Other");
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(vu3710API_OpenSimulatedSession("", "Third", kProductCode, nullptr, 1, nullptr),
              kInvalidParameter);
    // Here the handle pointer is valid and the two strings are null, so the refusal comes from the
    // strings. The handle is still set to 0.
    EXPECT_EQ(vu3710API_OpenSimulatedSession(nullptr, nullptr, kProductCode, &handle, 1, nullptr),
              kInvalidParameter);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(vu3710API_OpenSession("", "Real", "Dev", "", false, 0x1234, &handle, 1, nullptr),
              kUnknownProduct);
    // The product code is a known one this time, so the open gets past the product check that
    // stopped the call before it. Only a negative result is required, not a particular code.
    EXPECT_LT(vu3710API_OpenSession("", "Real", "Dev", "", false, kProductCode, &handle, 1, nullptr),
              0);
    EXPECT_EQ(handle, 0u);
}

// The open's check alone answers as the open would: refused for an open
// resource in any letter case, free for another and once closed.
TEST_F(DeviceApiTest, TheOpenCheckAnswersAsTheOpen) {
    unsigned long closed = 0;
    {
        // The inner block bounds the life of the session: leaving it closes the session, and the
        // check after the block relies on that.
        Simulated session("CheckDev");
        ASSERT_EQ(session.code, 0) << session.text;
        closed = session.handle;
        for (const char* name : {"CheckDev", "CHECKDEV"}) {
            // The status is new for each name. One that still held the first refusal would make
            // the second call return it without looking at the name.
            TestStatus status;
            EXPECT_EQ(vu3710API_CheckResourceNotOpen(name, &status), kAlreadyOpen) << name;
            EXPECT_EQ(status.code, kAlreadyOpen);
        }
        // A name that merely begins with the open one is another resource, so the match is on the
        // whole name.
        EXPECT_EQ(vu3710API_CheckResourceNotOpen("CheckDev2", nullptr), 0);
    }
    ASSERT_NE(closed, 0u);
    EXPECT_EQ(vu3710API_CheckResourceNotOpen("CheckDev", nullptr), 0);
}

// A forked child owns none of its parent's sessions: the resource of one is
// free to it (the check and an open of its own), the parent's handle still
// answers there, and the parent keeps its session.
TEST_F(DeviceApiTest, AForkedChildMayOpenWhatItsParentHasOpen) {
    Simulated parent("ForkDev");
    ASSERT_EQ(parent.code, 0) << parent.text;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // If a call in the child hangs, the alarm ends the process by a signal. The parent's wait
        // then returns and its WIFEXITED check fails, instead of the test blocking for good.
        alarm(60);
        // Results leave the child through its exit code, with one bit for each check. An exit code
        // of 5, for example, means that the first check (1) and the one after the open (4) failed.
        int code = 0;
        if (vu3710API_CheckResourceNotOpen("ForkDev", nullptr) != 0) code |= 1;
        unsigned long own = 0;
        if (vu3710API_OpenSimulatedSession("", "FORKDEV", kProductCode, &own, 1, nullptr) != 0)
            code |= 2;
        // The child's own open, made as "FORKDEV", now holds the resource in the child, so the
        // same check that was free above must refuse.
        if (vu3710API_CheckResourceNotOpen("ForkDev", nullptr) != kAlreadyOpen) code |= 4;
        int32_t state = 0;
        if (vu3710API_GetSessionState(parent.handle, &state, nullptr) != 0) code |= 8;
        if (own == 0 || vu3710API_CloseSession(own, nullptr) != 0) code |= 16;
        // Leaving with _exit skips destructors and exit handlers. The child's copy of the parent's
        // session object is therefore not torn down, and buffered output copied by the fork is not
        // written twice.
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The child has opened and closed the same resource by now. In the parent it must still count
    // as open, and the handle must still answer.
    EXPECT_EQ(vu3710API_CheckResourceNotOpen("ForkDev", nullptr), kAlreadyOpen);
    int32_t state = 0;
    EXPECT_EQ(vu3710API_GetSessionState(parent.handle, &state, nullptr), 0);
}

TEST_F(DeviceApiTest, CloseWaitsForACallInFlight) {
    Simulated session("WaitDev");
    ASSERT_EQ(session.code, 0);
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0}, unknown{0};
    // The thread reads in a loop and sorts the results in two: kInvalidHandle means that the close
    // has taken effect, anything else counts as a call made before it.
    std::thread caller([&] {
        while (!stop) {
            double value = 0;
            const int32_t code = vu3710API_GetAttributeDouble(
                session.handle, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &value, nullptr);
            if (code == kInvalidHandle) ++unknown;
            else ++calls;
        }
    });
    while (calls < 10) std::this_thread::yield();
    // At least ten reads have been counted by now, so the close arrives while the other thread is
    // calling. It must succeed even so, and the wait after it ends once the thread has met the
    // unknown handle.
    EXPECT_EQ(vu3710API_CloseSession(session.handle, nullptr), 0);
    while (unknown == 0) std::this_thread::yield();
    stop = true;
    caller.join();
    // The thread reads this field by reference on each pass, so it may be changed only after the
    // join. Zeroing it earlier would be a data race.
    session.handle = 0;
}

// A table of calls that each have one thing wrong: a null output or input on the open session, or
// a handle that no session has. One row is a valid size query with an extreme size, which has to
// answer 14.
TEST_F(DeviceApiTest, BadInputGivesItsStatus) {
    Simulated session("BadInputDev");
    ASSERT_EQ(session.code, 0);
    const unsigned long h = session.handle;
    struct Case {
        const char* name;
        int32_t expected;
        // A plain function pointer is enough because the lambdas capture nothing; the open
        // session's handle reaches them as the argument. The rows for unknown handles ignore it
        // and pass a fixed number. As handles count up, 5555 stays unknown only while the process
        // has not got that far.
        int32_t (*call)(unsigned long);
    };
    const Case cases[] = {
        {"Int32 null out", kInvalidParameter,
         [](unsigned long h) { return vu3710API_GetAttributeInt32(h, "", VUSCOPE_ATTR_BINARY_SAMPLE_WIDTH, nullptr, nullptr); }},
        {"Int64 null out", kInvalidParameter,
         [](unsigned long h) { return vu3710API_GetAttributeWithOptionsInt64(h, "", VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, 0, nullptr, nullptr); }},
        {"Double null out", kInvalidParameter,
         [](unsigned long h) { return vu3710API_GetAttributeDouble(h, "0", VUSCOPE_ATTR_VERTICAL_RANGE, nullptr, nullptr); }},
        {"Boolean null out", kInvalidParameter,
         [](unsigned long h) { return vu3710API_GetAttributeBoolean(h, "0", VUSCOPE_ATTR_CHANNEL_ENABLED, nullptr, nullptr); }},
        {"UIntPtr null out", kInvalidParameter,
         [](unsigned long h) { return vu3710API_GetAttributeUIntPtr(h, "", 1, nullptr, nullptr); }},
        {"state null out", kInvalidParameter,
         [](unsigned long h) { return vu3710API_GetSessionState(h, nullptr, nullptr); }},
        {"null string value", kInvalidParameter,
         [](unsigned long h) { return vu3710API_SetAttributeString(h, "", VUSCOPE_ATTR_TRIGGER_SOURCE, nullptr, nullptr); }},
        {"fetch null buffers", kInvalidParameter,
         [](unsigned long h) { return vu3710API_Fetch(h, nullptr, nullptr, 0.0, nullptr); }},
        {"timestamp null outputs", kInvalidParameter,
         [](unsigned long h) { return vu3710API_GetStartTimestampInformation(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }},
        {"huge string size without buffer", 14,
         [](unsigned long h) { return vu3710API_GetAttributeString(h, "", VUSCOPE_ATTR_INPUT_CLOCK_SOURCE, nullptr, static_cast<unsigned long>(-1), nullptr); }},
        {"commit unknown handle", kInvalidHandle,
         [](unsigned long) { return vu3710API_Commit(0, nullptr); }},
        {"abort unknown handle", kInvalidHandle,
         [](unsigned long) { return vu3710API_Abort(~0ul, nullptr); }},
        {"reset unknown handle", kInvalidHandle,
         [](unsigned long) { return vu3710API_ResetAttribute(5555, nullptr, 1, nullptr); }},
        {"trigger unknown handle", kInvalidHandle,
         [](unsigned long) { return vu3710API_SendSoftwareTriggerEdge(5555, 0, nullptr); }},
        {"cable sense unknown handle", kInvalidHandle,
         [](unsigned long) { return vu3710API_WriteCableSenseSignalEnable(5555, true, nullptr); }},
        {"release unknown handle", kInvalidHandle,
         [](unsigned long) { return vu3710API_ReleaseAllRoutes(5555, nullptr); }},
        {"uncommit unknown handle", kInvalidHandle,
         [](unsigned long) { return vu3710API_Uncommit(5555, nullptr); }},
        {"initiate unknown handle", kInvalidHandle,
         [](unsigned long) { return vu3710API_Initiate(5555, nullptr); }},
    };
    // The row's name is printed on a failure, since all rows share this one line and could not be
    // told apart otherwise.
    for (const Case& c : cases) EXPECT_EQ(c.call(h), c.expected) << c.name;
    TestStatus status;
    // A failed create reports in two ways that must agree: the returned pointer is null, and the
    // status carries the code and a message that says what was not found.
    EXPECT_EQ(vuxlator_exported_create("vuxlator_default", "{}", &status), nullptr);
    EXPECT_EQ(status.code, -52005);
    EXPECT_NE(status.text().find("could not find xlator"), std::string::npos) << status.text();
}

}  // namespace
