// Several real-device sessions in one process, each on its own board model,
// aligned by the synchronisation library stand-in through nothing but the
// callback records the sessions registered: afterwards the boards' trigger
// clocks and sample clocks are in phase with the master's, and a slave's
// records carry the master's trigger time.
#include <dlfcn.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/PlatformTesting.h"
#include "vu3710API.h"
#include "vu3710api/quorinch/QuorinStandIn.h"
#include "vu3710api/rocout/RoCoStandIn.h"
#include "vu3710api/vuUmbraCalData/CanonicalCalRecords.h"
#include "vu3710api/vusdo/api/RealDeviceSessions.h"
#include "vu3710api/vusdo/session/SyncTestScopes.h"
#include "vu3710api_exports/ExportTesting.h"
#include "vu3710u_testcontrol.h"
#include "vufpgamodel/AcquisitionModel.h"
#include "vufpgamodel/Board.h"
#include "vufpgamodel/BoardTiming.h"
#include "vufpgamodel/WorldTime.h"
#include "vuumbraconfig/ModelKinds.h"

namespace {

using export_test::lastError;
using vufpgamodel::Board;
using vufpgamodel::nanoseconds;
using vutest::OwnedStatus;

constexpr int32_t kProductCode = static_cast<int32_t>(vuumbraconfig::kProductCodeUmbra1GSps);
constexpr int32_t kFetchTimedOut = static_cast<int32_t>(0xBFFA81C0u);
constexpr int64_t kSamples = 200;
constexpr int32_t kInt16 = 2;
constexpr size_t kDevices = 3;
constexpr std::array<const char*, kDevices> kResources{"RIO0", "RIO1", "RIO2"};
// The numbers the sessions register under; the first device is the master.
constexpr std::array<uint32_t, kDevices> kKeys{3, 5, 7};
constexpr int32_t kMasterSession = 8634;
constexpr int32_t kRecordTimingEnabled = 8637;

// One TDC count: 10 ps, the fine step the alignment is held to.
constexpr int64_t kFineStep = nanoseconds(0.01);
constexpr int64_t kTriggerPeriod = nanoseconds(100);
constexpr int64_t kSamplePeriod = nanoseconds(1);

// Where a board's clocks start: a whole number of nanoseconds plus a
// fraction; the sample clock shares the fraction (the trigger clock ticks on
// its edges).
struct StartOffset {
    double wholeNs;
    double fractionNs;
};

std::string describe(const vuerr::Status& status) {
    return std::to_string(status.code) + " " + (status.jsonText() != nullptr ? status.jsonText() : "");
}

// The distance of a from b on a circle of the period, either way.
int64_t circularDistance(int64_t a, int64_t b, int64_t period) {
    int64_t d = (a - b) % period;
    if (d < 0) d += period;
    return std::min(d, period - d);
}

class AlignedDevicesTest : public session_test::RealDeviceSessions<kDevices> {
  protected:
    void SetUp() override {
        RealDeviceSessions::SetUp();
        QUORIN_REQUIRE_STAND_IN(quorin);
        ASSERT_TRUE(routeControl.available());
        // Every device's TDC and phase calibration as its board model has it:
        // 10 ps per TDC count, phase DAC code 2048 + 2e12 x phase.
        auto self = vutest::cal::canonicalSelfRecord();
        self.tdcCalibration = {0.0, 0.0025};
        self.phaseCalibration = {2048.0, 2e12};
        vutest::umbra::setArea(VU3710U_SELF, vutest::cal::selfBlob(self));
        lockCalls = engineFunction("testivi_lockCalls");
        unlockCalls = engineFunction("testivi_unlockCalls");
    }
    static Board& board(size_t k) { return Board::forResource(kResources[k]); }

