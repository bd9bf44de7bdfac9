#include "vuDavuv3710_aux.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "codes/AuxStatusCodes.h"
#include "impexp/importexport/AuxiliaryInitialisation.h"
#include "impexp/importexport/ImportExportSession.h"
#include "miivi/iviwrapper/IviWrapper.h"
#include "support/PlatformTesting.h"
#include "support/vuapal/ForkGate.h"
#include "testing/GateBesideAWait.h"
#include "testing/WaitingFifoWriter.h"
#include "vuscope3710_aux/AuxTesting.h"
#include "vuscope3710_aux/impexp/DriverGetterStubAccess.h"

namespace auxiliary_exports_test {

namespace {

// ViStatus is a signed 32-bit number, so codes with the top bit set are written unsigned and cast:
// 0xBFFA0010 becomes -1074135024. A result below zero is thus an error, which lets the buffer
// export return either a size or a status.
constexpr ViStatus kInvalidValue = static_cast<ViStatus>(0xBFFA0010u);
constexpr ViStatus kBufferTooSmall = static_cast<ViStatus>(0xBFFA87B5u);
constexpr ViStatus kCorrupted = static_cast<ViStatus>(0xBFFA87B6u);
constexpr ViStatus kInvalidSession = static_cast<ViStatus>(0xBFFA1190u);

// The set-up gives the first three their values directly; the last two are the tests' own and must
// be added to the engine session before use.
constexpr ViAttr kLanguage = 1199999;
constexpr ViAttr kProductCode = 1100105;
constexpr ViAttr kResourceDescriptor = 1050304;
constexpr ViAttr kCount = 1150001;          // int32 of the test
constexpr ViAttr kTriggerSource = 1250013;  // string: a channel list

// A simulated stand-in session with what initialisation reads, the driver's
// getters answered by the stub; every initialised handle is closed again.
class AuxiliaryExportsTest : public auxtest::EngineSessionTest {
  protected:
    void SetUp() override {
        IviStandIn_Reset();
        IviStandIn_SetRecording(VI_TRUE);
        ASSERT_EQ(Ivi_SpecificDriverNew("vuDavuv", "Simulate=1,RangeCheck=1,Cache=0", &vi_),
                  VI_SUCCESS);
        // The replaced name outlives the fixture, so the previous one is kept for TearDown to put
        // back; otherwise later tests would still use the stub.
        previousLibrary_ =
            impexp_auxTemplate::replaceDriverLibraryName(auxtest::DriverGetterStub::kPath);
        IviStandIn_SetAttributeViInt32(vi_, kLanguage, 2);
        IviStandIn_SetAttributeViInt32(vi_, kProductCode, 0x3710);
        ASSERT_EQ(Ivi_SetAttributeViString(vi_, "", kResourceDescriptor, 0, "PXI1Slot2"),
                  VI_SUCCESS);
        // COUNT starts at 0 and has no callbacks, so the engine alone holds its value; tests use
        // other values, such as 5, 8 and 9, to see who wrote last.
        ASSERT_EQ(Ivi_AddAttributeViInt32(vi_, kCount, "COUNT", 0, 0, nullptr, nullptr, nullptr),
                  VI_SUCCESS);
        ASSERT_EQ(Ivi_AddAttributeViString(vi_, kTriggerSource, "TRIGGER_SOURCE", "", 0, nullptr,
                                           nullptr),
                  VI_SUCCESS);
    }
    void TearDown() override {
        vuDavuv3710_aux_Close(vi_);
        impexp_auxTemplate::replaceDriverLibraryName(previousLibrary_);
        EngineSessionTest::TearDown();
    }

    // Exports in two calls: size 0 with no buffer gives the bytes needed, terminating NUL
    // included, and the second call fills a buffer of exactly that size. The returned text is
    // without the NUL, so its size() is one less than the size needed. Failures are EXPECTs
    // because an ASSERT cannot be used in a function that returns a value.
    std::string exportText() {
        const ViInt32 needed = vuDavuv3710_aux_ExportAttributeConfigurationBuffer(vi_, 0, nullptr);
        EXPECT_GT(needed, 0);
        // Filled with '#' so that a NUL in the last place can only have been written by the
        // export.
        std::string text(static_cast<size_t>(needed), '#');
        EXPECT_EQ(vuDavuv3710_aux_ExportAttributeConfigurationBuffer(vi_, needed, text.data()), 0);
        EXPECT_EQ(text.back(), '\0');
        text.pop_back();
        return text;
    }
    // Reads the engine directly, not through the library. The starting -1 is a value no test sets,
    // so a failed read cannot pass for a real count.
    ViInt32 count() {
        ViInt32 value = -1;
        EXPECT_EQ(Ivi_GetAttributeViInt32(vi_, "", kCount, 0, &value), VI_SUCCESS);
        return value;
    }

