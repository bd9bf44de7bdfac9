// The bridge on the device library fake: reads and writes, strings both
// ways, open, reopen and close, and the order of a fetch's pointers.
#include "vuDavuvSDI/SDI.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vu3710api/DeviceLibraryFake.h"
#include "vuDavuvCommon/RepCapParser.h"
#include "support/PlatformTesting.h"
#include "vuscope3710/BridgeSessionTesting.h"

namespace sdi_test {

namespace {

// Keeps the bit pattern while turning an unsigned hex literal into the signed status type.
constexpr int32_t code32(uint32_t code) {
    return static_cast<int32_t>(code);
}

// The tests use the ids just above this one for other value types, so that values of different
// types do not share an attribute.
constexpr int32_t kAttr = 1150001;

std::string g_delivered;
int g_deliveries = 0;
ViStatus g_deliveryResult = 0;
// The callback signature has no room for a context pointer, so what it receives goes into globals.
// The text is copied, as the caller's buffer need not outlive the call. Setting g_deliveryResult
// to an error plays a callback that refuses the value.
ViStatus deliver(ViSession, ViAttr, ViConstString value) {
    g_delivered = value;
    ++g_deliveries;
    return g_deliveryResult;
}

class Bridge : public vutest::BridgeSessionTest {
  protected:
    void SetUp() override {
        BridgeSessionTest::SetUp();
        // The fake is one instance for the whole process. It is reset before and after each test
        // so that values, scripted results and call counts do not leak between tests.
        fake().reset();
        g_delivered.clear();
        g_deliveries = 0;
        g_deliveryResult = 0;
    }
    void TearDown() override {
        fake().reset();
        BridgeSessionTest::TearDown();
    }
    static vufake::DeviceLibraryFake& fake() { return vufake::DeviceLibraryFake::instance(); }

    // A bridge opened on a simulating IVI session with driverSetup.
    void openSimulated(vuscopesdi::tSDI& sdi, const char* driverSetup = "") {
        // The session is kept because the bridge records its errors there. A failed ASSERT in this
        // helper leaves only the helper, not the test that called it.
        sim_ = simulatedSession(0x7A10, driverSetup);
        ASSERT_EQ(sdi.open(sim_, "PXI1Slot2", "RIO0", "", ""), 0);
        ASSERT_NE(sdi.handle(), 0u);
    }