    using Counter = int (*)();
    Counter engineFunction(const char* name) {
        void* library = dlopen(VU_TEST_IVI_LOCK_LIBRARY, RTLD_NOW);
        if (library == nullptr) return nullptr;
        engineHandles.emplace_back(library, &dlclose);
        return reinterpret_cast<Counter>(dlsym(library, name));
    }

    // Opens the three devices on the PXI reference (phase DAC usable), two
    // channels each, committed; every session takes the first as the timing
    // master and keeps record timing on.
    void openAndCommitAll() {
        for (size_t k = 0; k < kDevices; ++k) {
            SCOPED_TRACE(kResources[k]);
            ASSERT_EQ(vu3710API_OpenSession("PXI1Slot2", kResources[k], "Dev1", "umbra.lvbitx",
                                            false, kProductCode, &handles[k],
                                            static_cast<int32_t>(kKeys[k]), nullptr),
                      0)
                << lastError(0);
            export_test::configureTwoChannels(handles[k], kSamples, 1);
            ASSERT_EQ(vu3710API_SetAttributeString(handles[k], nullptr,
                                                   VUSCOPE_ATTR_INPUT_CLOCK_SOURCE, "VAL_PXI_CLK",
                                                   nullptr),
                      0)
                << lastError(handles[k]);
            OwnedStatus status;
            ASSERT_TRUE(quorin.setAttributeUInt32(kKeys[k], "", kMasterSession, kKeys[0], &status));
            ASSERT_TRUE(quorin.setAttributeBool(kKeys[k], "", kRecordTimingEnabled, true, &status));
            ASSERT_EQ(status.code, 0) << describe(status);
            ASSERT_EQ(vu3710API_Commit(handles[k], nullptr), 0) << lastError(handles[k]);
        }
    }

    void placeClocks(size_t k, StartOffset offset) {
        vufpgamodel::BoardTiming& timing = board(k).timing();
        timing.triggerClockStart = nanoseconds(offset.wholeNs + offset.fractionNs);
        timing.sampleClockStart = nanoseconds(offset.fractionNs);
    }

    void expectAlignedWithMaster(size_t k) {
        SCOPED_TRACE(kResources[k]);
        const int64_t at = vufpgamodel::WorldTime::instance().now();
        EXPECT_LE(circularDistance(board(k).timing().nextTriggerEdge(at),
                                   board(0).timing().nextTriggerEdge(at), kTriggerPeriod),
                  kFineStep);
        EXPECT_LE(circularDistance(board(k).timing().sampleClockPhase(),
                                   board(0).timing().sampleClockPhase(), kSamplePeriod),
                  kFineStep);
    }

    void synchronize(std::vector<uint32_t> slaves, OwnedStatus& status) {
        quorin.synchronize(kKeys[0], slaves.data(), slaves.size(), &status);
    }

    void closeAll() {
        for (unsigned long& handle : handles) {
            if (handle != 0) {
                EXPECT_EQ(vu3710API_CloseSession(handle, nullptr), 0);
            }
            handle = 0;
        }
    }

    // Trials of a run of the master and both slaves while the first slave is
    // closed on another thread after a random delay below maxDelay: its close
    // waits until the run has unlocked it, or, when it came first, the run
    // finds it gone once it holds its lock and fails for it; the run never
    // calls into a closed session.
    void closeASlaveDuringRuns(int trials, unsigned seed, std::chrono::microseconds maxDelay,
                               int32_t callbackDelayUs) {
        // A close that deadlocks with the run ends the program (SIGALRM)
        // instead of hanging it.
        alarm(120);
        std::mt19937 random(seed);
        for (int trial = 0; trial < trials; ++trial) {
            SCOPED_TRACE(trial);
            openAndCommitAll();
            quorin.setCallbackDelay(callbackDelayUs);
            OwnedStatus status;
            int32_t closed = 1;
            const auto delay = std::chrono::microseconds(random() % maxDelay.count());
            std::thread run([&] { synchronize({kKeys[1], kKeys[2]}, status); });
            std::thread closer([&] {
                std::this_thread::sleep_for(delay);
                closed = vu3710API_CloseSession(handles[1], nullptr);
            });
            run.join();
            closer.join();
            quorin.setCallbackDelay(0);
            handles[1] = 0;
            EXPECT_EQ(closed, 0);
            EXPECT_TRUE(status.code == 0 || status.code == VUQUORIN_STANDIN_NOT_REGISTERED)
                << describe(status);
            EXPECT_FALSE(quorin.registration(kKeys[1], nullptr, nullptr, nullptr, nullptr, nullptr));
            closeAll();
        }
        alarm(0);
    }

