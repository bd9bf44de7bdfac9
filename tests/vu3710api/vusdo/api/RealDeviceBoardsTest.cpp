// Three real-device sessions in one process, on the resources "RIO0", "RIO1"
// and "RIO2": each runs on its own board, its own reconfigurable-I/O server
// device and its own device utility board.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "codes/DeviceStatusCodes.h"
#include "vu3710API.h"
#include "vu3710api/rocout/RoCoStandIn.h"
#include "vu3710api/vusdo/api/RealDeviceSessions.h"
#include "vu3710api/vu3710API/hardware/UmbraHardwareTestRig.h"
#include "vu3710api/vuUmbraCalData/CanonicalCalRecords.h"
#include "vu3710api_exports/ExportTesting.h"
#include "vu3710u_testcontrol.h"
#include "vufpgamodel/AcquisitionModel.h"
#include "vufpgamodel/Board.h"
#include "vuumbraconfig/ModelKinds.h"

namespace real_device_boards_test {

namespace {

using export_test::lastError;

// Opens real-device sessions on three resource names through the exported functions and checks,
// against the board model behind each, that they work apart from one another. One index k ties
// together a resource name, a session handle, a board and a device path. A session goes from open
// through commit and initiate to a fetch, whose samples are compared with the pattern of the board
// with the same index. Open-session counts, read counts and channel gains then show whether a
// session reached a neighbour's board or calibration.
constexpr int32_t kProductCode = static_cast<int32_t>(vuumbraconfig::kProductCodeUmbra1GSps);
constexpr int32_t kInt16 = 2;
constexpr int64_t kSamples = 500;
constexpr std::array<const char*, 3> kResources{"RIO0", "RIO1", "RIO2"};

// The device path of resource k's device.
std::string devicePath(size_t k) {
    // Index 2 gives vu3710:1/17/2/0. The same text is compared with the device utility's log and
    // used to select a device in it, so both depend on this exact form.
    return "vu3710:1/17/" + std::to_string(k) + "/0";
}

// The number of handles asked of the base class must match the length of kResources, because
// openAll indexes both with the same k.
class RealDeviceBoardsTest : public session_test::RealDeviceSessions<3> {
  protected:
    static vufpgamodel::Board& board(size_t k) {
        return vufpgamodel::Board::forResource(kResources[k]);
    }

    static int32_t open(size_t k, unsigned long& into) {
        // Only the resource name varies between sessions; the other names are the same for all
        // three, so it alone decides which board is used.
        return vu3710API_OpenSession("PXI1Slot2", kResources[k], "Dev1", "umbra.lvbitx", false,
                                     kProductCode, &into, 3, nullptr);
    }
    void openAll() {
        for (size_t k = 0; k < handles.size(); ++k) {
            ASSERT_EQ(open(k, handles[k]), 0) << kResources[k] << ": " << lastError(0);
        }
    }

    // Two channels on the onboard sample clock, committed and initiated.
    static void commitAndInitiate(unsigned long handle) {
        // The settings must be in place before the commit, and the commit before the initiate. An
        // ASSERT that fails in here returns from this helper only, so callers check
        // HasFatalFailure before they fetch.
        export_test::configureTwoChannels(handle, kSamples, 1);
        ASSERT_EQ(vu3710API_SetAttributeString(handle, nullptr, VUSCOPE_ATTR_SAMP_CLK_TIMEBASE_SRC,
                                               "VAL_INTERNAL_TIMEBASE", nullptr),
                  0)
            << lastError(handle);
        ASSERT_EQ(vu3710API_Commit(handle, nullptr), 0) << lastError(handle);
        ASSERT_EQ(vu3710API_Initiate(handle, nullptr), 0) << lastError(handle);
    }