    // Answers the getters that an export calls; tests also use it to hold one getter blocked and
    // to count the calls.
    auxtest::DriverGetterStub stub_;
    const char* previousLibrary_ = nullptr;
};

TEST_F(AuxiliaryExportsTest, InitializeWritesTheSessionIntoEveryHeader) {
    ASSERT_EQ(vuDavuv3710_aux_Initialize(vi_), VI_SUCCESS);
    const std::string text = exportText();
    // The options given to the engine come back with an empty "DriverSetup=" added at the end.
    EXPECT_NE(text.find("\"optionString\": \"Simulate=1,RangeCheck=1,Cache=0,DriverSetup=\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"resourceName\": \"PXI1Slot2\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"alias\": \"PXI1Slot2\""), std::string::npos) << text;
    // The model number is written in decimal: 0x3710 appears as 14096.
    EXPECT_NE(text.find("\"modelNumber\": " + std::to_string(0x3710)), std::string::npos) << text;
}

// Calls the header's read functions directly on a wrapper, with no Initialize, so each value can
// be changed between reads.
TEST_F(AuxiliaryExportsTest, HeaderReads) {
    miivi::IviWrapper wrapper(vi_);
    // Pairs of stored and expected language: 5 is passed through, while 6 and -1, on either side
    // of the accepted range, both read as 0 instead of failing.
    for (const auto& [stored, expected] :
         std::initializer_list<std::pair<ViInt32, int32_t>>{{5, 5}, {6, 0}, {-1, 0}, {0, 0}}) {
        IviStandIn_SetAttributeViInt32(vi_, kLanguage, stored);
        EXPECT_EQ(impexp_auxTemplate::readSessionLanguage(&wrapper), expected) << stored;
    }
    // A name of 300 characters is cut to its first 255, without an error.
    const std::string longName(300, 'r');
    ASSERT_EQ(Ivi_SetAttributeViString(vi_, "", kResourceDescriptor, 0, longName.c_str()),
              VI_SUCCESS);
    EXPECT_EQ(impexp_auxTemplate::readResourceName(&wrapper), longName.substr(0, 255));
    EXPECT_EQ(impexp_auxTemplate::readProductCode(&wrapper), 0x3710);
}

TEST_F(AuxiliaryExportsTest, ExportBufferThroughTheExport) {
    ASSERT_EQ(vuDavuv3710_aux_Initialize(vi_), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "", kCount, 0, 5), VI_SUCCESS);
    const std::string text = exportText();
    // Adds back the NUL that exportText removed, giving the exact size the export asks for.
    const ViInt32 needed = static_cast<ViInt32>(text.size() + 1);
    std::string buffer(static_cast<size_t>(needed), '#');
    // One byte too few is refused as a whole: the '#' filling must be untouched afterwards, so no
    // partial document is left in the caller's buffer.
    EXPECT_EQ(vuDavuv3710_aux_ExportAttributeConfigurationBuffer(vi_, needed - 1, buffer.data()),
              kBufferTooSmall);
    EXPECT_EQ(buffer, std::string(static_cast<size_t>(needed), '#'));
    EXPECT_EQ(takeErrorInfo(vi_).primary, kBufferTooSmall);
    // A negative size is an invalid value, not a buffer that is too small.
    EXPECT_EQ(vuDavuv3710_aux_ExportAttributeConfigurationBuffer(vi_, -1, buffer.data()),
              kInvalidValue);
    // A document of size 0 is refused as corrupted, although the buffer pointer is valid.
    EXPECT_EQ(vuDavuv3710_aux_ImportAttributeConfigurationBuffer(vi_, 0, buffer.data()),
              kCorrupted);
    EXPECT_EQ(vuDavuv3710_aux_ExportAttributeConfigurationFile(vi_, nullptr), kInvalidValue);
    EXPECT_EQ(vuDavuv3710_aux_ImportAttributeConfigurationFile(vi_, nullptr), kInvalidValue);

    // Moves the count away from the exported 5, so that reading 5 after the import shows that the
    // import set it.
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "", kCount, 0, 8), VI_SUCCESS);
    // The size here counts the terminating NUL; other tests pass text.size() without it, and both
    // forms are accepted.
    EXPECT_EQ(vuDavuv3710_aux_ImportAttributeConfigurationBuffer(vi_, needed, text.c_str()),
              VI_SUCCESS);
    EXPECT_EQ(count(), 5);
}

// A driver library that cannot be loaded fails both exports with the
// loader's code, and the elaboration names the library.
TEST_F(AuxiliaryExportsTest, AnUnloadableDriverLibraryIsNamedByBothExports) {
    constexpr const char* kMissing = "libno_such_driver_library.so.1";
    // Initialize still succeeds with this name, so the library is not needed until an export asks
    // for a getter.
    impexp_auxTemplate::replaceDriverLibraryName(kMissing);  // the fixture restores it
    ASSERT_EQ(vuDavuv3710_aux_Initialize(vi_), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "", kCount, 0, 5), VI_SUCCESS);
    // The returned status and the session's primary error must agree. Reading the information also
    // clears it, so the second export cannot pass on what the first one left.
    const auto expectNamed = [&](ViStatus status) {
        EXPECT_EQ(status, -52005);
        const auto info = takeErrorInfo(vi_);
        EXPECT_EQ(info.primary, -52005);
        EXPECT_NE(info.elaboration.find(std::string("Library Name: ") + kMissing), std::string::npos)
            << info.elaboration;
    };
    // 65536 bytes, ample for this small document, so that the failure seen is that of the loader
    // and not of the buffer's size.
    std::string buffer(1 << 16, '\0');
    expectNamed(vuDavuv3710_aux_ExportAttributeConfigurationBuffer(
        vi_, static_cast<ViInt32>(buffer.size()), buffer.data()));
    const std::string path = ::testing::TempDir() + "unloadable_driver_export.json";
    expectNamed(vuDavuv3710_aux_ExportAttributeConfigurationFile(vi_, path.c_str()));
    // Clears away the target in case one was made; the result is ignored because there may be
    // none.
    std::remove(path.c_str());
}

TEST_F(AuxiliaryExportsTest, SaveAndRestoreThroughTheExports) {
    ASSERT_EQ(vuDavuv3710_aux_Initialize(vi_), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "", kCount, 0, 5), VI_SUCCESS);
    // With no snapshot saved yet, a restore is refused as corrupted and leaves the count at 5.
    EXPECT_EQ(vuDavuv3710_aux_RestoreAttributes(vi_), kCorrupted);
    EXPECT_EQ(count(), 5);
    EXPECT_EQ(vuDavuv3710_aux_SaveAttributes(vi_), VI_SUCCESS);
    // The 9 is written after the save, so only the snapshot can bring the 5 back.
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "", kCount, 0, 9), VI_SUCCESS);
    EXPECT_EQ(vuDavuv3710_aux_RestoreAttributes(vi_), VI_SUCCESS);
    EXPECT_EQ(count(), 5);
}

