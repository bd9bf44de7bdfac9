/*
 * Runs the TDC driver against a modelled board and compares both its results and the register
 * accesses that the engine recorded. The fixture builds the board and then a driver on block 703
 * with a linear calibration. Tests set the model's poll counts or raw word, call the driver and
 * look at the traffic or at the raised error. A time is the coarse count less a calibrated fine
 * correction, and the end-to-end tests go through reset, pulse, start and fetch in that order. The
 * driver writes through a shadow register map, so what goes out depends on what was written
 * before.
 */
#include "clatterTDC/ClatterTDC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "vu3710api/codegen/MapTestSupport.h"
#include "vu3710api/vuUmbraCalData/CanonicalCalRecords.h"
#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vu3710api/vusyncidl/SyncTestRig.h"
#include "vuUmbraCalData/UmbraCalData.h"
#include "vufpgamodel/WorldTime.h"
#include "vusyncidl/BasicLockstepGenerator.h"
#include "vusyncidl/BasicSyncPulseGenerator.h"

namespace {

using vuclattertdc::ClatterTDC;
using vumrecacq_test::Raised;
using vumrecacq_test::raisedBy;
using vuUmbraCalData::UmbraCalData;
using Status = nVUAPALS100::tStatus;

constexpr uint64_t kType = 703;
constexpr double kClockRate = 250e6;  // 4 ns
// The test calibration: 0.0025 x (fine x 4 ns), 10 ps per fine count, the
// board model's default TDC calibration.
constexpr double kPicosecondsPerFine = 10;
constexpr int64_t kEdge = vufpgamodel::nanoseconds(1000000);  // a trigger-clock edge

// Only the TDC coefficients vary; the rest of the self record and the other two blobs stay
// canonical. The list is a polynomial in the fine time, fine / clock rate, with the lowest power
// first. An empty list means no correction.
std::unique_ptr<UmbraCalData> calibrationWith(const std::vector<double>& tdc) {
    auto self = vutest::cal::canonicalSelfRecord();
    self.tdcCalibration = tdc;
    const auto factory = vutest::cal::canonicalFactoryBlob();
    const auto external = vutest::cal::canonicalExternalBlob();
    const auto selfBytes = vutest::cal::selfBlob(self);
    return std::make_unique<UmbraCalData>(factory, external, selfBytes);
}

// A measurement word: valid, the coarse count and the fine count.
constexpr uint64_t measurement(bool valid, uint64_t coarse, uint64_t fine) {
    // Bit 0 is the valid flag, bits 1 to 32 hold the coarse count and bits 33 to 48 the 16-bit
    // fine count. For example, measurement(true, 1, 2) is 1 | 2 | 2 << 33 = 0x400000003. The
    // arguments are not masked, so a coarse count above 32 bits would run into the fine field.
    return (valid ? 1 : 0) | coarse << 1 | fine << 33;
}

class TdcTest : public vutest::SyncBlockTest {
  protected:
    // The board has to exist before the driver, whose constructor checks the block's identity and
    // version.
    void SetUp() override {
        build();
        makeTdc(*calibration);
    }
    // Replaces the driver but not the board: the model keeps its raw word and settings, while the
    // new driver starts with a fresh register map.
    void makeTdc(const hsaiCommon::iHsaiSyncCalData& data) {
        tdc = std::make_unique<ClatterTDC>(data, space(kType), bus, kClockRate);
    }
    vufpgamodel::TdcModel& model() { return *blocks.tdc; }
    arm::RegisterMap& map() { return tdc->registerMap(); }
    // Reads of register offset seen so far.
    size_t readsOf(uint64_t offset) {
        size_t reads = 0;
        for (const Seen& s : seen(kType)) reads += !s.isWrite && s.offset == offset ? 1 : 0;
        return reads;
    }
    // Copies the records before clearing them, so that the next call returns only what happened in
    // between.
    std::vector<Seen> seenSinceCleared() {
        std::vector<Seen> all = seen(kType);
        engine().clearRecords();
        return all;
    }
    // Reset and armed, with the records cleared.
    void arm() {
        tdc->reset();
        tdc->start();
        engine().clearRecords();
    }

