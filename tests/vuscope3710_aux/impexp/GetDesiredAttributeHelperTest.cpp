#include "impexp/importexport/GetDesiredAttributeHelper.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "impexp/importexport/DriverGetter.h"
#include "miivi/iviwrapper/IviWrapper.h"
#include "support/PlatformTesting.h"
#include "support/vudynlib/LoadLock.h"
#include "vuscope3710_aux/AuxTesting.h"
#include "testing/LoaderCounts.h"
#include "vuscope3710_aux/impexp/DriverGetterStubAccess.h"

namespace get_desired_attribute_helper_test {

namespace {

// The ids must stay distinct: they key the planted results in the stub and are the case labels of
// the switch in the error test.
constexpr ViAttr kInt32 = 1150001;
constexpr ViAttr kInt64 = 1150002;
constexpr ViAttr kReal64 = 1150003;
constexpr ViAttr kBoolean = 1150004;
constexpr ViAttr kSession = 1150005;
constexpr ViAttr kString = 1150006;
constexpr ViAttr kAddr = 1150007;
// Bit 31 is clear, so the status is positive and counts as a warning; kError has it set, does not
// fit a signed 32-bit literal and therefore goes through an unsigned one.
constexpr ViStatus kWarning = 0x3FFA0042;
constexpr ViStatus kError = static_cast<ViStatus>(0xBFFA0042u);

class DesiredValueReaderTest : public auxtest::EngineSessionTest {
  protected:
    void SetUp() override {
        EngineSessionTest::SetUp();
        // The channel table comes before the repeated attribute and before the value set on CH1,
        // which refer to its channels.
        ASSERT_EQ(Ivi_BuildChannelTable(vi_, "CH0,CH1", VI_FALSE, VI_NULL), VI_SUCCESS);
        ASSERT_EQ(Ivi_AddRepeatedAttributeViInt32(vi_, "Channel", kInt32, "I32", 0, 0, nullptr,
                                                  nullptr, nullptr),
                  VI_SUCCESS);
        ASSERT_EQ(Ivi_AddAttributeViInt64(vi_, kInt64, "I64", 0, 0, nullptr, nullptr, nullptr),
                  VI_SUCCESS);
        ASSERT_EQ(Ivi_AddAttributeViReal64(vi_, kReal64, "R64", 0, 0, nullptr, nullptr, nullptr, 0),
                  VI_SUCCESS);
        ASSERT_EQ(Ivi_AddAttributeViBoolean(vi_, kBoolean, "B", 0, 0, nullptr, nullptr), VI_SUCCESS);
        ASSERT_EQ(Ivi_AddAttributeViSession(vi_, kSession, "S", 0, 0, nullptr, nullptr), VI_SUCCESS);
        ASSERT_EQ(Ivi_AddAttributeViString(vi_, kString, "T", "", 0, nullptr, nullptr), VI_SUCCESS);
        ASSERT_EQ(Ivi_AddAttributeViAddr(vi_, kAddr, "A", nullptr, 0, nullptr, nullptr),
                  VI_SUCCESS);
        // Set on CH1 alone and negative, while the default is 0, so a read that returns -7 has
        // kept both the channel name and the sign.
        ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "CH1", kInt32, 0, -7), VI_SUCCESS);
        // 1 << 40 does not fit in 32 bits; a read that cut it to its lower half would return 0.
        ASSERT_EQ(Ivi_SetAttributeViInt64(vi_, "", kInt64, 0, 1LL << 40), VI_SUCCESS);
        ASSERT_EQ(Ivi_SetAttributeViReal64(vi_, "", kReal64, 0, 2.5), VI_SUCCESS);
        ASSERT_EQ(Ivi_SetAttributeViBoolean(vi_, "", kBoolean, 0, VI_TRUE), VI_SUCCESS);
        ASSERT_EQ(Ivi_SetAttributeViSession(vi_, "", kSession, 0, 77), VI_SUCCESS);
        ASSERT_EQ(Ivi_SetAttributeViString(vi_, "", kString, 0, "range"), VI_SUCCESS);
    }
    void TearDown() override {
        // The stub is reset while the engine session is still open; the base class ends that
        // session last.
        stub_.reset();
        EngineSessionTest::TearDown();
    }