TEST_F(AuxiliaryExportsTest, ADocumentOfAnotherInstrumentRetargetsOnlyTheRegisteredIds) {
    ASSERT_EQ(vuDavuv3710_aux_Initialize(vi_), VI_SUCCESS);
    // The value carries the session's own resource name, so the exported document holds that name
    // in this setting as well as in its header.
    ASSERT_EQ(Ivi_SetAttributeViString(vi_, "", kTriggerSource, 0, "PXI1Slot2/0"), VI_SUCCESS);
    std::string text = exportText();
    // Renames the instrument throughout the document, header included. The search can resume at
    // the same position because "DavuvA" does not contain "PXI1Slot2", so each replacement moves
    // the loop forward to its end.
    for (size_t at = text.find("PXI1Slot2"); at != std::string::npos;
         at = text.find("PXI1Slot2", at)) {
        text.replace(at, 9, "DavuvA");
    }
    // A value unlike both names: finding "PXI1Slot2/0" afterwards proves that the import wrote it
    // and turned "DavuvA/0" back into this session's name.
    ASSERT_EQ(Ivi_SetAttributeViString(vi_, "", kTriggerSource, 0, "other"), VI_SUCCESS);
    ASSERT_EQ(vuDavuv3710_aux_ImportAttributeConfigurationBuffer(
                  vi_, static_cast<ViInt32>(text.size()), text.c_str()),
              VI_SUCCESS)
        << takeErrorInfo(vi_).elaboration;
    ViChar value[64] = {};
    ASSERT_EQ(Ivi_GetAttributeViString(vi_, "", kTriggerSource, 0, sizeof value, value),
              VI_SUCCESS);
    EXPECT_STREQ(value, "PXI1Slot2/0");
}

TEST_F(AuxiliaryExportsTest, TheFrameReportsOnTheRightSession) {
    // Valid but never initialised: the error information is on vi.
    EXPECT_EQ(vuDavuv3710_aux_SaveAttributes(vi_), kInvalidSession);
    // The handle itself is valid, so the lock succeeds and the error can be left on that session.
    EXPECT_EQ(takeErrorInfo(vi_).primary, kInvalidSession);
    // An invalid handle fails to lock (the engine's own invalid-handle code),
    // reported on session 0.
    const int unlocks = IviStandIn_CallCount("Ivi_UnlockSession");
    // A handle that the engine never gave out, so already the lock fails.
    const ViStatus locked = vuDavuv3710_aux_SaveAttributes(vi_ + 1000);
    // The status is the same as for a session that was never initialised; what tells the two cases
    // apart is where the error information lies, here on session 0.
    EXPECT_EQ(locked, kInvalidSession);
    EXPECT_EQ(takeErrorInfo(VI_NULL).primary, locked);
    // A lock that was refused must not be followed by an unlock, which would have nothing to
    // release.
    EXPECT_EQ(IviStandIn_CallCount("Ivi_UnlockSession"), unlocks);
    // Close of an unknown handle, and a second Close, report on session 0.
    EXPECT_EQ(vuDavuv3710_aux_Close(vi_), kInvalidSession);
    EXPECT_EQ(takeErrorInfo(VI_NULL).primary, kInvalidSession);
    ASSERT_EQ(vuDavuv3710_aux_Initialize(vi_), VI_SUCCESS);
    EXPECT_EQ(vuDavuv3710_aux_Close(vi_), VI_SUCCESS);
    EXPECT_EQ(vuDavuv3710_aux_Close(vi_), kInvalidSession);
    // Every lock but the refused one was released.
    EXPECT_EQ(IviStandIn_CallCount("Ivi_LockSession"),
              IviStandIn_CallCount("Ivi_UnlockSession") + 1);
}

TEST_F(AuxiliaryExportsTest, AFailedInitializeReportsOnSessionZeroAndRegistersNothing) {
    // Makes the next read of an integer attribute fail inside the engine, which Initialize meets
    // while it collects the session's data.
    IviStandIn_SetNextResult("Ivi_GetAttributeViInt32", static_cast<ViStatus>(0xBFFA000Cu));
    EXPECT_EQ(vuDavuv3710_aux_Initialize(vi_), static_cast<ViStatus>(0xBFFA000Cu));
    EXPECT_EQ(takeErrorInfo(VI_NULL).primary, static_cast<ViStatus>(0xBFFA000Cu));
    // Has to be read before the SaveAttributes below, which leaves its own error on vi_.
    EXPECT_EQ(takeErrorInfo(vi_).primary, 0);
    EXPECT_EQ(vuDavuv3710_aux_SaveAttributes(vi_), kInvalidSession);
}

TEST_F(AuxiliaryExportsTest, AResourceNameTheLocaleCannotConvertFailsInitialize) {
    // The test program runs in the "C" locale, which has no byte above 127.
    ASSERT_EQ(Ivi_SetAttributeViString(vi_, "", kResourceDescriptor, 0, "PXI\xff"), VI_SUCCESS);
    // The engine accepted the name; it is the conversion inside Initialize that fails. Again the
    // error is on session 0 and nothing is registered, as the SaveAttributes below shows.
    EXPECT_EQ(vuDavuv3710_aux_Initialize(vi_), -52027);
    EXPECT_EQ(takeErrorInfo(VI_NULL).primary, -52027);
    EXPECT_EQ(vuDavuv3710_aux_SaveAttributes(vi_), kInvalidSession);
}

TEST_F(AuxiliaryExportsTest, ASecondInitializeKeepsTheFirstSession) {
    ASSERT_EQ(vuDavuv3710_aux_Initialize(vi_), VI_SUCCESS);
    // Holding this pointer keeps the first session's address in use, so a session made anew could
    // not compare equal by chance.
    const auto first = impexp_auxTemplate::getImportExportSession(vi_);
    EXPECT_EQ(vuDavuv3710_aux_Initialize(vi_), VI_SUCCESS);
    EXPECT_EQ(impexp_auxTemplate::getImportExportSession(vi_), first);
    // One reference is the library's and one is `first`; a third would mean that the repeated
    // Initialize had left a reference behind.
    EXPECT_EQ(first.use_count(), 2);
}