    // The slope is 10e-12 x 250e6 = 0.0025, so one fine count of 4 ns corrects by 10 ps. Being
    // declared before tdc, the data is destroyed after the driver that was given a reference to
    // it.
    std::unique_ptr<UmbraCalData> calibration =
        calibrationWith({0.0, kPicosecondsPerFine * 1e-12 * kClockRate});
    std::unique_ptr<ClatterTDC> tdc;
};

TEST_F(TdcTest, ResetDisablesResetsWaitsAndReenables) {
    // Two polls answer not done and the third done, which gives the reads 0, 0, 1 of register 9
    // below. The block is disabled before the strobe in register 8 and enabled again only once the
    // configuration word is in place.
    model().resetDonePolls = 2;
    tdc->reset();
    EXPECT_EQ(seenSinceCleared(), (std::vector<Seen>{{1, 0, true},
                                                     {8, 1, true},
                                                     {9, 0, false},
                                                     {9, 0, false},
                                                     {9, 1, false},
                                                     {7, 2000, true},
                                                     {1, 1, true}}));
    EXPECT_TRUE(model().enabled());
    EXPECT_EQ(model().configWord(), 2000u);
    // The configuration word is written once; the strobe clears in the shadow.
    model().resetDonePolls = 0;
    // Register 1 is written twice again because its value really changes, from 1 to 0 and back,
    // while register 7 already holds 2000.
    tdc->reset();
    EXPECT_EQ(seenSinceCleared(),
              (std::vector<Seen>{{1, 0, true}, {8, 1, true}, {9, 1, false}, {1, 1, true}}));
    EXPECT_EQ(model().resets(), 2u);
    uint64_t value = 1;
    map().get(0x00000008, value, status);
    EXPECT_EQ(value, 0u);
    EXPECT_FALSE(map().record(7).dirty);
}

TEST_F(TdcTest, ResetThatNeverEndsLeavesTheBlockDisabled) {
    // This first reset succeeds and leaves the block enabled, so the disabled state checked at the
    // end must come from the one that times out.
    tdc->reset();
    engine().clearRecords();
    // With -1 the model never reports the reset as done, and the driver has to give up by itself.
    model().resetDonePolls = -1;
    const Raised raised = raisedBy([&] { tdc->reset(); });
    EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA81C3));
    EXPECT_TRUE(raised.has("\"vusyncidl_debug\":\"Measurement primitive reset timeout\""))
        << raised.json;
    EXPECT_TRUE(raised.has("\"line\":64")) << raised.json;
    EXPECT_TRUE(raised.has("vusyncidl_errors::kErrorSynchronizationError")) << raised.json;
    EXPECT_FALSE(model().enabled());
    EXPECT_GT(readsOf(9), 1u);
    for (const Seen& s : seen(kType)) EXPECT_FALSE(s.isWrite && s.offset == 7);
}

TEST_F(TdcTest, FetchRefusesATimeoutBelowMinusOneBeforeAnyAccess) {
    const Raised raised = raisedBy([&] {
        uint32_t coarse = 0;
        uint16_t fine = 0;
        // A timeout of -1 is legal and means no limit, so -2 is the first value to be refused.
        tdc->fetch(-2, &coarse, &fine);
    });
    EXPECT_EQ(raised.code, -52005);
    EXPECT_TRUE(raised.has("\"vusyncidl_debug\":\"Timeout value cannot be less than -1\""))
        << raised.json;
    EXPECT_TRUE(raised.has("\"line\":117")) << raised.json;
    EXPECT_TRUE(raised.has("\"file\":\"clatterTDC/ClatterTDC\"")) << raised.json;
    EXPECT_TRUE(seen(kType).empty());
    // Null outputs are refused with the same code, also before the hardware is touched.
    EXPECT_EQ(raisedBy([&] { tdc->fetch(0, nullptr, nullptr); }).code, -52005);
    EXPECT_TRUE(seen(kType).empty());
}