    // Fetches both channels of session k and checks them against its board's
    // pattern; the gains of the two channels.
    std::array<double, 2> fetchAndCheck(size_t k) {
        std::vector<vu3710API_WaveformInfo> info;
        const auto raw = export_test::fetchTwoChannels<int16_t>(handles[k], kInt16, kSamples, info);
        std::array<double, 2> gains{};
        for (size_t channel = 0; channel < 2; ++channel) {
            SCOPED_TRACE(channel);
            EXPECT_EQ(info[channel].sampleCount, kSamples);
            gains[channel] = info[channel].gain;
            for (size_t i = 0; i < static_cast<size_t>(kSamples); ++i) {
                // Fetched sample i is compared with word i of record 0, which relies on the record
                // starting at the board's first sample. The cast brings the model's word to the
                // width of the fetched codes.
                const auto expected =
                    static_cast<int16_t>(board(k).acquisition().expectedWord(0, i, channel));
                if (raw[channel][i] != expected) {
                    ADD_FAILURE() << kResources[k] << " sample " << i;
                    // One mismatch is enough: a wrong board would otherwise report up to 500
                    // failures per channel.
                    break;
                }
            }
        }
        return gains;
    }

    // The device paths the device utility was asked for.
    static std::set<std::string> pathsHandedOut() {
        std::set<std::string> paths;
        std::istringstream log(vu3710utest_log());
        const std::string call = "vu3710u_getDevicePath(";
        for (std::string line; std::getline(log, line);) {
            // Matches only at the start of the line. For device 0 the prefix has 22 characters,
            // the path 15 and the closing one 1, so a line of 38 yields 38 - 22 - 1 = 15
            // characters. The set drops repeated requests and their order.
            if (line.rfind(call, 0) == 0) {
                paths.insert(line.substr(call.size(), line.size() - call.size() - 1));
            }
        }
        return paths;
    }