TEST_F(AuxiliaryExportsTest, CloseDuringABlockedExportFreesTheSessionAfterIt) {
    ASSERT_EQ(vuDavuv3710_aux_Initialize(vi_), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "", kCount, 0, 5), VI_SUCCESS);
    // A weak pointer, so that the test does not itself keep the session alive; the shared pointer
    // it is made from is gone at the end of the statement.
    std::weak_ptr<impexp_auxTemplate::ImportExportSessionBase> session =
        impexp_auxTemplate::getImportExportSession(vi_);
    // Set before the thread starts, so that the export cannot pass the getter of COUNT first.
    stub_.block(kCount, "");
    const int callsBefore = stub_.callCount();
    ViInt32 exported = -1;
    // Asking for the size alone is enough: the export builds the document to measure it, and so
    // calls the getters.
    std::thread exporter(
        [&] { exported = vuDavuv3710_aux_ExportAttributeConfigurationBuffer(vi_, 0, nullptr); });
    // Waits until the export has begun calling getters, so that Close meets it at work and not
    // before its start.
    while (stub_.callCount() == callsBefore)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Close returns although the getter is released only later, so it does not wait for the
    // running export.
    EXPECT_EQ(vuDavuv3710_aux_Close(vi_), VI_SUCCESS);
    // Close has dropped the library's reference, yet the export under way still holds the session
    // it works with.
    EXPECT_FALSE(session.expired());
    stub_.release();
    exporter.join();
    // An export that had begun before Close still ends with a proper size. The variable is read
    // after the join, so the two threads do not race for it.
    EXPECT_GT(exported, 0);
    // The export's reference was the last one, so the session is freed as soon as the export ends.
    EXPECT_TRUE(session.expired());
}

}  // namespace

namespace {

// The reason for a refused import reaches the session's error information.
TEST_F(AuxiliaryExportsTest, TheImportSizeLimitIsInTheErrorText) {
    ASSERT_EQ(vuDavuv3710_aux_Initialize(vi_), VI_SUCCESS);
    // An array and not a literal pointer, since mkdtemp writes the chosen name over the XXXXXX.
    char folder[] = "/tmp/aux_limitXXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/large.json";
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(descriptor, 0);
    // One byte over the limit: 16 * 1024 * 1024 + 1 is 16777217, against the 16777216 looked for
    // in the text below. Extending the empty file gives it that size without writing the data.
    EXPECT_EQ(::ftruncate(descriptor, 16 * 1024 * 1024 + 1), 0);
    ::close(descriptor);
    EXPECT_EQ(vuDavuv3710_aux_ImportAttributeConfigurationFile(vi_, path.c_str()),
              static_cast<ViStatus>(0xBFFA0003u));
    const std::string text = takeErrorInfo(vi_).elaboration;
    ::unlink(path.c_str());
    ::rmdir(folder);
    // The text must give the label, the limit as a decimal number and the reason; the status alone
    // would not tell this from other files that cannot be read.
    EXPECT_NE(text.find("Maximum Value"), std::string::npos) << text;
    EXPECT_NE(text.find("16777216"), std::string::npos) << text;
    EXPECT_NE(text.find(auxcodes::kFileTooLarge), std::string::npos) << text;
}

}  // namespace

namespace {

// What a path names is examined without opening it: a FIFO is refused by both
// file transfers, and a writer that waits for its reader is not released.
TEST_F(AuxiliaryExportsTest, AFifoIsRefusedByBothFileTransfersWithoutReleasingItsWriter) {
    ASSERT_EQ(vuDavuv3710_aux_Initialize(vi_), VI_SUCCESS);
    // Both transfers take a session and a path, so one loop can run them; they differ in the
    // status expected, one for a file that cannot be written and one for a file that cannot be
    // read.
    const struct {
        const char* name;
        ViStatus (*transfer)(ViSession, ViConstString);
        ViStatus expected;
    } transfers[] = {{"export", vuDavuv3710_aux_ExportAttributeConfigurationFile,
                      static_cast<ViStatus>(0xBFFA0004u)},
                     {"import", vuDavuv3710_aux_ImportAttributeConfigurationFile,
                      static_cast<ViStatus>(0xBFFA0003u)}};
    for (const auto& t : transfers) {
        SCOPED_TRACE(t.name);
        // A new FIFO and writer for each transfer, so that the first cannot influence what the
        // second finds.
        vutest::WaitingFifoWriter writer;
        ASSERT_TRUE(writer.started());
        EXPECT_EQ(t.transfer(vi_, writer.path().c_str()), t.expected);
        // A writer's blocking open of a FIFO returns once a reader opens it, so a writer that
        // still waits shows that the transfer never opened the path for reading.
        EXPECT_TRUE(writer.waiting());
    }
}

// The caller's reset of an import comes once the whole document has been
// read and checked, before the first value is set.
struct ResetSeen {
    int calls = 0;
    // Stays -1 unless a reset has read the count.
    ViInt32 countAtReset = -1;
    // Chosen by the test: the status that recordReset returns to the import.
    ViStatus result = VI_SUCCESS;
} resetSeen;

// Reads the count from inside the reset, which shows whether the import had already set values by
// then.
ViStatus recordReset(ViSession vi) {
    ++resetSeen.calls;
    Ivi_GetAttributeViInt32(vi, "", kCount, 0, &resetSeen.countAtReset);
    return resetSeen.result;
}

TEST_F(AuxiliaryExportsTest, AnImportAfterResetResetsOnlyADocumentItCanSet) {
    ASSERT_EQ(vuDavuv3710_aux_Initialize(vi_), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "", kCount, 0, 5), VI_SUCCESS);
    const std::string text = exportText();
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "", kCount, 0, 8), VI_SUCCESS);
    // The record is global and may hold what another test left, so it is cleared before the calls
    // are counted.
    resetSeen = {};

    // Documents that cannot be read or are refused: no reset.
    const std::string truncated = text.substr(0, text.size() / 2);
    // Half of a good document: it must be found unreadable before the reset is called.
    EXPECT_EQ(vuDavuv3710_aux_ImportAttributeConfigurationBufferAfterReset(
                  vi_, static_cast<ViInt32>(truncated.size()), truncated.c_str(), recordReset),
              kCorrupted);
    EXPECT_EQ(vuDavuv3710_aux_ImportAttributeConfigurationFileAfterReset(
                  vi_, "/nonexistent/configuration.json", recordReset),
              static_cast<ViStatus>(0xBFFA0003u));
    EXPECT_EQ(resetSeen.calls, 0);
    EXPECT_EQ(count(), 8);

    // A failing reset ends the import with its status, nothing set.
    constexpr ViStatus kResetError = static_cast<ViStatus>(0xBFFA4001u);
    // The document is now a good one, so the reset is reached, and its error is what the export
    // returns.
    resetSeen.result = kResetError;
    EXPECT_EQ(vuDavuv3710_aux_ImportAttributeConfigurationBufferAfterReset(
                  vi_, static_cast<ViInt32>(text.size()), text.c_str(), recordReset),
              kResetError);
    EXPECT_EQ(resetSeen.calls, 1);
    EXPECT_EQ(count(), 8);

    // A warning of the reset is the result of an import that succeeds.
    constexpr ViStatus kResetWarning = 0x3FFA4001;
    // A positive status is a warning, so the import goes on and sets the document's values.
    resetSeen.result = kResetWarning;
    EXPECT_EQ(vuDavuv3710_aux_ImportAttributeConfigurationBufferAfterReset(
                  vi_, static_cast<ViInt32>(text.size()), text.c_str(), recordReset),
              kResetWarning);
    // The counter was not cleared: one call from the failing reset and one from this.
    EXPECT_EQ(resetSeen.calls, 2);
    // The reset still saw 8 and the count is 5 afterwards, so the document's value was set after
    // the reset.
    EXPECT_EQ(resetSeen.countAtReset, 8);
    EXPECT_EQ(count(), 5);
}