// The fetch of one measurement word, with the code, coarse and fine it gives.
struct FetchCase {
    const char* what;
    uint64_t word;
    int32_t code;
    uint32_t coarse;
    uint16_t fine;
};

TEST_F(TdcTest, FetchReadsTheMeasurementThreeTimes) {
    // The driver adds 10 to the coarse count, so 90 gives 100. 0xFFFFFFF5 + 10 = 0xFFFFFFFF still
    // fits in 32 bits, while 0xFFFFFFF6 + 10 would wrap to 0 and is refused.
    const FetchCase cases[] = {
        {"coarse 0 is 10 periods", measurement(true, 0, 0), 0, 10, 0},
        {"fields apart", measurement(true, 90, 0x1234), 0, 100, 0x1234},
        {"largest count that does not wrap", measurement(true, 0xFFFFFFF5, 0xFFFF), 0, 0xFFFFFFFF,
         0xFFFF},
        {"a count that would wrap", measurement(true, 0xFFFFFFF6, 1),
         static_cast<int32_t>(0xBFFA81C1), 7, 7},
        {"all ones", measurement(true, 0xFFFFFFFF, 0), static_cast<int32_t>(0xBFFA81C1), 7, 7},
        {"not valid", measurement(false, 90, 5), static_cast<int32_t>(0xBFFA81C1), 7, 7},
    };
    for (const FetchCase& c : cases) {
        SCOPED_TRACE(c.what);
        model().rawMeasurement = c.word;
        engine().clearRecords();
        // A refused fetch must leave both outputs alone, which the refused cases show by expecting
        // this 7 again.
        uint32_t coarse = 7;
        uint16_t fine = 7;
        const Raised raised = raisedBy([&] { tdc->fetch(0, &coarse, &fine); });
        EXPECT_EQ(raised.code, c.code) << raised.json;
        EXPECT_EQ(coarse, c.coarse);
        EXPECT_EQ(fine, c.fine);
        // One busy poll, then a read per field until the one refused.
        const size_t reads = (c.word & 1) == 0 ? 1 : c.code != 0 ? 2 : 3;
        // The valid flag, the coarse count and the fine count are read in that order. An invalid
        // word therefore stops after one read, a count that would wrap after two, and a good word
        // takes three.
        EXPECT_EQ(readsOf(6), 1u);
        EXPECT_EQ(readsOf(0), reads);
        EXPECT_EQ(seen(kType).size(), 1 + reads);
        if (c.code != 0) {
            EXPECT_TRUE(raised.has(
                "\"vusyncidl_debug\":\"The fetched synchronization measurement is invalid\""))
                << raised.json;
        }
    }
    model().rawMeasurement = measurement(false, 0, 0);
    const Raised invalid = raisedBy([&] { tdc->fetchSeconds(0); });
    EXPECT_TRUE(invalid.has("\"line\":152")) << invalid.json;
    EXPECT_TRUE(invalid.has("vusyncidl_errors::kErrorSynchronizationMeasurementInvalid"));
}