    rocout_test::StandIn routeControl;
};

TEST_F(RealDeviceBoardsTest, ThreeSessionsEachAcquireOnTheirOwnBoard) {
    ASSERT_TRUE(routeControl.available());
    openAll();
    for (size_t k = 0; k < handles.size(); ++k) {
        SCOPED_TRACE(kResources[k]);
        // Two sessions on one board would show as 2 here and 0 on another.
        EXPECT_EQ(board(k).openSessions(), 1u);
        EXPECT_EQ(board(k).index(), k);
    }
    // Equality of the sets also rules out a request for a fourth device.
    EXPECT_EQ(pathsHandedOut(), (std::set<std::string>{devicePath(0), devicePath(1), devicePath(2)}));

    // All three acquisitions are started before the first fetch, so every board has a running
    // session of its own while one of them is read.
    for (size_t k = 0; k < handles.size(); ++k) {
        SCOPED_TRACE(kResources[k]);
        commitAndInitiate(handles[k]);
        if (HasFatalFailure()) return;
    }
    // Each fetch reads its own board's memory alone.
    for (size_t k = 0; k < handles.size(); ++k) {
        SCOPED_TRACE(kResources[k]);
        std::array<uint64_t, 3> before{};
        // Taken anew for each session, because the fetches before it have already raised the
        // counts of their own boards.
        for (size_t b = 0; b < 3; ++b) before[b] = board(b).callCount("VuFpgaDll_ReadFifoU64");
        fetchAndCheck(k);
        for (size_t b = 0; b < 3; ++b) {
            const uint64_t after = board(b).callCount("VuFpgaDll_ReadFifoU64");
            if (b == k) {
                EXPECT_GT(after, before[b]);
            } else {
                EXPECT_EQ(after, before[b]) << kResources[b];
            }
        }
    }
}

// Session 1 is the one refused a twin, closed and reopened, while sessions 0 and 2 must still
// acquire after the close.
TEST_F(RealDeviceBoardsTest, ASecondOpenOfOneResourceIsRefusedAndACloseLeavesTheOthersWorking) {
    ASSERT_TRUE(routeControl.available());
    openAll();
    unsigned long again = 0;
    EXPECT_EQ(open(1, again), static_cast<int32_t>(0xBFFA402Eu));
    EXPECT_EQ(again, 0u);
    // The refused open must neither add a session to board 1 nor disturb the others.
    for (size_t k = 0; k < handles.size(); ++k) EXPECT_EQ(board(k).openSessions(), 1u) << k;

    ASSERT_EQ(vu3710API_CloseSession(handles[1], nullptr), 0) << lastError(handles[1]);
    // The handle is no longer valid after the close; the slot takes the reopened session below.
    handles[1] = 0;
    EXPECT_EQ(board(1).openSessions(), 0u);
    EXPECT_EQ(board(0).openSessions(), 1u);
    EXPECT_EQ(board(2).openSessions(), 1u);
    for (const size_t k : {size_t{0}, size_t{2}}) {
        SCOPED_TRACE(kResources[k]);
        commitAndInitiate(handles[k]);
        if (HasFatalFailure()) return;
        fetchAndCheck(k);
    }
    // Released: the resource opens again, on its own board.
    ASSERT_EQ(open(1, handles[1]), 0) << lastError(0);
    EXPECT_EQ(board(1).openSessions(), 1u);
}

TEST_F(RealDeviceBoardsTest, ACalibrationAreaReachesOnlyItsDevice) {
    ASSERT_TRUE(routeControl.available());
    // Device 1: a self calibration of twice the canonical gains; device 2: a
    // corrupt self calibration area.
    auto self = vutest::cal::canonicalSelfRecord();
    // Doubled so that the gains reported for device 1 can be told from those of device 0.
    for (auto& entry : self.gainAndOffset.entries) entry.second.gain *= 2.0;
    const auto bytes = vutest::cal::selfBlob(self);
    // The selection decides which device the following area change applies to, and the null at the
    // end undoes it. The areas are prepared before the opens, since an open already fails on a
    // corrupt one.
    vu3710utest_selectDevice(devicePath(1).c_str());
    vutest::umbra::setArea(VU3710U_SELF, bytes);
    vu3710utest_selectDevice(devicePath(2).c_str());
    vu3710utest_setCorrupt(VU3710U_SELF, true);
    vu3710utest_selectDevice(nullptr);

    ASSERT_EQ(open(0, handles[0]), 0) << lastError(0);
    ASSERT_EQ(open(1, handles[1]), 0) << lastError(0);
    // This failure shows that the corruption reached device 2, and the two successful opens above
    // show that it reached neither of the others.
    EXPECT_EQ(open(2, handles[2]), vucodes::kSelfCalConstsInvalid.code) << lastError(0);
    EXPECT_EQ(handles[2], 0u);
    EXPECT_EQ(board(2).openSessions(), 0u);

    std::array<std::array<double, 2>, 2> gains{};
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(kResources[k]);
        commitAndInitiate(handles[k]);
        if (HasFatalFailure()) return;
        gains[k] = fetchAndCheck(k);
    }
    for (size_t channel = 0; channel < 2; ++channel) {
        // Only a difference is required, not a factor of 2. The raw codes were already checked
        // against each board's pattern, so the calibration shows in the gain and not in the codes.
        EXPECT_NE(gains[0][channel], gains[1][channel]) << channel;
    }
}

// Only a simulated session has a random generator to restart.
TEST_F(RealDeviceBoardsTest, ARealSessionRefusesToRestartTheSimulatedRandomNumbers) {
    ASSERT_EQ(open(0, handles[0]), 0) << lastError(0);
    // The refusal has to appear both as the returned code and in the error text stored for the
    // session.
    EXPECT_EQ(vu3710API_RestartSimulatedRandom(handles[0], 7, nullptr),
              static_cast<int32_t>(vucodes::kNotSupported.code));
    EXPECT_NE(lastError(handles[0]).find("0x11"), std::string::npos) << lastError(handles[0]);
}

}  // namespace

}  // namespace real_device_boards_test