// A setting of the test that refuses one value once armed, as a device may
// refuse to take back what it had accepted.
constexpr ViAttr kGuarded = 1150002;
// Global because the engine's write callback and the caller's reset are plain functions with no
// place for the test's own data.
struct Guard {
    bool armed = false;
    ViInt32 refused = 0;
} guard;

// Refuses only the one value, and only while armed. With 4 refused, the first write of 4 passes,
// the reset's 9 passes, and the later attempt to write 4 again fails.
ViStatus guardedWrite(ViSession, ViSession, ViConstString, ViAttr, ViInt32 value) {
    return guard.armed && value == guard.refused ? kInvalidValue : VI_SUCCESS;
}

// A caller's reset that changes the guarded setting, arms the refusal of its
// value before, and fails with its own error information.
ViStatus resetThatCannotBeUndone(ViSession vi) {
    // The setting must really change here, or there would be nothing to put back.
    Ivi_SetAttributeViInt32(vi, "", kGuarded, 0, 9);
    guard.armed = true;
    Ivi_SetErrorInfo(vi, VI_FALSE, static_cast<ViStatus>(0xBFFA4001u), 0, "The reset failed.");
    return static_cast<ViStatus>(0xBFFA4001u);
}

// A failed import that cannot put a setting back says so before its own
// error text, which stays; its status is the failure's.
TEST_F(AuxiliaryExportsTest, AFailedImportThatCannotPutASettingBackSaysSo) {
    // The session is simulated, and the engine then leaves out an attribute's callbacks unless
    // this flag is given; without it guardedWrite would never be asked.
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi_, kGuarded, "GUARDED", 0, IVI_VAL_USE_CALLBACKS_FOR_SIMULATION, nullptr,
                                      guardedWrite, nullptr),
              VI_SUCCESS);
    ASSERT_EQ(vuDavuv3710_aux_Initialize(vi_), VI_SUCCESS);
    // Names 4 as the refused value but leaves the guard unarmed, so that the next line can set it.
    guard = {false, 4};
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "", kGuarded, 0, 4), VI_SUCCESS);
    const std::string text = exportText();
    // The reset changes 4 to 9, arms the guard and fails; the import then tries to write the 4
    // again, which guardedWrite refuses.
    EXPECT_EQ(vuDavuv3710_aux_ImportAttributeConfigurationBufferAfterReset(
                  vi_, static_cast<ViInt32>(text.size()), text.c_str(), resetThatCannotBeUndone),
              static_cast<ViStatus>(0xBFFA4001u));
    // The guard is global, so it is disarmed as soon as the import is over.
    guard.armed = false;
    ViStatus primary = 0, secondary = 0;
    ViChar elaboration[IVI_MAX_MESSAGE_BUF_SIZE] = "";
    ASSERT_EQ(Ivi_GetErrorInfo(vi_, &primary, &secondary, elaboration), VI_SUCCESS);
    EXPECT_EQ(primary, static_cast<ViStatus>(0xBFFA4001u));
    // The library's sentence, with the number of settings, stands before the text that the reset
    // had left on the session.
    EXPECT_STREQ(elaboration,
                 "1 setting could not be put back as before the import: an acquisition initiated "
                 "before it that depends on them is discarded. The reset failed.");
    ViInt32 guarded = 0;
    ASSERT_EQ(Ivi_GetAttributeViInt32(vi_, "", kGuarded, 0, &guarded), VI_SUCCESS);
    // The reset's value is still in place, as the message says.
    EXPECT_EQ(guarded, 9);
}

// A setting of the test that the user never sets.
constexpr ViAttr kNeverSet = 1150003;

// A caller's reset that resets the user's setting, writes one the user never
// set without marking it, and fails.
ViStatus resetBeyondTheUserSettings(ViSession vi) {
    Ivi_ResetAttribute(vi, "", kCount);
    // Without this flag the write would mark the setting as the user's, and the entries compared
    // below could not differ.
    Ivi_SetAttributeViInt32(vi, "", kNeverSet, IVI_VAL_DONT_MARK_AS_SET_BY_USER, 9);
    return static_cast<ViStatus>(0xBFFA4001u);
}