    auxtest::DriverGetterStub stub_;
    // The prefix is put before the function name of each type, giving for example
    // vuDavuv3710_GetAttributeWithOptionsViInt32. The reader is declared after the stub, so it is
    // built after it and destroyed before it.
    impexp::GetDesiredAttributeHelper reader_{auxtest::DriverGetterStub::kPath, "vuDavuv3710_"};
};

// Goes through the six types whose getters exist in the stub library, checking the delivered value
// and the arguments that reached the getter.
TEST_F(DesiredValueReaderTest, ReadsEachTypeThroughTheDriverGetterWithOption1) {
    miivi::IviWrapper wrapper(vi_);
    ViInt32 i32 = 0;
    reader_.getAttributeViInt32(wrapper, "CH1", kInt32, &i32);
    EXPECT_EQ(i32, -7);
    EXPECT_EQ(stub_.lastOptions(), 1);
    EXPECT_STREQ(stub_.lastChannel(), "CH1");
    ViInt64 i64 = 0;
    reader_.getAttributeViInt64(wrapper, "", kInt64, &i64);
    EXPECT_EQ(i64, 1LL << 40);
    EXPECT_STREQ(stub_.lastChannel(), "");
    ViReal64 r64 = 0;
    reader_.getAttributeViReal64(wrapper, "", kReal64, &r64);
    EXPECT_EQ(r64, 2.5);
    ViBoolean b = 0;
    reader_.getAttributeViBoolean(wrapper, "", kBoolean, &b);
    EXPECT_EQ(b, VI_TRUE);
    ViSession s = 0;
    reader_.getAttributeViSession(wrapper, "", kSession, &s);
    EXPECT_EQ(s, 77u);
    std::string text;
    reader_.getAttributeViString(wrapper, "", kString, text);
    EXPECT_EQ(text, "range");
    // Five reads of fixed-size types take one call each and the string read takes two, one for the
    // size and one for the text: 5 + 2 = 7.
    EXPECT_EQ(stub_.callCount(), 7);
    EXPECT_EQ(takeErrorInfo(vi_).primary, 0);
}

// A positive status must not become an exception: the read returns normally with the engine's 2.5,
// and the planted status is found afterwards in the session's error information.
TEST_F(DesiredValueReaderTest, AWarningDeliversTheValueAndStaysOnTheSession) {
    miivi::IviWrapper wrapper(vi_);
    stub_.setResult(kReal64, "", kWarning);
    ViReal64 value = 0;
    reader_.getAttributeViReal64(wrapper, "", kReal64, &value);
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(takeErrorInfo(vi_).primary, kWarning);
}

// Each type reports its own source position, so a failure tells which typed read raised it.
// Addresses have no row because their read ends at the symbol lookup, before a getter could return
// a status.
TEST_F(DesiredValueReaderTest, AGetterErrorNamesTheReadOfItsType) {
    miivi::IviWrapper wrapper(vi_);
    struct Case {
        const char* name;
        ViAttr id;
        std::string file;
        // The position recorded in the raised status, compared literally; moving the raising
        // statement in the named source means changing the number here too.
        int64_t line;
    };
    const Case cases[] = {
        {"int32", kInt32, "impexp/importexport/IviTypesWithoutString", 15},
        {"int64", kInt64, "impexp/importexport/IviTypesWithoutString", 16},
        {"real64", kReal64, "impexp/importexport/IviTypesWithoutString", 17},
        {"session", kSession, "impexp/importexport/IviTypesWithoutString", 19},
        {"boolean", kBoolean, "impexp/importexport/IviTypesWithoutString", 20},
        {"string", kString, "impexp/importexport/GetDesiredAttributeHelper", 78},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The error is planted for this row's attribute id, so the rows before it do not influence
        // the result.
        stub_.setResult(c.id, "", kError);
        const auto failed = auxtest::raised([&] {
            // These are just destinations for the reads and are not looked at afterwards; the
            // checks concern the raised status.
            ViInt32 i32;
            ViInt64 i64;
            ViReal64 r64;
            ViSession s;
            ViBoolean b;
            std::string t;
            switch (c.id) {
                case kInt32: reader_.getAttributeViInt32(wrapper, "", c.id, &i32); break;
                case kInt64: reader_.getAttributeViInt64(wrapper, "", c.id, &i64); break;
                case kReal64: reader_.getAttributeViReal64(wrapper, "", c.id, &r64); break;
                case kSession: reader_.getAttributeViSession(wrapper, "", c.id, &s); break;
                case kBoolean: reader_.getAttributeViBoolean(wrapper, "", c.id, &b); break;
                default: reader_.getAttributeViString(wrapper, "", c.id, t); break;
            }
        });
        EXPECT_EQ(failed.code, kError);
        EXPECT_EQ(failed.file, c.file);
        EXPECT_EQ(failed.line, c.line);
        EXPECT_EQ(failed.errorConstant, "error");
        EXPECT_EQ(failed.component, "vuscope3710_aux");
        EXPECT_EQ(failed.translator, "mxlator_vuDavuv");
    }
}

