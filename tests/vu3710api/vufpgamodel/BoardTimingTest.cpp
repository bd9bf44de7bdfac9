// The boards' clocks in the one world time: a sync pulse of any board reaches
// every board's TDC at the same time, each TDC codes the interval to its own
// trigger clock as the device converts it back, and the Lockstep generator,
// the phase DAC and the clock chip's dynamic delay move the clocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "vufpgamodel/Board.h"
#include "vufpgamodel/BoardTiming.h"
#include "vufpgamodel/CalibrationPolynomial.h"
#include "vufpgamodel/Recording.h"
#include "vufpgamodel/WorldTime.h"

namespace {

using vufpgamodel::Board;
using vufpgamodel::nanoseconds;
using vufpgamodel::TdcModel;
using vufpgamodel::WorldTime;

constexpr int64_t kFemtosecondsPerSecond = 1000000000000000;
constexpr double kFineStepSeconds = 10e-12;  // the default TDC calibration
// The largest error of a coded fine count: half a step (and rounding).
constexpr double kHalfStep = kFineStepSeconds / 2 + 1e-16;
constexpr int64_t kSynchroniser = nanoseconds(100);

// Registers the model's blocks answer at.
constexpr uint64_t kLockstepReset = 1, kLockstepAmount = 3, kLockstepStart = 4;
constexpr uint64_t kTdcMeasurement = 0, kTdcEnable = 1, kTdcStart = 5, kTdcBusy = 6;
// AD5623 write-and-update of channel A.
constexpr uint32_t phaseDacWord(uint16_t code) {
    return 3u << 19 | uint32_t{code} << 4;
}

class BoardTimingTest : public testing::Test {
  protected:
    Board& second() { return Board::forResource("RIO1"); }

    // A TDC measurement of board b: started, busy polled until the result
    // latches, converted as the device converts it (coarse + 10 periods of
    // 10 ns less the calibration at fine x 4 ns), in seconds.
    static double measure(Board& b) { return measureWithStep(b).first; }
    // The measurement and the calibration's larger step next to its fine
    // count.
    static std::pair<double, double> measureWithStep(Board& b) {
        TdcModel& tdc = *b.sync().tdc;
        tdc.write(kTdcEnable, 1);
        tdc.write(kTdcStart, 1);
        EXPECT_EQ(tdc.read(kTdcBusy), 0u);
        const uint64_t word = tdc.read(kTdcMeasurement);
        EXPECT_EQ(word & 1, 1u) << "invalid measurement";
        const double coarse = static_cast<double>(((word >> 1) & 0xFFFFFFFF) + 10);
        const double fine = static_cast<double>((word >> 33) & 0xFFFF);
        const auto at = [&](double count) {
            return vufpgamodel::evaluatePolynomial(tdc.calibration,
                                                   count * TdcModel::kFineClockPeriodSeconds);
        };
        const double step =
            std::max(std::fabs(at(fine + 1) - at(fine)), std::fabs(at(fine) - at(fine - 1)));
        return {coarse * 1e-8 - at(fine), step};
    }
    // The interval the TDC of b measures for a pulse at p, in seconds.
    static double interval(Board& b, int64_t p) {
        return static_cast<double>(b.timing().nextTriggerEdge(p + kSynchroniser) - p) /
               static_cast<double>(kFemtosecondsPerSecond);
    }
    static int64_t edgeAfter(Board& b, int64_t at) { return b.timing().nextTriggerEdge(at); }
    static void moveLockstep(Board& b, int32_t amount) {
        b.sync().lockstep->write(kLockstepAmount, static_cast<uint32_t>(amount));
        b.sync().lockstep->write(kLockstepStart, 1);
    }
    static void dynamicDelaySteps(Board& b, unsigned steps) {
        b.cpld().write(vufpgamodel::CpldModel::kSpiSelect,
                       vufpgamodel::CpldModel::kClockChipDevice);
        for (unsigned i = 0; i < steps; ++i) b.clockChip().write(0x142, 1);
    }

    // The tests read the pulses a generator sent.
    vufpgamodel::Recording::Scope recording;
    vufpgamodel::ScopedBoard board;
};

TEST_F(BoardTimingTest, TwoBoardsMeasureTheMastersPulseAgainstTheirOwnTriggerClocks) {
    struct Case {
        double start0Ns;
        double start1Ns;
        double pulseNs;
    };
    const Case cases[] = {
        {3.25, -47.6, 1017.3},   {-12.125, 99.9, 5000},    {0, -0.001, 250.5},
        {50.5, 50.5, 12345.678}, {-99.75, 0.3, 77.07},     {17.004, -3.996, -401.2},
    };
    Board& other = second();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start0Ns << " / " << c.start1Ns);
        board->timing().triggerClockStart = nanoseconds(c.start0Ns);
        other.timing().triggerClockStart = nanoseconds(c.start1Ns);
        const int64_t p = nanoseconds(c.pulseNs);
        WorldTime::instance().set(p);
        board->sync().pulse->write(0, 1);  // the master's pulse
        ASSERT_EQ(WorldTime::instance().lastPulse(), p);