// A failed import with a caller's reset puts the user's settings back
// through every entry; the entries for a reset of the user's settings only
// leave what the reset wrote beyond them, the others put that back too.
TEST_F(AuxiliaryExportsTest, TheEntriesForAResetOfTheUserSettingsPutBackOnlyThose) {
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi_, kNeverSet, "NEVER_SET", 0, 0, nullptr, nullptr, nullptr),
              VI_SUCCESS);
    ASSERT_EQ(vuDavuv3710_aux_Initialize(vi_), VI_SUCCESS);
    const std::string file = ::testing::TempDir() + "import_after_reset.json";
    using Entry = ViStatus (*)(ViSession, const std::string&, const std::string&);
    // The last column is the value of NEVER_SET after the failed import: 3 where everything the
    // reset wrote is undone, 9 where only the user's settings are. Each lambda takes both the text
    // and the path, and ignores the one its entry does not need, so one loop can call all four.
    const struct {
        const char* name;
        Entry import;
        ViInt32 neverSetAfter;
    } cases[] = {
        {"buffer, any reset",
         [](ViSession vi, const std::string& text, const std::string&) {
             return vuDavuv3710_aux_ImportAttributeConfigurationBufferAfterReset(
                 vi, static_cast<ViInt32>(text.size()), text.c_str(), resetBeyondTheUserSettings);
         },
         3},
        {"file, any reset",
         [](ViSession vi, const std::string&, const std::string& path) {
             return vuDavuv3710_aux_ImportAttributeConfigurationFileAfterReset(vi, path.c_str(),
                                                                             resetBeyondTheUserSettings);
         },
         3},
        {"buffer, a reset of the user's settings",
         [](ViSession vi, const std::string& text, const std::string&) {
             return vuDavuv3710_aux_ImportAttributeConfigurationBufferAfterUserReset(
                 vi, static_cast<ViInt32>(text.size()), text.c_str(), nullptr,
                 resetBeyondTheUserSettings);
         },
         9},
        {"file, a reset of the user's settings",
         [](ViSession vi, const std::string&, const std::string& path) {
             return vuDavuv3710_aux_ImportAttributeConfigurationFileAfterUserReset(
                 vi, path.c_str(), nullptr, resetBeyondTheUserSettings);
         },
         9},
    };
    // Each case starts from COUNT 5, set by the user, and NEVER_SET 3, not marked; the reset then
    // changes both and fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "", kCount, 0, 5), VI_SUCCESS);
        // Sets the starting value without marking it, as the reset does; a marked setting would
        // count as the user's and be put back through every entry.
        ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "", kNeverSet, IVI_VAL_DONT_MARK_AS_SET_BY_USER, 3), VI_SUCCESS);
        const std::string text = exportText();
        // The stream is a temporary, closed at the end of the statement, so the whole text is in
        // the file before the import reads it. The file is emptied first because all cases share
        // it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        EXPECT_EQ(c.import(vi_, text, file), static_cast<ViStatus>(0xBFFA4001u));
        EXPECT_EQ(count(), 5);
        // Putting a setting back covers its mark as set by the user, not just its value; later
        // exports and restores depend on both.
        EXPECT_TRUE(Ivi_AttributeWasSetByUser(vi_, "", kCount));
        ViInt32 neverSet = -1;
        ASSERT_EQ(Ivi_GetAttributeViInt32(vi_, "", kNeverSet, 0, &neverSet), VI_SUCCESS);
        EXPECT_EQ(neverSet, c.neverSetAfter);
        // Even where the 3 is put back, doing so must not turn it into a user setting.
        EXPECT_FALSE(Ivi_AttributeWasSetByUser(vi_, "", kNeverSet));
    }
    std::filesystem::remove(file);
}

}  // namespace

namespace {

// The temporary stream is closed at the end of the statement, so the text can be read back at
// once.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, which fails a comparison with the expected
// text.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An import follows a link as the export does: another user's link in a
// sticky folder that everyone may write to, to a private file of this
// process's user, is refused with the export's sentence, and nothing is reset
// or set.
TEST_F(AuxiliaryExportsTest, AnImportRefusesAnotherUsersLinkInAStickyFolderAndSetsNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
    ASSERT_EQ(vuDavuv3710_aux_Initialize(vi_), VI_SUCCESS);
    vutest::TempDirectory folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string shared = folder.path() + "/shared", hidden = folder.path() + "/private";
    ASSERT_EQ(::mkdir(shared.c_str(), 01777), 0);
    // The mode given to mkdir is reduced by the umask, so the sticky bit and write access for
    // everyone are set again here.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::mkdir(hidden.c_str(), 0700), 0);
    const std::string secret = hidden + "/secret.json", link = shared + "/cfg.json";
    // The private document holds 9 while the session is later set to 5, so any import through the
    // link would show in the count.
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "", kCount, 0, 9), VI_SUCCESS);
    ASSERT_EQ(vuDavuv3710_aux_ExportAttributeConfigurationFile(vi_, secret.c_str()), VI_SUCCESS);
    ASSERT_EQ(::symlink(secret.c_str(), link.c_str()), 0);
    // lchown changes the owner of the link itself; chown would follow it and change the private
    // file instead.
    ASSERT_EQ(::lchown(link.c_str(), 1000, 1000), 0);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "", kCount, 0, 5), VI_SUCCESS);
    resetSeen = {};
    // The same refusal is expected with and without a reset; the reset must not run before the
    // link has been checked.
    for (const bool withReset : {false, true}) {
        SCOPED_TRACE(withReset ? "with a reset" : "without a reset");
        EXPECT_EQ(withReset ? vuDavuv3710_aux_ImportAttributeConfigurationFileAfterReset(
                                  vi_, link.c_str(), recordReset)
                            : vuDavuv3710_aux_ImportAttributeConfigurationFile(vi_, link.c_str()),
                  static_cast<ViStatus>(0xBFFA0003u));
        const std::string text = takeErrorInfo(vi_).elaboration;
        EXPECT_NE(text.find(auxcodes::kLinkOfAnotherUser), std::string::npos) << text;
        EXPECT_EQ(count(), 5);
    }
    EXPECT_EQ(resetSeen.calls, 0);
    // The caller's own link there is followed.
    ASSERT_EQ(::lchown(link.c_str(), 0, 0), 0);
    // Same link, same document, only the link's owner changed: the success shows that it was the
    // owner that caused the refusals.
    EXPECT_EQ(vuDavuv3710_aux_ImportAttributeConfigurationFile(vi_, link.c_str()), VI_SUCCESS);
    EXPECT_EQ(count(), 9);
}