TEST_F(TdcTest, FetchWaitsForBusyWithinItsTimeout) {
    // A busy count of -1 never clears.
    model().busyPolls = -1;
    arm();
    uint32_t coarse = 0;
    uint16_t fine = 0;
    // A timeout of 0 still allows one poll of busy. After the timeout the measurement word in
    // register 0 must not be read.
    const Raised raised = raisedBy([&] { tdc->fetch(0, &coarse, &fine); });
    EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA81C0));
    EXPECT_TRUE(raised.has("\"line\":142")) << raised.json;
    EXPECT_TRUE(raised.has("\"vusyncidl_debug\":\"Synchronization measurement Fetch timed out\""))
        << raised.json;
    EXPECT_FALSE(raised.has("mxlator")) << raised.json;
    EXPECT_EQ(readsOf(6), 1u);
    EXPECT_EQ(readsOf(0), 0u);

    // The polls a 3 ms limit allows, the last after the limit has passed.
    tdc->start();
    engine().clearRecords();
    EXPECT_EQ(raisedBy([&] { tdc->fetch(3, &coarse, &fine); }).code,
              static_cast<int32_t>(0xBFFA81C0));
    // The number of polls is taken from this run instead of being written down. The two runs below
    // rely on the same number fitting into 3 ms again.
    const size_t polls = readsOf(6);
    EXPECT_GT(polls, 1u);
    // Busy clearing on the last of them succeeds; one later does not.
    model().busyPolls = static_cast<int64_t>(polls) - 1;
    // A busy count of n gives n busy polls and then a clear one, so polls - 1 makes the last
    // allowed poll the first clear one.
    tdc->start();
    engine().clearRecords();
    model().rawMeasurement = measurement(true, 1, 2);
    EXPECT_EQ(raisedBy([&] { tdc->fetch(3, &coarse, &fine); }).code, 0);
    EXPECT_EQ(readsOf(6), polls);
    // One more busy poll uses up the last allowed one, and the fetch times out.
    model().busyPolls = static_cast<int64_t>(polls);
    tdc->start();
    EXPECT_EQ(raisedBy([&] { tdc->fetch(3, &coarse, &fine); }).code,
              static_cast<int32_t>(0xBFFA81C0));
    // Without a limit it polls as long as busy lasts.
    model().busyPolls = 5000;
    // The 5000 busy polls and the clear one after them make the 5001 reads expected below.
    tdc->start();
    engine().clearRecords();
    EXPECT_EQ(raisedBy([&] { tdc->fetch(-1, &coarse, &fine); }).code, 0);
    EXPECT_EQ(readsOf(6), 5001u);
}

TEST_F(TdcTest, FetchSecondsMeasuresThePulseBeforeTheTriggerClockEdge) {
    vusyncidl::BasicSyncPulseGenerator pulses(space(702), bus);
    vusyncidl::BasicLockstepGenerator lockstep(space(701), bus);
    tdc->reset();
    struct Case {
        int32_t phaseSteps;  // trigger-clock moves (1 ns each) after the pulse
        double beforeEdgeNs;
        double expectedSeconds;
    };
    // The expected time is beforeEdgeNs plus phaseSteps, because a positive step moves the edge
    // later: 120 + 3 = 123 ns. Results run from 100 ns to just under 200 ns. In the last case 120
    // - 30 = 90 ns is too short, so the edge 100 ns later counts and 190 ns comes out.
    const Case cases[] = {
        {0, 100, 100e-9},     {0, 123.456, 123.456e-9}, {0, 150.001, 150.001e-9},
        {0, 199.995, 199.995e-9}, {3, 120, 123e-9},     {-2, 150, 148e-9},
        {-30, 120, 190e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beforeEdgeNs);
        // Without this the phase moves of one case would add to those of the next.
        lockstep.reset();  // phase 0
        // The time must be set before the pulse is sent, as it decides how far ahead of the edge
        // the pulse falls.
        vufpgamodel::WorldTime::instance().set(kEdge - vufpgamodel::nanoseconds(c.beforeEdgeNs));
        pulses.sendPulse();
        lockstep.adjustCoarse(c.phaseSteps, 1000);
        tdc->start();
        const double seconds = tdc->fetchSeconds(1000);
        // The tolerance is one fine count, 10 ps. A time of 123.456 ns is 13 coarse periods of 10
        // ns less a correction of about 6.54 ns.
        EXPECT_NEAR(seconds, c.expectedSeconds, kPicosecondsPerFine * 1e-12);
    }
    // A pulse from outside the board, later than the generator's last.
    lockstep.reset();
    // The pulse comes 10 x 100 - 177 = 823 ns after kEdge, which is 177 ns before the tenth edge
    // that follows, with edges 100 ns apart.
    model().injectPulse(kEdge + vufpgamodel::nanoseconds(10 * 100 - 177));
    tdc->start();
    EXPECT_NEAR(tdc->fetchSeconds(1000), 177e-9, kPicosecondsPerFine * 1e-12);
}