// A string read makes a first call with buffer size 0 to learn the size, then a second call with a
// buffer of that size. The planted texts cover no text, a text without room for a NUL, an embedded
// NUL and a long text.
TEST_F(DesiredValueReaderTest, TextReadsAskTheSizeFirst) {
    miivi::IviWrapper wrapper(vi_);
    std::string text = "old";
    // A reported size of 0 ends the read after the size query, so one call is counted, and the old
    // content is still replaced by an empty string.
    stub_.setText(kString, "", "", 0, 0);
    reader_.getAttributeViString(wrapper, "", kString, text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(stub_.callCount(), 1);

    // The size of 4 leaves no place for a terminator after the four characters, so the reader must
    // bound the text by the size rather than look for a NUL.
    stub_.setText(kString, "", "abcd", 4, 4);
    reader_.getAttributeViString(wrapper, "", kString, text);
    EXPECT_EQ(text, "abcd");
    // The index counts back from the latest call: 1 is the size query, made with 0, and 0 is the
    // read itself, made with the reported 4.
    EXPECT_EQ(stub_.lastTextBufferSize(1), 0);
    EXPECT_EQ(stub_.lastTextBufferSize(0), 4);

    // Five characters are planted, but the result ends at the first NUL, which leaves two.
    stub_.setText(kString, "", "ab\0cd", 5, 6);
    reader_.getAttributeViString(wrapper, "", kString, text);
    EXPECT_EQ(text, "ab");

    // A long text shows that the buffer follows the reported size, here 3001 for 3000 characters
    // and the NUL.
    const std::string longText(3000, 'L');
    stub_.setText(kString, "", longText.c_str(), 3000, 3001);
    reader_.getAttributeViString(wrapper, "", kString, text);
    EXPECT_EQ(text, longText);
}

// The library has no getter for addresses, so the read fails when its symbol is looked up and no
// stub function runs.
TEST_F(DesiredValueReaderTest, EveryAddressReadFailsAtTheSymbolLookup) {
    miivi::IviWrapper wrapper(vi_);
    // The variable's own address serves as a marker that differs from null, so a read that cleared
    // the output before failing would be noticed.
    ViAddr value = &value;
    vutest::RaisedStatus failed;
    std::string json;
    // Caught by hand because the JSON text is needed as well as the parsed status, to find the
    // symbol name in it.
    try {
        reader_.getAttributeViAddr(wrapper, "", kAddr, &value);
        ADD_FAILURE() << "no error";
    } catch (const vuerr::ExceptionBase& error) {
        failed = vutest::parseRaisedStatus(error.code(), error.status().jsonText(),
                                           auxtest::entryText);
        json = error.status().jsonText();
    }
    EXPECT_EQ(failed.code, -52005);
    EXPECT_NE(json.find("\"vudynlib_symbol\":\"vuDavuv3710_GetAttributeWithOptionsViAddr\""),
              std::string::npos)
        << json;
    EXPECT_EQ(value, static_cast<ViAddr>(&value));
    EXPECT_EQ(stub_.callCount(), 0);
}

TEST_F(DesiredValueReaderTest, AnUnloadableLibraryFailsBeforeAnyGetter) {
    miivi::IviWrapper wrapper(vi_);
    // Building the helper with a path that cannot be loaded must not throw, as this line stands
    // outside the try block; the failure belongs to the first read.
    impexp::GetDesiredAttributeHelper missing("libno_such_driver_library.so", "vuDavuv3710_");
    std::string json;
    ViInt32 value = 5;
    try {
        missing.getAttributeViInt32(wrapper, "", kInt32, &value);
        ADD_FAILURE() << "no error";
    } catch (const vuerr::ExceptionBase& error) {
        // The code is the same as for a missing symbol, so the message below is what tells the two
        // failures apart.
        EXPECT_EQ(error.code(), -52005);
        json = error.status().jsonText();
    }
    EXPECT_NE(json.find("failed to vudynlib_load library"), std::string::npos) << json;
    EXPECT_EQ(value, 5);
    EXPECT_EQ(stub_.callCount(), 0);
}

// Without the test's own handle: the reads load the library once for the
// process and none per read, the failing ones included; it stays loaded
// after them (no read maps or unmaps an object).
TEST(DesiredValueReaderLoads, OnePerProcessNonePerRead) {
    IviStandIn_Reset();
    ViSession vi = 0;
    ASSERT_EQ(Ivi_SpecificDriverNew("vuDavuv", "", &vi), VI_SUCCESS);
    // The default of 3 supplies the value; nothing is set on the session later.
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kInt32, "I32", 3, 0, nullptr, nullptr, nullptr),
              VI_SUCCESS);
    miivi::IviWrapper wrapper(vi);
    impexp::GetDesiredAttributeHelper reader(auxtest::DriverGetterStub::kPath, "vuDavuv3710_");
    // Taken after the reader is built and before its first read, so the one permitted load falls
    // between this count and the next.
    const vutest::LoaderCounts before = vutest::loaderCounts();
    ViInt32 value = 0;
    reader.getAttributeViInt32(wrapper, "", kInt32, &value);
    EXPECT_EQ(value, 3);
    const vutest::LoaderCounts first = vutest::loaderCounts();
    // At most one, not exactly one: an earlier test in the same process may already have loaded
    // the library, and then the difference is 0.
    EXPECT_LE(first.added - before.added, 1u);
    for (int read = 0; read < 3; ++read) {
        value = 0;
        reader.getAttributeViInt32(wrapper, "", kInt32, &value);
        EXPECT_EQ(value, 3);
        ViAddr address = nullptr;
        // This read fails at the symbol lookup, while the one below, with an id the session does
        // not have, fails with a negative status. Neither failure may load or unload anything.
        EXPECT_EQ(
            auxtest::raised([&] { reader.getAttributeViAddr(wrapper, "", kAddr, &address); }).code,
            -52005);
        EXPECT_LT(auxtest::raised([&] { reader.getAttributeViInt32(wrapper, "", 42, &value); }).code,
                  0);
    }
    const vutest::LoaderCounts after = vutest::loaderCounts();
    EXPECT_EQ(after.added, first.added);
    EXPECT_EQ(after.removed, before.removed);
    EXPECT_TRUE(auxtest::DriverGetterStub::stillLoaded());
    IviStandIn_Reset();
}