// Why a file cannot be written or read reaches the error text: the specific
// reason first and the system's text after it, for a target on a read-only mount (a file mounted over it, read-only or
// not, and a folder mounted read-only), and for a read error. The mounts are
// made in a thread's mount namespace of its own.
TEST_F(AuxiliaryExportsTest, TheReasonAFileCannotBeWrittenOrReadIsInTheErrorText) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount";
    ASSERT_EQ(vuDavuv3710_aux_Initialize(vi_), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "", kCount, 0, 5), VI_SUCCESS);
    vutest::TempDirectory folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string target = folder.path() + "/doc.json", handedIn = folder.path() + "/handed-in";
    const std::string locked = folder.path() + "/locked";
    // A folder beside the target that can be bound over itself and made read-only without
    // affecting the other files.
    ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
    writeText(locked + "/doc.json", "previous");
    const std::string systemsText = std::string(" ") + std::strerror(EROFS);
    // One row for each mount: the path to export to, what is bound where, whether it is read-only,
    // and the exact reason expected. EROFS belongs to the read-only mounts and EBUSY to the
    // writable mount point, which cannot be replaced by a rename.
    const struct {
        const char* name;
        std::string path;
        std::string mountedFrom;  // bound over the mount point (empty: the path's folder)
        std::string mountPoint;
        bool readOnly;
        std::string reason;
    } cases[] = {
        {"a file mounted read-only over the target", target, handedIn, target, true,
         auxcodes::kMountPointNotReplaced + systemsText},
        {"a file mounted over the target", target, handedIn, target, false,
         auxcodes::kMountPointNotReplaced + std::string(" ") + std::strerror(EBUSY)},
        {"a file in a folder mounted read-only", locked + "/doc.json", locked, locked, true,
         std::strerror(EROFS)},
        {"a new file in a folder mounted read-only", locked + "/new.json", locked, locked, true,
         auxcodes::kFolderNotWritable + systemsText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are written anew for each case, so that the checks after the export do not
        // depend on the case before.
        writeText(target, "previous");
        writeText(handedIn, "handed in");
        ViStatus status = 0;
        std::string text, mounted;
        // unshare moves only the calling thread into a mount namespace of its own, and that
        // namespace ends with the thread. The export must therefore run on this thread to see the
        // mounts, and the checks after the join see the files without them.
        std::thread([&] {
            // The order matters: the mounts are first made private, so that new ones do not spread
            // to the rest of the system, then the path is bound. Read-only needs a second call,
            // because a bind mount ignores that flag when it is first made.
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount(c.mountedFrom.c_str(), c.mountPoint.c_str(), nullptr, MS_BIND, nullptr) !=
                    0 ||
                (c.readOnly && ::mount(nullptr, c.mountPoint.c_str(), nullptr,
                                       MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)) {
                // A skip in here would only leave the lambda, so the reason is carried out and the
                // test is skipped after the join.
                mounted = "no mount: " + std::string(std::strerror(errno));
                return;
            }
            status = vuDavuv3710_aux_ExportAttributeConfigurationFile(vi_, c.path.c_str());
            text = takeErrorInfo(vi_).elaboration;
        }).join();
        if (!mounted.empty()) GTEST_SKIP() << mounted;
        EXPECT_EQ(status, static_cast<ViStatus>(0xBFFA0004u));
        // The whole text is compared, so nothing may stand before the reason or after the path.
        EXPECT_EQ(text, c.reason + "\nFile Path: " + c.path);
        // Read outside the thread's namespace, this is the file that lay under the mount; neither
        // it nor the one bound over it may have been changed by the refused export.
        EXPECT_EQ(fileText(target), "previous");
        EXPECT_EQ(fileText(handedIn), "handed in");
        EXPECT_EQ(fileText(locked + "/doc.json"), "previous");
    }
    // This file can be opened, but reading it at offset 0 fails with EIO, since no memory is
    // mapped at that address. It thus gives a read error that does not come from opening.
    EXPECT_EQ(vuDavuv3710_aux_ImportAttributeConfigurationFile(vi_, "/proc/self/mem"),
              static_cast<ViStatus>(0xBFFA0003u));
    EXPECT_EQ(takeErrorInfo(vi_).elaboration,
              std::string(std::strerror(EIO)) + "\nFile Path: /proc/self/mem");
    EXPECT_EQ(count(), 5);
}

}  // namespace