        const double first = measure(*board);
        const double seconds = measure(other);
        EXPECT_NEAR(first, interval(*board, p), kHalfStep);
        EXPECT_NEAR(seconds, interval(other, p), kHalfStep);
        // What the sync library corrects: the boards' edge difference.
        const double edges =
            static_cast<double>(edgeAfter(other, p + kSynchroniser) -
                                edgeAfter(*board, p + kSynchroniser)) /
            static_cast<double>(kFemtosecondsPerSecond);
        EXPECT_NEAR(seconds - first, edges, kFineStepSeconds);
    }
}

// The alignment the sync library makes: the slave moves by the measured
// difference, whole nanoseconds through its Lockstep generator and the rest
// through its phase DAC; then both boards' trigger clocks share their edges.
TEST_F(BoardTimingTest, MovingTheSlaveByTheMeasuredDifferenceAlignsTheEdges) {
    Board& slave = second();
    for (const double slaveStartNs : {-47.6, 12.3456, 0.4, 99.9, -0.6}) {
        SCOPED_TRACE(slaveStartNs);
        Board::resetAll();
        board->timing().triggerClockStart = nanoseconds(3.25);
        slave.timing().triggerClockStart = nanoseconds(slaveStartNs);
        WorldTime::instance().set(nanoseconds(1017.3));
        board->sync().pulse->write(0, 1);
        const double difference = measure(slave) - measure(*board);
        const double wholeNs = std::round(-difference * 1e9);
        moveLockstep(slave, static_cast<int32_t>(wholeNs));
        const double rest = -difference - wholeNs * 1e-9;  // within half a nanosecond
        slave.frontEndChips().phaseDac().receive(
            phaseDacWord(static_cast<uint16_t>(std::lround(2048 + 2e12 * rest))));
        const int64_t at = nanoseconds(5000);
        EXPECT_NEAR(static_cast<double>(edgeAfter(slave, at) - edgeAfter(*board, at)), 0,
                    static_cast<double>(nanoseconds(0.01)));
    }
}

TEST_F(BoardTimingTest, APulseOfAnyBoardReachesEveryBoard) {
    Board& other = second();
    board->timing().triggerClockStart = nanoseconds(40);
    WorldTime::instance().set(nanoseconds(10));
    other.sync().pulse->write(0, 1);
    EXPECT_EQ(other.sync().pulse->pulseTimes(), std::vector<int64_t>{nanoseconds(10)});
    EXPECT_TRUE(board->sync().pulse->pulseTimes().empty());
    // Edges at 40 + k x 100 ns: the first the synchroniser lets through after
    // the pulse at 10 ns is at 140 ns.
    EXPECT_NEAR(measure(*board), 130e-9, kHalfStep);
    EXPECT_NEAR(measure(other), 190e-9, kHalfStep);
}

TEST_F(BoardTimingTest, LockstepMovesShiftTheTriggerClockByWholeNanoseconds) {
    board->timing().triggerClockStart = nanoseconds(-20.4);
    const int64_t at = nanoseconds(1000);
    const int64_t before = edgeAfter(*board, at);
    EXPECT_EQ(before, nanoseconds(1079.6));
    for (const int32_t n : {1, 7, -1, -13, 49, -49}) {
        SCOPED_TRACE(n);
        moveLockstep(*board, n);
        EXPECT_EQ(board->timing().lockstepShift(), nanoseconds(n));
        EXPECT_EQ(edgeAfter(*board, before - nanoseconds(50)), before + nanoseconds(n));
        moveLockstep(*board, -n);
        EXPECT_EQ(edgeAfter(*board, at), before);
    }
    // A reset forgets the moves; the sample clock does not move.
    moveLockstep(*board, 5);
    board->sync().lockstep->write(kLockstepReset, 1);
    EXPECT_EQ(edgeAfter(*board, at), before);
    EXPECT_EQ(board->timing().sampleClockPhase(), 0);
}

TEST_F(BoardTimingTest, PhaseDacCodesMoveBothClocksByTheInverseCalibration) {
    vufpgamodel::BoardTiming& timing = board->timing();
    timing.triggerClockStart = nanoseconds(30);
    timing.sampleClockStart = nanoseconds(0.25);
    vufpgamodel::PhaseDacModel& dac = board->frontEndChips().phaseDac();
    const int64_t edge = edgeAfter(*board, 0);
    struct Case {
        uint16_t code;
        double phaseNs;
    };
    // The default calibration: code 2048 + 2e12 x phase, 0.5 ps per code.
    for (const Case& c : {Case{2048, 0}, Case{3048, 0.5}, Case{1048, -0.5}, Case{2448, 0.2},
                          Case{2049, 0.0005}, Case{0, -1.024}}) {
        SCOPED_TRACE(c.code);
        dac.receive(phaseDacWord(c.code));
        EXPECT_NEAR(static_cast<double>(timing.phaseDacShift()),
                    static_cast<double>(nanoseconds(c.phaseNs)), 1);
        EXPECT_EQ(edgeAfter(*board, 0), edge + timing.phaseDacShift());
        const int64_t phase = nanoseconds(0.25) + timing.phaseDacShift();
        EXPECT_EQ(timing.sampleClockPhase(),
                  (phase % nanoseconds(1) + nanoseconds(1)) % nanoseconds(1));
    }
    // A curved calibration is inverted as well.
    timing.phaseCalibration = {2048, 2e12, 1e21};
    dac.receive(phaseDacWord(2738));  // 2048 + 600 + 90 at 0.3 ns
    EXPECT_NEAR(static_cast<double>(timing.phaseDacShift()),
                static_cast<double>(nanoseconds(0.3)), 1);
    // The DAC's reset leaves the sample clock at its start phase.
    dac.receive(5u << 19);
    EXPECT_EQ(timing.phaseDacShift(), 0);
    EXPECT_EQ(edgeAfter(*board, 0), edge);
}