    ViSession sim_ = 0;
};

// With options 1, a buffer that is too small yields the size needed: eight characters and the
// terminator make 9. A size of 5 still receives "ABCD" and a terminator, while size 0 or a null
// buffer receives nothing. A large enough buffer returns 0.
TEST_F(Bridge, StringReadIntoCallerBuffer) {
    vuscopesdi::tSDI sdi;
    openSimulated(sdi);
    fake().setString(sdi.handle(), "", kAttr, "ABCDEFGH");
    char buffer[16];
    // The filler makes sure that the terminator found later was written by the read.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(sdi.getAttributeWithOptionsViString("", kAttr, 1, 5, buffer, deliver), 9);
    EXPECT_STREQ(buffer, "ABCD");
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(sdi.getAttributeWithOptionsViString("", kAttr, 1, 0, buffer, deliver), 9);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(sdi.getAttributeWithOptionsViString("", kAttr, 1, 5, nullptr, deliver), 9);
    EXPECT_EQ(sdi.getAttributeWithOptionsViString("", kAttr, 1, 16, buffer, deliver), 0);
    EXPECT_STREQ(buffer, "ABCDEFGH");
    EXPECT_EQ(g_deliveries, 0);

    // Options 0: only the callback sees the value.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(sdi.getAttributeWithOptionsViString("", kAttr, 0, 16, buffer, deliver), 0);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(g_delivered, "ABCDEFGH");
    EXPECT_EQ(sdi.getAttributeViString("", kAttr, deliver), 0);
    // One delivery came from the read with options 0 and one from the plain read.
    EXPECT_EQ(g_deliveries, 2);

    // A refusing callback is the operation's error.
    g_deliveryResult = code32(0xBFFA0010u);
    EXPECT_EQ(sdi.getAttributeViString("", kAttr, deliver), code32(0xBFFA0010u));
    EXPECT_EQ(takeError(sim_).primary, code32(0xBFFA0010u));
}

TEST_F(Bridge, TypedReadsAndWrites) {
    vuscopesdi::tSDI sdi;
    openSimulated(sdi);
    EXPECT_EQ(sdi.setAttributeViInt32("0", kAttr, 42), 0);
    int32_t i32 = 0;
    EXPECT_EQ(sdi.getAttributeViInt32("0", kAttr, &i32), 0);
    EXPECT_EQ(i32, 42);
    EXPECT_EQ(sdi.getAttributeViInt32("0", kAttr, nullptr), 0);  // nothing written

    // The value needs more than 32 bits, so a cut anywhere on the way would show.
    EXPECT_EQ(sdi.setAttributeViInt64("", kAttr + 1, int64_t{1} << 40), 0);
    int64_t i64 = 0;
    EXPECT_EQ(sdi.getAttributeWithOptionsViInt64("", kAttr + 1, 1, &i64), 0);
    EXPECT_EQ(i64, int64_t{1} << 40);

    EXPECT_EQ(sdi.setAttributeViReal64("", kAttr + 2, 2.5), 0);
    double real = 0;
    EXPECT_EQ(sdi.getAttributeViReal64("", kAttr + 2, &real), 0);
    EXPECT_EQ(real, 2.5);

    EXPECT_EQ(sdi.setAttributeViBoolean("", kAttr + 3, 7), 0);
    // The high byte starts filled. On a little-endian machine, storing just one byte would leave
    // 0xFF01 instead of 1.
    ViBoolean flag = static_cast<ViBoolean>(0xFF00);
    EXPECT_EQ(sdi.getAttributeViBoolean("", kAttr + 3, &flag), 0);
    EXPECT_EQ(flag, 1);  // the device byte, zero-extended

    EXPECT_EQ(sdi.resetAttribute("", kAttr), 0);
    EXPECT_EQ(fake().callCount("vu3710API_ResetAttribute"), 1);

    // A read of an unsupported type succeeds and leaves the caller's variable alone.
    int32_t other = 5;
    EXPECT_EQ(sdi.getAttributeOtherType("", kAttr, &other), 0);
    EXPECT_EQ(other, 5);
}

TEST_F(Bridge, DeviceWarningsAndErrorsAreConvertedAndRecorded) {
    vuscopesdi::tSDI sdi;
    openSimulated(sdi);
    // A warning is returned to the caller and recorded like an error, though the write went
    // through.
    fake().scriptResult("vu3710API_SetAttributeInt32", kAttr, 0x3FFA4000);
    EXPECT_EQ(sdi.setAttributeViInt32("", kAttr, 1), 0x3FFA4000);
    EXPECT_EQ(takeError(sim_).primary, 0x3FFA4000);
    // A commit names no attribute, so the script matches any. It applies to one call, which is why
    // the next commit succeeds.
    fake().scriptResult("vu3710API_Commit", vufake::kAnyAttribute, code32(0xBFFA4100u));
    EXPECT_EQ(sdi.commit(), code32(0xBFFA4100u));
    EXPECT_EQ(takeError(sim_).primary, code32(0xBFFA4100u));
    // Each operation reports only its own failures.
    EXPECT_EQ(sdi.commit(), 0);
    EXPECT_EQ(sdi.uncommit(), 0);
    EXPECT_EQ(sdi.initiate(), 0);
    EXPECT_EQ(sdi.abort(), 0);
}

TEST_F(Bridge, SessionOperations) {
    vuscopesdi::tSDI sdi;
    openSimulated(sdi);
    fake().setSessionState(sdi.handle(), 4);
    int32_t state = 0;
    EXPECT_EQ(sdi.getSessionState(&state), 0);
    EXPECT_EQ(state, 4);
    // Completion shows on the second read: the first gives 0, the second 1. Starting from -1
    // proves that the first 0 was really written.
    fake().completeAfterReads(sdi.handle(), 2);
    int32_t acquisition = -1;
    EXPECT_EQ(sdi.getAcquisitionStatus(&acquisition), 0);
    EXPECT_EQ(acquisition, 0);
    EXPECT_EQ(sdi.getAcquisitionStatus(&acquisition), 0);
    EXPECT_EQ(acquisition, 1);
    const int32_t words[4] = {1, 2, 3, 4};
    fake().setStartTimestamp(sdi.handle(), words, 0.5);
    int32_t w[4] = {};
    double time = 0;
    // The four words go through separate pointers, so the last is checked against its own value,
    // 4.
    EXPECT_EQ(sdi.getStartTimestampInformation(&w[0], &w[1], &w[2], &w[3], &time), 0);
    EXPECT_EQ(w[3], 4);
    EXPECT_EQ(time, 0.5);
    EXPECT_EQ(sdi.sendSoftwareTriggerEdge(2), 0);
    EXPECT_EQ(sdi.writeCableSenseSignalEnable(1), 0);
    EXPECT_EQ(fake().callCount("vu3710API_SendSoftwareTriggerEdge"), 1);
    EXPECT_EQ(fake().callCount("vu3710API_WriteCableSenseSignalEnable"), 1);
}

TEST_F(Bridge, ClosedBridgePassesHandleZero) {
    vuscopesdi::tSDI sdi;
    openSimulated(sdi);
    // Saved before closing, since the bridge then reports handle 0 and the fake could no longer be
    // asked about the old one.
    const unsigned long handle = sdi.handle();
    EXPECT_EQ(sdi.close(), 0);
    EXPECT_EQ(sdi.handle(), 0u);
    EXPECT_FALSE(fake().isOpen(handle));
    EXPECT_EQ(sdi.close(), 0);  // nothing left to close
    // After closing, calls still go to the device library with handle 0, and its refusal comes
    // back as the error. It is recorded on the same session, so the bridge keeps that session
    // beyond close.
    EXPECT_EQ(sdi.setAttributeViInt32("", kAttr, 1), code32(0xBFFA1190u));
    EXPECT_EQ(takeError(sim_).primary, code32(0xBFFA1190u));
}

// Setup text is turned into device attributes at open. The noise value is divided by 100, so 5
// arrives as 0.05, while the memory size arrives unchanged. A setup with neither key leaves both
// attributes unset instead of writing a default.
TEST_F(Bridge, SimulatedOpenAppliesDriverSetup) {
    {
        vuscopesdi::tSDI sdi;
        openSimulated(sdi, "Noise:5;MemorySize:1000");
        EXPECT_EQ(fake().valueText(sdi.handle(), "", 1100124), "0.05");
        EXPECT_EQ(fake().valueText(sdi.handle(), "", 1100143), "1000");
        EXPECT_EQ(fake().callCount("vu3710API_OpenSimulatedSession"), 1);
        EXPECT_EQ(fake().callCount("vu3710API_OpenSession"), 0);
    }
    vuscopesdi::tSDI plain;
    openSimulated(plain, "Model:3710");
    EXPECT_FALSE(fake().hasValue(plain.handle(), "", 1100124));
    EXPECT_FALSE(fake().hasValue(plain.handle(), "", 1100143));
}

// A missing bitfile is refused before the device library is asked to open. The handle stays 0, and
// the error text carries the path so that a user can find the missing file.
TEST_F(Bridge, RealOpenWithoutBitfileOpensNothing) {
    vuscopesdi::tSDI sdi;
    IviStandIn_SetAttributeViInt32(vi_, 1100105, 0x7A10);
    const char* path = "/nonexistent/vu3710/bitfile.lvbitx";
    EXPECT_EQ(sdi.open(vi_, "PXI1Slot2", "RIO0", "PXI1Slot2", path), code32(0xBFFA9186u));
    EXPECT_EQ(sdi.handle(), 0u);
    EXPECT_EQ(fake().callCount("vu3710API_OpenSession"), 0);  // returned at once
    const vutest::RecordedError error = takeError(vi_);
    EXPECT_EQ(error.primary, code32(0xBFFA9186u));
    EXPECT_NE(error.elaboration.find(path), std::string::npos) << error.elaboration;
}

// A folder where the bitfile should be is no bitfile: refused as missing,
// before the device is asked.
TEST_F(Bridge, RealOpenOfAFolderOpensNothing) {
    vuscopesdi::tSDI sdi;
    IviStandIn_SetAttributeViInt32(vi_, 1100105, 0x7A10);
    char pattern[] = "/tmp/vuSDIfolderXXXXXX";
    // mkdtemp replaces the X characters in place, so the array must be writable and afterwards
    // holds the real folder name.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    EXPECT_EQ(sdi.open(vi_, "PXI1Slot2", "RIO0", "PXI1Slot2", pattern), code32(0xBFFA9186u));
    // The folder is removed before the checks; its name stays in the array for the search below.
    rmdir(pattern);
    EXPECT_EQ(sdi.handle(), 0u);
    EXPECT_EQ(fake().callCount("vu3710API_OpenSession"), 0);
    const vutest::RecordedError error = takeError(vi_);
    EXPECT_EQ(error.primary, code32(0xBFFA9186u));
    EXPECT_NE(error.elaboration.find(pattern), std::string::npos) << error.elaboration;
}

// Supplies a real but empty file, which is enough to get past the check for a missing bitfile,
// since the device library behind it is a fake.
class BridgeOnDisk : public Bridge {
  protected:
    void SetUp() override {
        Bridge::SetUp();
        char pattern[] = "/tmp/vuSDIbitfileXXXXXX";
        const int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        ::close(fd);
        bitfile_ = pattern;
        IviStandIn_SetAttributeViInt32(vi_, 1100105, 0x7A10);
        // The attribute has to be added before its value can be set.
        ASSERT_EQ(Ivi_AddAttributeViString(vi_, 1150375, "VUSCOPE_ATTR_FPGA_BITFILE_PATH", "",
                                           0, VI_NULL, VI_NULL),
                  VI_SUCCESS);
        ASSERT_EQ(Ivi_SetAttributeViString(vi_, "", 1150375, 0, bitfile_.c_str()), VI_SUCCESS);
    }
    void TearDown() override {
        // The framework runs this even after a test stopped at an ASSERT, so the temporary file
        // does not stay behind.
        std::remove(bitfile_.c_str());
        Bridge::TearDown();
    }
    std::string bitfile_;
};

// The first open, the reopen and the reopen with download make three device opens. Only the plain
// reopen releases routes, so that count stays at 1 after the download. The old handle must be
// closed, not leaked.
TEST_F(BridgeOnDisk, ReopenClosesOpensAndReleasesRoutes) {
    vuscopesdi::tSDI sdi;
    ASSERT_EQ(sdi.open(vi_, "PXI1Slot2", "RIO0", "PXI1Slot2", bitfile_.c_str()), 0);
    const unsigned long first = sdi.handle();
    EXPECT_EQ(sdi.reopen(), 0);
    EXPECT_FALSE(fake().isOpen(first));
    EXPECT_TRUE(fake().isOpen(sdi.handle()));
    EXPECT_EQ(fake().callCount("vu3710API_ReleaseAllRoutes"), 1);
    EXPECT_EQ(sdi.reopenWithDownload(), 0);
    EXPECT_EQ(fake().callCount("vu3710API_ReleaseAllRoutes"), 1);
    EXPECT_EQ(fake().callCount("vu3710API_OpenSession"), 3);
}

// The scripted error hits only the first attempt, and a second attempt then opens a session. The
// call still returns the first error, so an error here does not mean that the bridge is closed:
// its handle is live and has to be closed as usual.
TEST_F(BridgeOnDisk, FailedForcedDownloadReportsTheErrorAndKeepsTheRetry) {
    vuscopesdi::tSDI sdi;
    ASSERT_EQ(sdi.open(vi_, "PXI1Slot2", "RIO0", "PXI1Slot2", bitfile_.c_str()), 0);
    // Scripted after the initial open, so that it strikes the forced download.
    fake().scriptResult("vu3710API_OpenSession", vufake::kAnyAttribute, code32(0xBFFA4101u));
    EXPECT_EQ(sdi.reopenWithDownload(), code32(0xBFFA4101u));
    const unsigned long retried = sdi.handle();
    ASSERT_NE(retried, 0u);
    EXPECT_TRUE(fake().isOpen(retried));
    EXPECT_EQ(sdi.close(), 0);
    EXPECT_FALSE(fake().isOpen(retried));
}

TEST_F(Bridge, LocaleTextReachesTheDeviceAsUtf8) {
    // Copied into a string, because a later setlocale call may overwrite the text this pointer
    // refers to.
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    vuscopesdi::tSDI sdi;
    openSimulated(sdi);
    // Holds two-byte and three-byte characters. In this locale the text is already UTF-8, so the
    // same bytes must reach the device and come back.
    const char* text = "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC";
    EXPECT_EQ(sdi.setAttributeViString("", kAttr, text), 0);
    EXPECT_EQ(fake().valueText(sdi.handle(), "", kAttr), text);
    char buffer[32] = {};
    EXPECT_EQ(sdi.getAttributeWithOptionsViString("", kAttr, 1, sizeof buffer, buffer, deliver), 0);
    EXPECT_STREQ(buffer, text);
    // The locale belongs to the whole process and is put back for later tests. The checks above
    // use EXPECT, so a failure does not skip this line.
    std::setlocale(LC_CTYPE, previous.c_str());
}

TEST_F(Bridge, InvalidUtf8FromTheDeviceIsAnError) {
    vuscopesdi::tSDI sdi;
    openSimulated(sdi);
    // The last two bytes begin a three-byte character whose third byte is missing. Both ways of
    // reading must fail, and the callback must not see the broken text.
    fake().setString(sdi.handle(), "", kAttr, "ab\xE2\x82");
    char buffer[32] = {};
    EXPECT_EQ(sdi.getAttributeWithOptionsViString("", kAttr, 1, sizeof buffer, buffer, deliver),
              code32(0xBFFA941Bu));
    EXPECT_EQ(takeError(sim_).primary, code32(0xBFFA941Bu));
    EXPECT_EQ(sdi.getAttributeViString("", kAttr, deliver), code32(0xBFFA941Bu));
    EXPECT_EQ(g_deliveries, 0);
}

TEST_F(Bridge, FetchOrdersTheCallersPointersForTheDevice) {
    vuscopesdi::tSDI sdi;
    openSimulated(sdi);
    ASSERT_EQ(Ivi_BuildChannelTable(sim_, "0,1", VI_FALSE, VI_NULL), VI_SUCCESS);
    vutest::OwnedStatus status;
    vuscopecommon::tDavuvChannelParser channels(sim_, "PXI1Slot2", status);
    ASSERT_EQ(status.code, 0);
    // The caller lists the channels in reverse of the device's order, so each pair within a record
    // has to be swapped.
    ASSERT_EQ(channels.parse("1,0"), 0);
    fake().setInt64(sdi.handle(), "", 1150503, 4);  // two records of two channels

    // One row of two samples for each of the four waveforms; the pointer array below follows the
    // caller's order.
    int32_t samples[4][2] = {};
    void* waveforms[4] = {samples[0], samples[1], samples[2], samples[3]};
    vu3710API_WaveformInfo information[4] = {};
    EXPECT_EQ(sdi.fetch(channels, 2, 4, waveforms, information, 1.5), 0);
    // The device's entry i (its ramp starts at i * 1000) lands at caller
    // positions 1, 0, 3, 2.
    EXPECT_EQ(samples[1][0], 0);
    EXPECT_EQ(samples[0][0], 1000);
    EXPECT_EQ(samples[3][0], 2000);
    EXPECT_EQ(samples[2][1], 3001);
    // The waveform information must move with its samples; the fake gives entry i the start time
    // i.
    EXPECT_EQ(information[1].absoluteStartTime, 0.0);
    EXPECT_EQ(information[0].absoluteStartTime, 1.0);
    EXPECT_EQ(information[3].absoluteStartTime, 2.0);
    EXPECT_EQ(information[2].absoluteStartTime, 3.0);

    std::vector<std::string> order;
    for (const vufake::DeviceCall& call : fake().calls()) {
        // Keeps only the fetch and its four attributes, so unrelated calls do not disturb the
        // comparison. Both settings must be written before the count is read, and the fetch comes
        // last.
        if (call.function.find("Fetch") != std::string::npos ||
            (call.attribute >= 1150500 && call.attribute <= 1150503)) {
            order.push_back(call.function + " " + std::to_string(call.attribute));
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"vu3710API_SetAttributeInt64 1150500",
                                               "vu3710API_SetAttributeInt32 1150502",
                                               "vu3710API_GetAttributeInt64 1150503",
                                               "vu3710API_Fetch 0"}));
    EXPECT_EQ(fake().valueText(sdi.handle(), "", 1150500), "2");
    EXPECT_EQ(fake().valueText(sdi.handle(), "", 1150502), "4");
}

TEST_F(Bridge, FetchStopsAtTheFirstDeviceError) {
    vuscopesdi::tSDI sdi;
    openSimulated(sdi);
    ASSERT_EQ(Ivi_BuildChannelTable(sim_, "0,1", VI_FALSE, VI_NULL), VI_SUCCESS);
    vutest::OwnedStatus status;
    vuscopecommon::tDavuvChannelParser channels(sim_, "PXI1Slot2", status);
    ASSERT_EQ(channels.parse("0"), 0);
    // The second of the two writes fails. The fetch must not follow, and the waveform pointer here
    // is null, so nothing could be stored through it.
    fake().scriptResult("vu3710API_SetAttributeInt32", 1150502, code32(0xBFFA4102u));
    void* waveforms[1] = {};
    vu3710API_WaveformInfo information[1] = {};
    EXPECT_EQ(sdi.fetch(channels, 2, 3, waveforms, information, 1.0), code32(0xBFFA4102u));
    EXPECT_EQ(fake().callCount("vu3710API_Fetch"), 0);
}

TEST_F(Bridge, QueryDeviceReadyFlagsAddsReady) {
    // The flag is added to what the caller already has, 0x100 | 0x10 = 0x110, so the variable must
    // be initialised first.
    uint32_t flags = 0x100;
    EXPECT_EQ(vuscopesdi::queryDeviceReadyFlags("PXI1Slot2", "", &flags), 0);
    EXPECT_EQ(flags, 0x110u);
}

}  // namespace

}  // namespace sdi_test
