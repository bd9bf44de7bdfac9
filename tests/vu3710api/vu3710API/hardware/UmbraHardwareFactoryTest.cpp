#include "vu3710API/hardware/UmbraHardwareFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/status/Status.h"
#include "vu3710API/hardware/InstalledBitfile.h"
#include "vu3710API/hardware/UmbraBoardDriver.h"
#include "vu3710api/vu3710API/hardware/UmbraHardwareTestRig.h"

namespace vu3710API {
namespace {

using Events = std::vector<std::string>;
using vutest::umbra::BoardRig;

// The event list of an open whose first initiation succeeds: one initiation and its completion.
// Comparing the whole list also catches an extra or missing reset step.
const Events kOneReset{"initiate Dev1", "complete Dev1"};

class UmbraHardwareFactoryTest : public BoardRig {
  protected:
    OpenedUmbraBoard open(bool force = false, const std::string& bitfile = "umbra.lvbitx") {
        // "Dev1" is the name the reset is requested for, which is why it appears in the recorded
        // events.
        return openUmbraBoard("RIO0", bitfile, force, routeControl, "Dev1");
    }
    vutest::RaisedStatus openFailure(bool force = false,
                                     const std::string& bitfile = "umbra.lvbitx") {
        return vutest::captureRaisedStatus([&] { open(force, bitfile); },
                                           vutest::umbra::entryAsText);
    }
    size_t calls(const char* function) { return board().callCount(function); }
    static bool logged(const char* function) {
        return std::string(vu3710utest_log()).find(function) != std::string::npos;
    }
};

TEST_F(UmbraHardwareFactoryTest, CurrentImageIsNotDownloadedButTheResetIsCompleted) {
    const OpenedUmbraBoard opened = open();
    EXPECT_EQ(calls("VuFpgaDll_Download"), 0u);
    EXPECT_EQ(calls("VuFpgaDll_Run"), 0u);
    EXPECT_EQ(routeControl->events, kOneReset);
    EXPECT_NE(opened.session->getHandle(), 0u);
    EXPECT_EQ(opened.devicePath, kDevicePath);
    ASSERT_NE(opened.calibration, nullptr);
    // The session is still open because the returned board owns it; a temporary result would
    // already have closed it.
    EXPECT_EQ(board().openSessions(), 1u);
}

TEST_F(UmbraHardwareFactoryTest, StaleImageIsDownloadedAndRunInsideTheReset) {
    // Without force the clocking status decides: 1 leads to one download and one run, while the
    // status the rig starts with leads to neither.
    vu3710utest_setClockingStatus(1);
    open();
    EXPECT_EQ(calls("VuFpgaDll_Download"), 1u);
    EXPECT_EQ(calls("VuFpgaDll_Run"), 1u);
    EXPECT_TRUE(board().running());
    EXPECT_EQ(routeControl->events, kOneReset);
}

TEST_F(UmbraHardwareFactoryTest, ForcedDownloadDoesNotReadTheClockingStatus) {
    open(true);
    EXPECT_EQ(calls("VuFpgaDll_Download"), 1u);
    EXPECT_EQ(calls("VuFpgaDll_Run"), 1u);
    EXPECT_FALSE(logged("vu3710u_readClockingStatus"));
}

TEST_F(UmbraHardwareFactoryTest, FailedFirstResetInitiationIsRetriedOnce) {
    for (bool force : {false, true}) {
        SCOPED_TRACE(force);
        routeControl->events.clear();
        // A failed initiation is recorded too, so one failure gives two initiate events before the
        // single completion. Both values of force are tried because the retry must not depend on
        // whether a download follows.
        routeControl->initiateFailures = 1;
        open(force);
        EXPECT_EQ(routeControl->events,
                  (Events{"initiate Dev1", "initiate Dev1", "complete Dev1"}));
    }
}

TEST_F(UmbraHardwareFactoryTest, SecondFailedInitiationFailsTheOpenAndClosesTheSession) {
    // Two failures use up the single retry. No complete event is expected, because no reset was
    // ever started.
    routeControl->initiateFailures = 2;
    EXPECT_THROW(open(true), std::runtime_error);
    EXPECT_EQ(calls("VuFpgaDll_Download"), 0u);
    EXPECT_EQ(routeControl->events, (Events{"initiate Dev1", "initiate Dev1"}));
    EXPECT_EQ(board().openSessions(), 0u);
}

TEST_F(UmbraHardwareFactoryTest, FailedRunCompletesTheResetAndClosesTheSessionFirst) {
    board().failFunction("VuFpgaDll_Run", -61499);
    Events eventsAtCatch;
    // 99 cannot be mistaken for the 0 expected below, so the check fails if the handler never ran.
    size_t sessionsAtCatch = 99;
    // The events and session count are copied inside the handler to show that cleanup is already
    // finished when the caller sees the error, not at some later point.
    try {
        open(true);
        ADD_FAILURE() << "the open succeeded";
    } catch (const vuerr::Exception& error) {
        EXPECT_EQ(error.code(), -61499);
        eventsAtCatch = routeControl->events;
        sessionsAtCatch = board().openSessions();
    }
    EXPECT_EQ(eventsAtCatch, kOneReset);
    EXPECT_EQ(sessionsAtCatch, 0u);
    // Must be checked before the next line, whose second failing open closes another session.
    EXPECT_EQ(calls("VuFpgaDll_Close"), 1u);
    EXPECT_EQ(openFailure(true).errorConstant, "error______code");
}

TEST_F(UmbraHardwareFactoryTest, FailedDownloadCarriesItsStatus) {
    board().failFunction("VuFpgaDll_Download", -61498);
    const auto raised = openFailure(true);
    EXPECT_EQ(raised.code, -61498);
    EXPECT_EQ(raised.errorConstant, "error______code");
    EXPECT_TRUE(raised.entries.empty());
    EXPECT_EQ(calls("VuFpgaDll_Run"), 0u);
    EXPECT_EQ(routeControl->events, kOneReset);
}

TEST_F(UmbraHardwareFactoryTest, FailedOpenGivesFpgaStatusWithOneEmptyText) {
    board().failFunction("VuFpgaDll_Open", -61002);
    const auto raised = openFailure();
    EXPECT_EQ(raised.code, -61002);
    EXPECT_EQ(raised.errorConstant, "fpgaStatus");
    EXPECT_EQ(raised.entries, (std::vector<std::string>{""}));
    // No session came into being, so there is nothing to close, yet the reset was already under
    // way and still has to be completed.
    EXPECT_EQ(calls("VuFpgaDll_Close"), 0u);
    EXPECT_EQ(routeControl->events, kOneReset);
}

TEST_F(UmbraHardwareFactoryTest, FailingCompletionInTheGuardIsSwallowed) {
    board().failFunction("VuFpgaDll_Download", -61498);
    // The completion now fails while the download error is on its way out. The caller must still
    // get -61498, and the event list shows that the completion was attempted.
    routeControl->failComplete = true;
    EXPECT_EQ(openFailure(true).code, -61498);
    EXPECT_EQ(routeControl->events, kOneReset);
}

TEST_F(UmbraHardwareFactoryTest, CalibrationFailureClosesTheSessionAfterTheReset) {
    vu3710utest_setCorrupt(VU3710U_EXTERNAL, true);
    // The same code loadCalibrationData raises for corrupt external constants; as a signed 32-bit
    // value it is -1074098027.
    EXPECT_EQ(openFailure().code, static_cast<int32_t>(0xBFFA9095u));
    EXPECT_EQ(routeControl->events, kOneReset);
    EXPECT_EQ(board().openSessions(), 0u);
}

TEST_F(UmbraHardwareFactoryTest, SessionClosesWhenTheLastOwnerLetsGo) {
    {
        const OpenedUmbraBoard opened = open();
        EXPECT_EQ(calls("VuFpgaDll_Close"), 0u);
    }
    EXPECT_EQ(calls("VuFpgaDll_Close"), 1u);
    EXPECT_EQ(board().openSessions(), 0u);
}

TEST_F(UmbraHardwareFactoryTest, BitfileComesOnlyFromTheInstalledDirectory) {
    InstalledBitfileDirectoryOverride directory("/opt/vu/bitfiles");
    EXPECT_EQ(resolveInstalledBitfile("umbra.lvbitx"), "/opt/vu/bitfiles/umbra.lvbitx");
    EXPECT_EQ(resolveInstalledBitfile("/opt/vu/bitfiles/umbra.lvbitx"),
              "/opt/vu/bitfiles/umbra.lvbitx");
    // One model directory below the installed one.
    EXPECT_EQ(resolveInstalledBitfile("VU PXIe-3710/umbra.lvbitx"),
              "/opt/vu/bitfiles/VU PXIe-3710/umbra.lvbitx");
    EXPECT_EQ(resolveInstalledBitfile("/opt/vu/bitfiles/VU PXIe-3710/umbra.lvbitx"),
              "/opt/vu/bitfiles/VU PXIe-3710/umbra.lvbitx");
    // Besides paths outside the folder, the list holds forms that a simpler check would let
    // through. "sub/../evil.lvbitx" would resolve to a place inside the folder but is refused for
    // its "..", and "/opt/vu/bitfilesx/umbra.lvbitx" shares the folder's text as a prefix without
    // lying in it. "sub/deeper/umbra.lvbitx" is one level too deep.
    for (const char* refused :
         {"", ".", "..", "/tmp/evil.lvbitx", "../evil.lvbitx", "sub/../evil.lvbitx",
          "sub/deeper/umbra.lvbitx", "sub/", "/sub", "./umbra.lvbitx", "sub/..",
          "/opt/vu/bitfiles/../evil.lvbitx", "/opt/vu/bitfiles/", "/opt/vu/bitfiles//x",
          "/opt/vu/bitfilesx/umbra.lvbitx"}) {
        SCOPED_TRACE(refused);
        // The refusal names the path and the folder it must lie in.
        const vutest::RaisedStatus failure = vutest::captureRaisedStatus(
            [&] { open(false, refused); }, [](const rapidjson::Value& entry) {
                // An elaboration entry is given by its text alone and others as "usage: value",
                // which yields the "kUsageTypeFilePath: " line expected below.
                return vutest::memberText(entry, "type") == "elaboration"
                           ? vutest::memberText(entry, "usage")
                           : vutest::memberText(entry, "usage") + ": " +
                                 vutest::memberText(entry, "value");
            });
        EXPECT_EQ(failure.code, vuerr::kInvalidParameter);
        EXPECT_EQ(failure.entries,
                  (std::vector<std::string>{
                      "The bitfile is not a file of the installed bitfile folder /opt/vu/bitfiles.",
                      std::string("kUsageTypeFilePath: ") + refused}));
    }
    // A refused bitfile opens nothing and starts no reset.
    EXPECT_EQ(calls("VuFpgaDll_Open"), 0u);
    // The path is therefore checked before the device is touched at all.
    EXPECT_TRUE(routeControl->events.empty());
}

// Tests loading by device path, without opening a whole board. SetUp opens a model session and
// requests its path, since the utility refuses paths it has not handed out. Some tests call SetUp
// again for each case to start from fresh areas and an empty log.
class LoadCalibrationDataTest : public BoardRig {
  protected:
    void SetUp() override {
        BoardRig::SetUp();
        uint32_t handle = 0;
        ASSERT_EQ(board().open("b", "RIO0", &handle), 0);
        ASSERT_EQ(getDevicePath(handle), kDevicePath);
    }
    // Sums up the log as initials, always in the order F, E, S whatever order the reads came in.
    // The opening parenthesis in the search text keeps size queries out: "readFactoryCalDataSize("
    // does not match "readFactoryCalData(".
    static std::string blobReads() {
        std::string reads;
        const std::string log = vu3710utest_log();
        for (const char* area : {"Factory", "External", "Self"}) {
            if (log.find(std::string("read") + area + "CalData(") != std::string::npos) {
                reads += area[0];
            }
        }
        return reads;
    }
};

TEST_F(LoadCalibrationDataTest, ReadsTheBlobsAsked) {
    struct Case {
        bool external, self;
        const char* reads;
    };
    // Factory data is read in every case. Self without external is not listed because it is an
    // error, covered by the corruption test.
    for (const Case& c : {Case{true, true, "FES"}, Case{true, false, "FE"},
                          Case{false, false, "F"}}) {
        SCOPED_TRACE(c.reads);
        // Needed for each case: reads left in the log by the "FES" case would otherwise show up in
        // the later "FE" and "F" checks.
        SetUp();
        const auto data = loadCalibrationData(kDevicePath, c.external, c.self);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(blobReads(), c.reads);
    }
}

TEST_F(LoadCalibrationDataTest, LoadedDataMatchesTheBlobs) {
    const auto loaded = loadCalibrationData(kDevicePath, true, true);
    const vuUmbraCalData::UmbraCalData direct(vutest::cal::canonicalFactoryBlob(),
                                              vutest::cal::canonicalExternalBlob(),
                                              vutest::cal::canonicalSelfBlob());
    // Exact equality is right here, as both objects are built from the same blobs and evaluated at
    // the same point.
    EXPECT_EQ(loaded->evaluateTdcCalibration(10, 0.5), direct.evaluateTdcCalibration(10, 0.5));
}

TEST_F(LoadCalibrationDataTest, CorruptionIsReportedBeforeAnyBlobIsRead) {
    struct Case {
        int corruptArea;
        bool external, self;
        int32_t code;
        const char* constant;
    };
    // An area of -1 marks nothing as corrupt; that case asks for self data without external data,
    // a combination rejected as a software fault.
    for (const Case& c :
         {Case{VU3710U_EXTERNAL, true, true, static_cast<int32_t>(0xBFFA9095u),
               "vumxl::kErrorExtCalConstsInvalid"},
          Case{VU3710U_SELF, true, true, static_cast<int32_t>(0xBFFA9063u),
               "vumxl::kErrorSelfCalConstsInvalid"},
          Case{-1, false, true, vuerr::kSoftwareFault, "nVUAPALS100_tStatus_kSoftwareFault"}}) {
        SCOPED_TRACE(c.constant);
        // Both flags are cleared by hand because SetUp is not repeated here. The log therefore
        // keeps growing, and the empty blobReads() check covers the earlier cases as well.
        vu3710utest_setCorrupt(VU3710U_EXTERNAL, false);
        vu3710utest_setCorrupt(VU3710U_SELF, false);
        if (c.corruptArea >= 0) vu3710utest_setCorrupt(c.corruptArea, true);
        const auto raised = vutest::captureRaisedStatus(
            [&] { loadCalibrationData(kDevicePath, c.external, c.self); },
            vutest::umbra::entryAsText);
        EXPECT_EQ(raised.code, c.code);
        EXPECT_EQ(raised.errorConstant, c.constant);
        EXPECT_EQ(blobReads(), "");
    }
}

TEST_F(LoadCalibrationDataTest, EmptyAreaSaysTheCalibrationDataIsMissing) {
    struct Case {
        int emptyArea;
        bool external, self;
    };
    for (const Case& c : {Case{VU3710U_FACTORY, false, false}, Case{VU3710U_FACTORY, true, true},
                          Case{VU3710U_EXTERNAL, true, false}, Case{VU3710U_EXTERNAL, true, true},
                          Case{VU3710U_SELF, true, true}}) {
        SCOPED_TRACE(c.emptyArea);
        // Restores the area emptied by the previous case. If the factory area stayed empty, the
        // external and self cases would raise the same code for the wrong reason.
        SetUp();
        vu3710utest_setArea(c.emptyArea, nullptr, 0);
        const auto raised = vutest::captureRaisedStatus(
            [&] { loadCalibrationData(kDevicePath, c.external, c.self); },
            vutest::umbra::entryAsText);
        EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA9096u));
        EXPECT_EQ(raised.errorConstant, "vumxl::kErrorCalibrationDataMissing");
    }
}

TEST_F(LoadCalibrationDataTest, ShortBlobReadFailsTheLoad) {
    vu3710utest_setShortRead(VU3710U_EXTERNAL, 10);
    const auto raised = vutest::captureRaisedStatus(
        [&] { loadCalibrationData(kDevicePath, true, false); }, vutest::umbra::entryAsText);
    // A short read keeps the driver's own code and is not reported as missing calibration data.
    EXPECT_EQ(raised.code, vuerr::kOsFault);
}

}  // namespace
}  // namespace vu3710API