    quorin_test::QuorinStandIn quorin;
    session_test::ScopedDefaultFactory factory;
    session_test::ScopedIviEngine engine{VU_TEST_IVI_LOCK_LIBRARY};
    rocout_test::StandIn routeControl;
    std::vector<std::unique_ptr<void, int (*)(void*)>> engineHandles;
    Counter lockCalls = nullptr;
    Counter unlockCalls = nullptr;
};

// A table of start offsets: the master's and the two slaves'.
struct AlignmentCase {
    const char* name;
    std::array<StartOffset, kDevices> offsets;
};

void PrintTo(const AlignmentCase& c, std::ostream* out) {
    *out << c.name;
}

class AlignedDevicesAlignment : public AlignedDevicesTest,
                                public ::testing::WithParamInterface<AlignmentCase> {};

const AlignmentCase kAlignmentCases[] = {
    {"SlavesAheadAndBehind", {{{0, 0}, {3, 0.25}, {-7, -0.4}}}},
    {"MasterOffsetToo", {{{12, 0.17}, {-31, -0.33}, {45, 0.08}}}},
    {"NearlyHalfACycleApart", {{{-2, -0.05}, {48, 0.49}, {-49, -0.47}}}},
    {"FractionsOnly", {{{0, -0.21}, {0, 0.36}, {0, 0.02}}}},
};

// The callback log with each adjustment's value left out: the script's shape.
std::vector<std::string> scriptOf(std::vector<std::string> log) {
    for (std::string& line : log) {
        if (line.rfind("adjust", 0) == 0) {
            if (const size_t comma = line.find(','); comma != std::string::npos) {
                line = line.substr(0, comma) + ")";
            }
        }
    }
    return log;
}

std::vector<std::string> expectedScript(uint32_t master, const std::vector<uint32_t>& slaves) {
    std::vector<uint32_t> all{master};
    all.insert(all.end(), slaves.begin(), slaves.end());
    std::vector<std::string> script;
    const auto each = [&](const std::vector<uint32_t>& keys, const char* name) {
        for (uint32_t key : keys) script.push_back(std::string(name) + "(" + std::to_string(key) + ")");
    };
    each(all, "lock");
    for (uint32_t key : all) {
        for (const char* read : {"getAttributeString(%u,4872)", "getAttributeDouble(%u,4932)",
                                 "getAttributeInt32(%u,5145)"}) {
            char line[64];
            std::snprintf(line, sizeof line, read, key);
            script.emplace_back(line);
        }
    }
    for (uint32_t key : slaves) script.push_back("setAttributeString(" + std::to_string(key) + ",5172)");
    each(all, "commit");
    const auto measure = [&] {
        each(all, "startTdcMeasurement");
        each({master}, "sendSyncPulse");
        each(all, "readTdcMeasurement");
    };
    measure();
    for (uint32_t key : slaves) {
        each({key}, "adjustLockstepCoarse");
        each({key}, "adjustSampleClockTimebase");
    }
    measure();
    each(all, "disableTdc");
    each(slaves, "initiate");
    each({master}, "initiate");
    each(all, "isDone");
    each({all.rbegin(), all.rend()}, "unlock");
    return script;
}

TEST_F(AlignedDevicesTest, ThreeSessionsOnTheirOwnBoardsRegisterAndASecondOpenIsRefused) {
    openAndCommitAll();
    EXPECT_EQ(quorin.registrationCount(), kDevices);
    for (size_t k = 0; k < kDevices; ++k) {
        EXPECT_TRUE(quorin.registration(kKeys[k], nullptr, nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(board(k).openSessions(), 1u) << kResources[k];
        // The onboard clock locked to the PXI reference: the phase DAC at the
        // reference's code, so at phase 0.
        EXPECT_EQ(board(k).frontEndChips().phaseDac().code(0), 2048u) << kResources[k];
    }
    unsigned long again = 0;
    EXPECT_EQ(vu3710API_OpenSession("PXI1Slot2", kResources[1], "Dev1", "umbra.lvbitx", false,
                                    kProductCode, &again, 9, nullptr),
              static_cast<int32_t>(0xBFFA402Eu));
    EXPECT_EQ(again, 0u);
    EXPECT_EQ(quorin.registrationCount(), kDevices);
}

TEST_P(AlignedDevicesAlignment, EveryBoardEndsInPhaseWithTheMaster) {
    const AlignmentCase& c = GetParam();
    for (size_t k = 0; k < kDevices; ++k) placeClocks(k, c.offsets[k]);
    openAndCommitAll();
    for (size_t k = 1; k < kDevices; ++k) {
        const int64_t at = vufpgamodel::WorldTime::instance().now();
        EXPECT_GT(circularDistance(board(k).timing().nextTriggerEdge(at),
                                   board(0).timing().nextTriggerEdge(at), kTriggerPeriod),
                  kFineStep)
            << "not aligned before the run: " << kResources[k];
    }
    const int lockedBefore = lockCalls();
    const int unlockedBefore = unlockCalls();
    const size_t logBefore = quorin.log().size();

    OwnedStatus status;
    synchronize({kKeys[1], kKeys[2]}, status);
    ASSERT_EQ(status.code, 0) << describe(status);
    for (size_t k = 1; k < kDevices; ++k) expectAlignedWithMaster(k);

    const std::vector<std::string> log = quorin.log();
    EXPECT_EQ(scriptOf({log.begin() + static_cast<ptrdiff_t>(logBefore), log.end()}),
              expectedScript(kKeys[0], {kKeys[1], kKeys[2]}));
    EXPECT_EQ(lockCalls() - lockedBefore, static_cast<int>(kDevices));
    EXPECT_EQ(unlockCalls() - unlockedBefore, static_cast<int>(kDevices));
    // The second measurement finds every slave's trigger clock at the
    // master's (an edge a hair early is measured a trigger period later).
    double master = 0;
    ASSERT_TRUE(quorin.lastMeasurement(kKeys[0], 2, &master));
    for (size_t k = 1; k < kDevices; ++k) {
        double slave = 0;
        ASSERT_TRUE(quorin.lastMeasurement(kKeys[k], 2, &slave));
        EXPECT_LE(circularDistance(nanoseconds(slave * 1e9), nanoseconds(master * 1e9),
                                   kTriggerPeriod),
                  kFineStep + nanoseconds(0.0005))
            << kResources[k];
    }
}

INSTANTIATE_TEST_SUITE_P(StartOffsets, AlignedDevicesAlignment, ::testing::ValuesIn(kAlignmentCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The log lines added since before.
std::vector<std::string> logSince(const quorin_test::QuorinStandIn& quorin, size_t before) {
    const std::vector<std::string> log = quorin.log();
    return {log.begin() + static_cast<ptrdiff_t>(std::min(before, log.size())), log.end()};
}

TEST_F(AlignedDevicesTest, ASlavesRecordsTakeTheMastersTriggerTimeThroughTheLibrary) {
    // The master's synchronized reference trigger 37 ticks after its trigger.
    board(0).acquisition().setSynchronizedDelay(37);
    openAndCommitAll();
    OwnedStatus status;
    synchronize({kKeys[1], kKeys[2]}, status);  // ends with every acquisition done
    ASSERT_EQ(status.code, 0) << describe(status);

    std::vector<vu3710API_WaveformInfo> first, again, later;
    size_t before = quorin.log().size();
    export_test::fetchTwoChannels<int16_t>(handles[1], kInt16, kSamples, first);
    // The slave asked the library for the master's record 0, which the
    // library relayed to the master's timestamp adjuster.
    EXPECT_EQ(logSince(quorin, before), std::vector<std::string>{"getTimestampAdjustment(3,0)"});
    // Kept: the same record's next fetch asks no more.
    before = quorin.log().size();
    export_test::fetchTwoChannels<int16_t>(handles[1], kInt16, kSamples, again);
    EXPECT_TRUE(logSince(quorin, before).empty());
    EXPECT_EQ(again[0].relativeStartTime, first[0].relativeStartTime);

    // The master's trigger comes 10 ticks later in the next acquisition: the
    // slave's records move with it, by 10 ns.
    board(0).acquisition().setSynchronizedDelay(47);
    for (size_t k : {size_t{0}, size_t{1}}) {
        ASSERT_EQ(vu3710API_Initiate(handles[k], nullptr), 0) << lastError(handles[k]);
    }
    export_test::fetchTwoChannels<int16_t>(handles[1], kInt16, kSamples, later);
    for (size_t channel = 0; channel < 2; ++channel) {
        EXPECT_NEAR(later[channel].relativeStartTime - first[channel].relativeStartTime, 10e-9,
                    1e-15)
            << channel;
        EXPECT_EQ(later[channel].absoluteStartTime, first[channel].absoluteStartTime) << channel;
    }
}

TEST_F(AlignedDevicesTest, ClosingASlaveLeavesTheOthersRegisteredAndASecondRunAlignsTheRest) {
    placeClocks(1, {17, 0.3});
    placeClocks(2, {-23, -0.12});
    openAndCommitAll();
    OwnedStatus status;
    synchronize({kKeys[1], kKeys[2]}, status);
    ASSERT_EQ(status.code, 0) << describe(status);

    ASSERT_EQ(vu3710API_CloseSession(handles[1], nullptr), 0) << lastError(handles[1]);
    handles[1] = 0;
    EXPECT_EQ(quorin.registrationCount(), kDevices - 1);
    EXPECT_FALSE(quorin.registration(kKeys[1], nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(quorin.registration(kKeys[2], nullptr, nullptr, nullptr, nullptr, nullptr));

    // The remaining slave drifts off (its trigger clock 6.05 ns early), and
    // a run with the master and that slave brings it back.
    board(2).timing().triggerClockStart -= nanoseconds(6.05);
    board(2).timing().sampleClockStart -= nanoseconds(0.05);
    const int64_t at = vufpgamodel::WorldTime::instance().now();
    ASSERT_GT(circularDistance(board(2).timing().nextTriggerEdge(at),
                               board(0).timing().nextTriggerEdge(at), kTriggerPeriod),
              kFineStep);
    OwnedStatus second;
    synchronize({kKeys[2]}, second);
    ASSERT_EQ(second.code, 0) << describe(second);
    expectAlignedWithMaster(2);
    // The closed slave's board was left where the first run put it.
    expectAlignedWithMaster(1);
}

// Runs from random start offsets, each followed by a drift of the slaves and
// a second run, as a long-lived system sees them: the phase each slave already
// holds plus its new residual often leaves the phase DAC's period, and every
// run must still end with every slave within one fine step of the master.
TEST_F(AlignedDevicesTest, EveryRunOfARandomTableOfStartsDriftsAndReRunsEndsAligned) {
    openAndCommitAll();
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> whole(-40, 40);
    std::uniform_real_distribution<double> fraction(-0.499, 0.499);
    constexpr int kCases = 24;
    for (int i = 0; i < kCases; ++i) {
        std::ostringstream trace;
        trace << "case " << i << ":";
        for (size_t k = 0; k < kDevices; ++k) {
            const StartOffset start{static_cast<double>(whole(random)), fraction(random)};
            trace << " start " << start.wholeNs << "+" << start.fractionNs;
            placeClocks(k, start);
        }
        std::vector<StartOffset> drifts;
        for (size_t k = 1; k < kDevices; ++k) {
            drifts.push_back({static_cast<double>(whole(random) / 4), fraction(random)});
            trace << " drift " << drifts.back().wholeNs << "+" << drifts.back().fractionNs;
        }
        SCOPED_TRACE(trace.str());
        OwnedStatus first;
        synchronize({kKeys[1], kKeys[2]}, first);
        ASSERT_EQ(first.code, 0) << describe(first);
        for (size_t k = 1; k < kDevices; ++k) expectAlignedWithMaster(k);

        for (size_t k = 1; k < kDevices; ++k) {
            board(k).timing().triggerClockStart -=
                nanoseconds(drifts[k - 1].wholeNs + drifts[k - 1].fractionNs);
            board(k).timing().sampleClockStart -= nanoseconds(drifts[k - 1].fractionNs);
        }
        OwnedStatus second;
        synchronize({kKeys[1], kKeys[2]}, second);
        ASSERT_EQ(second.code, 0) << describe(second);
        for (size_t k = 1; k < kDevices; ++k) expectAlignedWithMaster(k);
        if (HasFailure()) break;
    }
}

TEST_F(AlignedDevicesTest, ASlaveWhoseTdcNeverFinishesStopsTheRunBeforeAnyAdjustment) {
    placeClocks(1, {4, 0.2});
    placeClocks(2, {-9, -0.3});
    openAndCommitAll();
    board(2).sync().tdc->busyPolls = -1;  // its measurement never ends
    std::array<uint16_t, kDevices> codes{};
    for (size_t k = 0; k < kDevices; ++k) codes[k] = board(k).frontEndChips().phaseDac().code(0);
    const int lockedBefore = lockCalls();
    const int unlockedBefore = unlockCalls();
    const size_t before = quorin.log().size();

    OwnedStatus status;
    synchronize({kKeys[1], kKeys[2]}, status);
    EXPECT_EQ(status.code, kFetchTimedOut) << describe(status);
    const std::vector<std::string> log = logSince(quorin, before);
    ASSERT_FALSE(log.empty());
    // The failed read is the last call but the unlocks.
    const std::vector<std::string> tail{"readTdcMeasurement(7)", "unlock(7)", "unlock(5)",
                                        "unlock(3)"};
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(log.end() - static_cast<ptrdiff_t>(tail.size()), log.end()),
              tail);
    EXPECT_EQ(lockCalls() - lockedBefore, static_cast<int>(kDevices));
    EXPECT_EQ(unlockCalls() - unlockedBefore, static_cast<int>(kDevices));
    for (size_t k = 0; k < kDevices; ++k) {
        SCOPED_TRACE(kResources[k]);
        EXPECT_EQ(board(k).sync().lockstep->starts(), 0u);
        EXPECT_EQ(board(k).frontEndChips().phaseDac().code(0), codes[k]);
    }
    // Unlocked: every session takes further calls.
    for (unsigned long handle : handles) {
        EXPECT_EQ(vu3710API_Initiate(handle, nullptr), 0) << lastError(handle);
    }
}

// Closes racing the library's calls into the closing session, with the test
// engine's lock, which counts and excludes nothing: the library alone must
// keep its calls away from freed sessions. The stand-in pauses before each
// callback, as a slow library does, so that a close lands inside a call.
using AlignedDevicesRaces = AlignedDevicesTest;

// The library relays a slave's question for the master's trigger time to the
// master's timestamp adjuster while the master closes: the close waits for
// the relayed call, and later questions find no master (answer 0).
TEST_F(AlignedDevicesRaces, AMasterClosedWhileItsTriggerTimeIsRelayedWaitsForTheRelay) {
    alarm(120);  // a close that deadlocks with the relay ends the program
    constexpr int kRelays = 4;
    for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(trial);
        openAndCommitAll();
        quorin.setCallbackDelay(100000);
        std::atomic<int> asking{0};
        std::atomic<bool> closed{false};
        std::vector<std::thread> relays;
        for (int r = 0; r < kRelays; ++r) {
            relays.emplace_back([&] {
                ++asking;
                for (bool last = false;; last = closed.load()) {
                    uint64_t numerator = 0;
                    uint64_t denominator = 0;
                    OwnedStatus status;
                    quorin.getRefTimestamp(kKeys[0], 0, &numerator, &denominator, &status);
                    if (last) break;
                }
            });
        }
        while (asking.load() < kRelays) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // inside the relayed calls
        EXPECT_EQ(vu3710API_CloseSession(handles[0], nullptr), 0) << lastError(handles[0]);
        handles[0] = 0;
        closed = true;
        for (std::thread& relay : relays) relay.join();
        quorin.setCallbackDelay(0);
        EXPECT_FALSE(quorin.registration(kKeys[0], nullptr, nullptr, nullptr, nullptr, nullptr));
        uint64_t numerator = 0;
        uint64_t denominator = 0;
        OwnedStatus status;
        EXPECT_EQ(quorin.getRefTimestamp(kKeys[0], 0, &numerator, &denominator, &status), 0u);
        closeAll();
    }
    alarm(0);
}

// A slave closed while a run synchronises it, under a lock that keeps neither
// from the other: the stand-in alone keeps the run out of the closed slave (a
// run of some 40 callbacks, 1 ms each).
TEST_F(AlignedDevicesRaces, ASlaveClosedDuringARunUnderALockThatExcludesNothingWaitsForTheRun) {
    closeASlaveDuringRuns(8, 25, std::chrono::microseconds(30000), 1000);
}

#ifdef VU_TEST_IVI_STANDIN_LIBRARY
// The sessions lock through the IVI engine stand-in, whose session lock is a
// real one: a run holds each session's lock from its first callback to its
// last, as the library does.
class AlignedDevicesUnderRealLocks : public AlignedDevicesTest {
  protected:
    void SetUp() override {
        AlignedDevicesTest::SetUp();
        ivi = dlopen(VU_TEST_IVI_STANDIN_LIBRARY, RTLD_NOW);
        ASSERT_NE(ivi, nullptr) << dlerror();
        auto makeSession = reinterpret_cast<void (*)(uint32_t, int32_t, int32_t)>(
            dlsym(ivi, "IviStandIn_SetAttributeViInt32"));
        ASSERT_NE(makeSession, nullptr);
        // Engine sessions under the numbers the device sessions register with.
        for (uint32_t key : kKeys) makeSession(key, 1, 0);
    }
    void TearDown() override {
        AlignedDevicesTest::TearDown();
        if (ivi != nullptr) {
            if (auto reset = reinterpret_cast<void (*)()>(dlsym(ivi, "IviStandIn_Reset")))
                reset();
            dlclose(ivi);
        }
    }

    session_test::ScopedIviEngine realLocks{VU_TEST_IVI_STANDIN_LIBRARY};
    void* ivi = nullptr;
};

// A slave closed while a run synchronises it: its close waits until the run
// has unlocked it, or, when it came first, the run finds it gone once it holds
// its lock and fails for it; the run never calls into a closed session.
TEST_F(AlignedDevicesUnderRealLocks, ASlaveClosedDuringARunWaitsForItOrFailsItCleanly) {
    closeASlaveDuringRuns(12, 11, std::chrono::microseconds(4000), 0);
}
#endif

}  // namespace