TEST_F(BoardTimingTest, DynamicDelayStepsDelayBothClocksByHalfANanosecond) {
    vufpgamodel::BoardTiming& timing = board->timing();
    timing.triggerClockStart = nanoseconds(-5.5);
    timing.sampleClockStart = nanoseconds(0.75);
    const int64_t edge = edgeAfter(*board, 0);
    dynamicDelaySteps(*board, 1);
    EXPECT_EQ(edgeAfter(*board, 0), edge + nanoseconds(0.5));
    EXPECT_EQ(timing.sampleClockPhase(), nanoseconds(0.25));
    dynamicDelaySteps(*board, 1);
    EXPECT_EQ(edgeAfter(*board, 0), edge + nanoseconds(1));
    EXPECT_EQ(timing.sampleClockPhase(), nanoseconds(0.75));
    // 65534 more steps: -1 step of the device's coarse adjustment, back to
    // where the clocks started.
    dynamicDelaySteps(*board, 65534);
    EXPECT_EQ(timing.dynamicDelayShift(), 0);
    EXPECT_EQ(edgeAfter(*board, 0), edge);
    dynamicDelaySteps(*board, 65534);
    EXPECT_EQ(timing.dynamicDelayShift(), -nanoseconds(1));
    EXPECT_EQ(edgeAfter(*board, 0), edge - nanoseconds(1));
    // A write of step count 0 (as the clock commit does) moves nothing.
    board->clockChip().write(0x142, 0);
    EXPECT_EQ(timing.dynamicDelayShift(), -nanoseconds(1));
}

TEST_F(BoardTimingTest, TheTdcCodesTheRestThroughItsCalibration) {
    TdcModel& tdc = *board->sync().tdc;
    board->timing().triggerClockStart = nanoseconds(0);
    // A curved calibration and one that falls: each coded count converts back
    // within half the calibration's step at that count.
    for (const std::vector<double>& calibration :
         {std::vector<double>{0, 0.0025}, std::vector<double>{1e-12, 0.002, 2e4},
          std::vector<double>{1e-8, -0.0025}}) {
        tdc.calibration = calibration;
        for (const double pulseNs : {-0.004, -3.3337, -9.9999, -6.5}) {
            SCOPED_TRACE(pulseNs);
            const int64_t p = nanoseconds(pulseNs);
            WorldTime::instance().set(p);
            board->sync().pulse->write(0, 1);
            const auto [seconds, step] = measureWithStep(*board);
            EXPECT_NEAR(seconds, interval(*board, p), step / 2 + 1e-16);
        }
    }
    // A pulse from outside the board, later than the world's, is measured.
    tdc.calibration = {0, 0.0025};
    tdc.injectPulse(nanoseconds(67));
    EXPECT_NEAR(measure(*board), 133e-9, kHalfStep);
}

TEST_F(BoardTimingTest, ResetRestoresTheWorldAndTheBoardsTiming) {
    Board& other = second();
    WorldTime::instance().set(nanoseconds(7));
    other.sync().pulse->write(0, 1);
    other.timing().triggerClockStart = nanoseconds(3);
    board->timing().sampleClockStart = nanoseconds(0.5);
    Board::resetAll();
    EXPECT_EQ(WorldTime::instance().now(), 0);
    EXPECT_FALSE(WorldTime::instance().lastPulse().has_value());
    EXPECT_EQ(other.timing().triggerClockStart, 0);
    EXPECT_EQ(board->timing().sampleClockStart, 0);
    // Nothing to measure: the TDC reports no valid measurement.
    board->sync().tdc->write(kTdcEnable, 1);
    board->sync().tdc->write(kTdcStart, 1);
    board->sync().tdc->read(kTdcBusy);
    EXPECT_EQ(board->sync().tdc->read(kTdcMeasurement) & 1, 0u);

    // The default board's own reset restarts the world too; another's does not.
    WorldTime::instance().set(nanoseconds(9));
    board->sync().pulse->write(0, 1);
    other.reset();
    EXPECT_EQ(WorldTime::instance().lastPulse(), nanoseconds(9));
    board->reset();
    EXPECT_FALSE(WorldTime::instance().lastPulse().has_value());
}

}  // namespace