TEST_F(TdcTest, TheDeviceConvertsTheBoardsCalibratedFineCountBack) {
    // A curved calibration on both sides: at most 26 ps per count below 10 ns.
    const std::vector<double> curved{2e-12, 0.002, 1e3};
    // The same polynomial goes to both sides: the driver gets it as calibration data, and the
    // model uses it to turn a time into a fine count. The test holds only if the driver undoes
    // exactly what the model did.
    const auto data = calibrationWith(curved);
    makeTdc(*data);
    model().calibration = curved;
    vusyncidl::BasicSyncPulseGenerator pulses(space(702), bus);
    tdc->reset();
    for (const double beforeEdgeNs : {100.004, 133.3337, 187.5, 199.999}) {
        SCOPED_TRACE(beforeEdgeNs);
        vufpgamodel::WorldTime::instance().set(kEdge - vufpgamodel::nanoseconds(beforeEdgeNs));
        pulses.sendPulse();
        tdc->start();
        // 13 ps is half of the largest step of 26 ps, the error left by rounding to the nearest
        // fine count.
        EXPECT_NEAR(tdc->fetchSeconds(1000), beforeEdgeNs * 1e-9, 13e-12);
    }
}

TEST_F(TdcTest, FetchSecondsSubtractsTheCorrection) {
    const auto none = calibrationWith({});
    makeTdc(*none);
    model().rawMeasurement = measurement(true, 90, 1234);
    // With no correction the fine count 1234 has no effect. The coarse count gives 90 + 10 = 100
    // periods, and 100 x 10 ns is 1 microsecond, so a coarse period is 10 ns here and not the 4 ns
    // used to scale the fine count.
    EXPECT_DOUBLE_EQ(tdc->fetchSeconds(0), 1.0e-6);

    // Data made from the factory blob alone has no TDC calibration at all. That is an error,
    // unlike the empty list above, which corrects by 0.
    const UmbraCalData noTdc(vutest::cal::canonicalFactoryBlob());
    makeTdc(noTdc);
    EXPECT_EQ(static_cast<uint32_t>(raisedBy([&] { tdc->fetchSeconds(0); }).code), 0xBFFA830Fu);

    // A correction that is no number is no measurement.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    for (const std::vector<double>& coefficients :
         {std::vector<double>{nan}, std::vector<double>{0, infinity},
          std::vector<double>{-infinity}}) {
        // The model still holds the valid word set above, so a refusal can come only from the
        // coefficients. Its fine count is not 0, so the infinite slope gives an infinite
        // correction.
        const auto bad = calibrationWith(coefficients);
        makeTdc(*bad);
        const Raised raised = raisedBy([&] { tdc->fetchSeconds(0); });
        EXPECT_EQ(static_cast<uint32_t>(raised.code), 0xBFFA830Fu) << coefficients[0];
        EXPECT_TRUE(raised.has("hsaiCalDataErrors::kErrorTdcCalibrationInvalid")) << raised.json;
    }
}

TEST_F(TdcTest, ClockRateMustBePositive) {
    // NaN fails every ordered comparison, so a check for hz <= 0 alone would let it through.
    for (const double hz : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        const Raised raised = raisedBy([&] { tdc->setClockRate(hz); });
        EXPECT_EQ(raised.code, -52005);
        EXPECT_TRUE(raised.has("\"vusyncidl_debug\":\"Invalid TDC measurement clock rate\""))
            << raised.json;
        EXPECT_TRUE(raised.has("\"line\":85")) << raised.json;
        // A refused rate leaves the previous one in force.
        EXPECT_EQ(tdc->clockRate(), kClockRate);
    }
    tdc->setClockRate(125e6);
    EXPECT_EQ(tdc->clockRate(), 125e6);
    EXPECT_EQ(raisedBy([&] { ClatterTDC(*calibration, space(kType), bus, 0.0); }).code, -52005);
    // Neither changing the rate nor a refused constructor touches a register.
    EXPECT_TRUE(seen(kType).empty());
}