// The library's fork gate around its exports: a fork waits for a thread
// inside an export, and a thread waiting in what may reach the driver's
// exports (a driver getter, the caller's reset) is outside the gate, so that
// a fork goes on beside it.
namespace {

TEST_F(AuxiliaryExportsTest, AForkWaitsForAThreadInsideAnExport) {
    ASSERT_EQ(vuDavuv3710_aux_Initialize(vi_), VI_SUCCESS);
    const ViSession vi = vi_;
    // SaveAttributes stands for the exports here, as it needs no buffer or file; its result does
    // not matter, only that the thread is inside it.
    fork_test::expectForkWaitsForAThreadInside([vi] { (void)vuDavuv3710_aux_SaveAttributes(vi); });
}

// Atomic because the thread running the import and the one that watches it both use them.
std::atomic<bool> resetEntered{false};
std::atomic<bool> resetReleased{false};

// Reports its entry before it waits, so the test forks only when the import is truly inside the
// reset.
ViStatus blockingReset(ViSession) {
    resetEntered = true;
    while (!resetReleased) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return VI_SUCCESS;
}

TEST_F(AuxiliaryExportsTest, AForkGoesOnBesideAThreadInWhatMayReachTheDriver) {
    ASSERT_EQ(vuDavuv3710_aux_Initialize(vi_), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "", kCount, 0, 5), VI_SUCCESS);
    // The NUL is put back so that one size serves both calls: it is the buffer size the export
    // needs and a document size the import accepts.
    std::string document = exportText();
    document.push_back('\0');
    const ViSession vi = vi_;
    const auto size = static_cast<ViInt32>(document.size());
    // The getters' calls have stopped coming: the blocked one waits.
    const auto blockedInAGetter = [this] {
        const int calls = stub_.callCount();
        // No call yet means that the export has not reached the getters, which must not be taken
        // for a wait.
        if (calls == 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return stub_.callCount() == calls;
    };
    // Each entry gives the call to run on a thread, how to tell that it waits, and how to end the
    // wait. The document is captured by reference and outlives the loop that uses it.
    const fork_test::BlockingWait waits[] = {
        {"a driver getter",
         [vi, size] {
             std::string text(static_cast<size_t>(size), '\0');
             (void)vuDavuv3710_aux_ExportAttributeConfigurationBuffer(vi, size, text.data());
         },
         blockedInAGetter, [this] { stub_.release(); }},
        {"the caller's reset",
         [vi, size, &document] {
             (void)vuDavuv3710_aux_ImportAttributeConfigurationBufferAfterReset(
                 vi, size, document.data(), blockingReset);
         },
         [] { return resetEntered.load(); }, [] { resetReleased = true; }},
    };
    for (const fork_test::BlockingWait& wait : waits) {
        // Stub and flags are put back before each wait; a flag left true would make the second
        // wait look entered too early, or end at once.
        stub_.reset();
        // Only the first entry releases the stub, so a getter blocked during the second would have
        // nobody to end its wait. The comparison of addresses needs the loop to go by reference.
        if (&wait == &waits[0]) stub_.block(kCount, "");
        resetEntered = false;
        resetReleased = false;
        fork_test::expectForkGoesOnBeside(wait);
    }
}

// A fork handler calling the library while it is held for the fork: each of
// the twelve exports is refused at its entry, before its frame (no error
// information) and the session's lock; once the hold ends they are served.
TEST_F(AuxiliaryExportsTest, EveryExportCalledByTheForksHolderIsRefusedAtItsEntry) {
    ASSERT_EQ(vuDavuv3710_aux_Initialize(vi_), VI_SUCCESS);
    // Makes the snapshot that the last check restores, which fails if a refused call had closed
    // the session or lost the snapshot.
    ASSERT_EQ(vuDavuv3710_aux_SaveAttributes(vi_), VI_SUCCESS);
    const ViSession vi = vi_;
    char text[16] = "";
    const ViChar document[] = "{}";
    const std::string file = ::testing::TempDir() + "aux-fork-refusal.json";
    // The arguments are valid enough for a call that is refused at its entry; the null resets are
    // never reached. The size 3 for "{}" counts its NUL.
    const std::pair<const char*, std::function<ViStatus()>> calls[] = {
        {"Initialize", [vi] { return vuDavuv3710_aux_Initialize(vi); }},
        {"Close", [vi] { return vuDavuv3710_aux_Close(vi); }},
        {"SaveAttributes", [vi] { return vuDavuv3710_aux_SaveAttributes(vi); }},
        {"RestoreAttributes", [vi] { return vuDavuv3710_aux_RestoreAttributes(vi); }},
        {"ExportAttributeConfigurationBuffer",
         [&] { return vuDavuv3710_aux_ExportAttributeConfigurationBuffer(vi, sizeof text, text); }},
        {"ImportAttributeConfigurationBuffer",
         [&] { return vuDavuv3710_aux_ImportAttributeConfigurationBuffer(vi, 3, document); }},
        {"ImportAttributeConfigurationBufferAfterReset",
         [&] {
             return vuDavuv3710_aux_ImportAttributeConfigurationBufferAfterReset(vi, 3, document,
                                                                                 nullptr);
         }},
        {"ImportAttributeConfigurationBufferAfterUserReset",
         [&] {
             return vuDavuv3710_aux_ImportAttributeConfigurationBufferAfterUserReset(
                 vi, 3, document, nullptr, nullptr);
         }},
        {"ExportAttributeConfigurationFile",
         [&] { return vuDavuv3710_aux_ExportAttributeConfigurationFile(vi, file.c_str()); }},
        {"ImportAttributeConfigurationFile",
         [&] { return vuDavuv3710_aux_ImportAttributeConfigurationFile(vi, file.c_str()); }},
        {"ImportAttributeConfigurationFileAfterReset",
         [&] {
             return vuDavuv3710_aux_ImportAttributeConfigurationFileAfterReset(vi, file.c_str(),
                                                                               nullptr);
         }},
        {"ImportAttributeConfigurationFileAfterUserReset",
         [&] {
             return vuDavuv3710_aux_ImportAttributeConfigurationFileAfterUserReset(
                 vi, file.c_str(), nullptr, nullptr);
         }},
    };
    // Starts from clean error information, so that anything found after the hold must come from
    // one of the refused calls.
    Ivi_ClearErrorInfo(vi);
    nVUAPAL000::libraryForkGate.holdForFork();
    // Names every export that did not give the refusal code. They are collected and checked after
    // the release, because an assertion that left the test here would leave the gate held for the
    // tests that follow.
    std::string served;
    for (const auto& [name, call] : calls)
        if (call() != auxcodes::kCalledFromForkHandler.code) served += std::string(" ") + name;
    nVUAPAL000::libraryForkGate.releaseAfterFork();
    EXPECT_EQ(served, "");
    ViStatus primary = VI_SUCCESS, secondary = VI_SUCCESS;
    ViChar elaboration[IVI_MAX_MESSAGE_BUF_SIZE] = "";
    ASSERT_EQ(Ivi_GetErrorInfo(vi, &primary, &secondary, elaboration), VI_SUCCESS);
    EXPECT_EQ(primary, VI_SUCCESS) << elaboration;
    // The refused file export must not even have created its target.
    EXPECT_FALSE(std::filesystem::exists(file));
    // Served again: the session still initialised, its snapshot kept.
    EXPECT_EQ(vuDavuv3710_aux_RestoreAttributes(vi), VI_SUCCESS);
}

}  // namespace

}  // namespace auxiliary_exports_test