// Set by a prepare handler of the test's own, registered after the
// libraries' and so run before theirs: the fork has begun (null outside the
// fork below).
std::atomic<std::atomic<bool>*> forkBegun{nullptr};

// A fork handler cannot be unregistered, so this also runs at later forks in the process and must
// do nothing while the pointer is null.
void markForkBegun() {
    if (std::atomic<bool>* begun = forkBegun.load()) *begun = true;
}

// Where the load lock's hook parks the next thread that takes the lock once
// armed: as a thread that maps an object (the loader's state says objects
// are being added), until the fork has begun.
std::atomic<bool> parkArmed{false};
// Both pointers are set before parkArmed is stored as true; the hook follows them after it has
// seen that flag.
std::atomic<bool>* parkRelease = nullptr;
std::atomic<bool>* parkInside = nullptr;

// Stands in for a slow load: marks the loader as adding objects, reports that it is inside, and
// holds the load lock until the fork has begun.
void parkInsideLoad() {
    // The exchange lets one thread through per arming; later holders of the lock return at once.
    if (!parkArmed.exchange(false)) return;
    auto* state = static_cast<r_debug*>(dlsym(RTLD_DEFAULT, "_r_debug"));
    state->r_state = r_debug::RT_ADD;
    *parkInside = true;
    while (!*parkRelease) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The state stays marked a little after the fork has begun, so a fork that did not wait for
    // the lock would copy the unfinished state into the child.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    state->r_state = r_debug::RT_CONSISTENT;
}