TEST_F(TdcTest, WritesOnlyWhatChangedExceptStrobes) {
    tdc->disable();
    tdc->disable();
    tdc->start();
    tdc->start();
    tdc->pulseAuxStrobe();
    tdc->pulseAuxStrobe();
    tdc->setConfigFlag(true);
    tdc->setConfigFlag(true);
    tdc->setConfigByte(0xA5);
    tdc->setConfigByte(0xA5);
    // Registers 1, 3 and 2 are written once for two calls, because the second value equals the
    // shadow and the register is clean. Registers 5 and 4 are strobes, where the write itself is
    // the event, so both calls must reach the board.
    EXPECT_EQ(seen(kType), (std::vector<Seen>{{1, 0, true},
                                              {5, 1, true},
                                              {5, 1, true},
                                              {4, 1, true},
                                              {4, 1, true},
                                              {3, 1, true},
                                              {2, 0xA5, true}}));
}

TEST_F(TdcTest, AFailedWriteIsThrownAndRetried) {
    // One access to register 1 fails. The register stays dirty, and that mark is what makes the
    // second disable write again although it asks for the same value.
    engine().failAddress(1, addressOf(kType, 1), 1);
    EXPECT_EQ(raisedBy([&] { tdc->disable(); }).code, static_cast<int32_t>(0xBFFA8189));
    EXPECT_TRUE(map().record(1).dirty);
    tdc->disable();
    EXPECT_FALSE(map().record(1).dirty);
    // A failed busy poll ends the fetch with the access's code.
    engine().failAddress(1, addressOf(kType, 6), 1);
    // A timeout of -1 removes only the time limit; a failed access still ends the polling.
    EXPECT_EQ(raisedBy([&] { tdc->fetchSeconds(-1); }).code, static_cast<int32_t>(0xBFFA8189));

    // While another exception unwinds, the failure is dropped and no
    // measurement is made up.
    struct FetchWhileUnwinding {
        ClatterTDC& tdc;
        double& seconds;
        // Destructors are noexcept by default, so an exception leaving fetchSeconds here would
        // terminate the program. The call has to return normally, with NaN in place of a time.
        ~FetchWhileUnwinding() { seconds = tdc.fetchSeconds(-1); }
    };
    engine().failAddress(1, addressOf(kType, 6), 1);
    // Declared outside the try block to outlive the object that writes to it. It starts at 0, so
    // the NaN checked below can come only from the fetch.
    double seconds = 0;
    try {
        FetchWhileUnwinding fetching{*tdc, seconds};
        throw std::runtime_error("first");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(std::isnan(seconds));
}

// Creates no driver up front, since the constructor is what is tested and one case needs its table
// changed before the board is built.
class TdcIdentityTest : public vutest::SyncBlockTest {
  protected:
    std::unique_ptr<UmbraCalData> calibration = calibrationWith({});
};

TEST_F(TdcIdentityTest, AnotherSubsystemOrVersionIsRefused) {
    build();
    // Block 702 is where other tests place the pulse generator, so the driver finds a block that
    // is not its own.
    const Raised raised = raisedBy([&] { ClatterTDC(*calibration, space(702), bus, kClockRate); });
    EXPECT_EQ(raised.code, -52003);
    EXPECT_TRUE(raised.has(
        "\"vusyncidl_debug\":\"Clatter TDC Measurement Primitive context and UID mismatch\""))
        << raised.json;
    EXPECT_TRUE(raised.has("\"line\":30")) << raised.json;
    EXPECT_TRUE(raised.has("\"file\":\"clatterTDC/ClatterTDC\"")) << raised.json;
    EXPECT_FALSE(raised.has("mxlator")) << raised.json;
    // Rebuilds the board with other version numbers for block 703. The block is now the right one,
    // and the version check refuses it with a code of its own.
    build([](Table& t) { t.setVersions(kType, 0, 1, 1); });
    EXPECT_EQ(raisedBy([&] { ClatterTDC(*calibration, space(kType), bus, kClockRate); }).code,
              static_cast<int32_t>(0xBFFA8187));
    EXPECT_TRUE(seen(kType).empty());
}

TEST_F(TdcTest, MapRefusesAndDescribes) {
    Status set;
    // This is the read view of register 0, which takes no writes.
    map().set(0xC0000000, 1, set);
    vutest::expectMapError(set, map(), -52005, set.line);
    uint64_t value = 7;
    Status read;
    // Register 4 is a strobe that cannot be read back. The refused read sets the value to 0
    // instead of leaving 7.
    map().read(0x00000004, value, read);
    vutest::expectMapError(read, map(), -52005, read.line);
    EXPECT_EQ(value, 0u);

    uint32_t count = 2;
    int32_t kinds[3] = {};
    uint64_t masks[3] = {};
    Status small;
    // count passes in the room in the arrays and returns the number of fields. The view has three
    // fields, so room for two is refused.
    map().describe(0x60000000, count, kinds, masks, small);
    EXPECT_EQ(small.code, -52019);
    count = 3;
    map().describe(0x60000000, count, kinds, masks, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(count, 3u);
    // Here the kind goes with the field's width: 0 for the one-bit flag, 3 for the 32-bit coarse
    // count and 2 for the 16-bit fine count, in the order of the masks below.
    EXPECT_EQ((std::vector<int32_t>{kinds[0], kinds[1], kinds[2]}),
              (std::vector<int32_t>{0, 3, 2}));
    EXPECT_EQ((std::vector<uint64_t>{masks[0], masks[1], masks[2]}),
              (std::vector<uint64_t>{0x1, 0x1FFFFFFFE, 0x1FFFE00000000}));
    Status unknown;
    // The registers end at 9, so 10 names no view, and count drops to 0.
    map().describe(10, count, kinds, masks, unknown);
    EXPECT_EQ(unknown.code, -52002);
    EXPECT_EQ(count, 0u);
    EXPECT_STREQ(map().getVersionKey(), "22.5.0f39");
    EXPECT_STREQ(map().getOldestCompatibleVersionKey(), "1.0.0d0");
    EXPECT_TRUE(seen(kType).empty());

    model().rawMeasurement = 0x0001FFFE00000000u;
    // refresh reads the word into the shadow, and get takes the field from there without another
    // access. Bits 33 to 48 of the raw word are all set, which gives 0xFFFF.
    map().refresh(0xC0000000, status);
    map().get(0x61000000, value, status);
    EXPECT_EQ(value, 0xFFFFu);
    EXPECT_EQ(status.code, 0);
}

TEST_F(TdcTest, MapWritesAndRefreshesItsRegistersInOrder) {
    map().writeAll(false, status);
    map().writeAll(false, status);  // all clean now
    map().refreshAll(status);
    EXPECT_EQ(status.code, 0);
    std::vector<std::pair<uint64_t, bool>> order;
    for (const Seen& s : seen(kType)) order.emplace_back(s.offset, s.isWrite);
    // Registers 0 and 6 are missing from the writes because they are read-only, and 4, 5, 7 and 8
    // from the reads because they are write-only. The second writeAll adds nothing, as the first
    // left the registers clean.
    EXPECT_EQ(order, (std::vector<std::pair<uint64_t, bool>>{{1, true},
                                                             {2, true},
                                                             {3, true},
                                                             {4, true},
                                                             {5, true},
                                                             {7, true},
                                                             {8, true},
                                                             {9, true},
                                                             {0, false},
                                                             {1, false},
                                                             {2, false},
                                                             {3, false},
                                                             {6, false},
                                                             {9, false}}));
}

}  // namespace