void waitFor(const std::atomic<bool>& flag) {
    while (!flag) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The first read of a library's getter binds it inside the load lock: a fork
// waits for it, and a child whose first act is a load (as a plug-in's or a
// name-service module's), then a getter of its own, ends under its alarm. The
// reader's library is a copy of the stand-in under a name of its own, so
// that the read is the process's first of it. No thread starts or ends
// across the fork.
TEST_F(DesiredValueReaderTest, AChildForkedWhileAReadBindsItsGetterLoadsAndReads) {
    // A static, so the handler is registered once however often the test runs in the process.
    static const bool registered = pthread_atfork(markForkBegun, nullptr, nullptr) == 0;
    ASSERT_TRUE(registered);
    vutest::TempDirectory directory;
    const std::string copy = directory.file("libvu-getter-copy.so");
    std::error_code error;
    std::filesystem::copy_file(auxtest::DriverGetterStub::kPath, copy, error);
    ASSERT_FALSE(error) << error.message();
    impexp::GetDesiredAttributeHelper reader(copy.c_str(), "vuDavuv3710_");
    miivi::IviWrapper wrapper(vi_);
    // begun is set by the fork handler, inside by the parked thread, finished when the read has
    // returned, and forked by the parent after fork. They live on this stack, so the thread is
    // joined before the test returns.
    std::atomic<bool> begun{false};
    std::atomic<bool> inside{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> forked{false};
    ViInt32 value = 0;
    parkRelease = &begun;
    parkInside = &inside;
    vudynlib::setLoadHook(parkInsideLoad);
    parkArmed = true;
    std::thread first([&] {
        reader.getAttributeViInt32(wrapper, "CH1", kInt32, &value);
        finished = true;
        // Keeps the thread alive until fork has returned, even if the read ends while the fork is
        // still waiting.
        waitFor(forked);
    });
    while (!inside && !finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The loop above also ends on finished, so a read that bypasses the hook fails here instead of
    // hanging the test.
    EXPECT_TRUE(inside) << "the getter was bound outside the load lock";
    // Must be set before fork. The handler then raises begun, the parked thread leaves the load
    // lock and the fork can go on; without it, each would wait for the other.
    forkBegun = &begun;
    const pid_t pid = fork();
    if (pid == 0) {
        // A child does not inherit a pending alarm, so it sets its own. Its exit code is 0 for a
        // bound getter, 1 for a failed dlopen and 2 for a null symbol; _exit keeps it from running
        // the parent's exit handlers.
        alarm(10);
        if (dlopen(nullptr, RTLD_NOW) == nullptr) _exit(1);
        const impexp::DriverGetter getter(copy, "vuDavuv3710_GetAttributeWithOptionsViInt32");
        _exit(getter.as<void*>() != nullptr ? 0 : 2);
    }
    // Release, join and hook removal come before the assertion on pid, because returning early
    // with a joinable thread would terminate the program.
    forkBegun = nullptr;
    forked = true;
    first.join();
    parkArmed = false;
    vudynlib::setLoadHook(nullptr);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                : "ended with " + std::to_string(WEXITSTATUS(status)) +
                                      " (127: the loader found its state inconsistent)");
    // The read that was parked across the fork still delivers its value in the parent.
    EXPECT_EQ(value, -7);
}

}  // namespace

}  // namespace get_desired_attribute_helper_test
