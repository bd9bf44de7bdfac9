// The clock commit and the JESD checks against the default board's public
// registers reacting to what the driver wrote: clock chip, CPLD source, ADC
// start-up, data-clock PLL reset, transceiver reset and link release.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vu3710api/vuumbraconfig/ClockingRig.h"
#include "vuumbraconfig/ADCPrimitive.h"

namespace {

using vumrecacq_test::raisedBy;
using Model = vufpgamodel::PublicStatusModel;
using Source = Model::ClockSource;

constexpr int64_t kMs = 1000000;
constexpr uint64_t kFpgaPll = 1u << 13;

class ClockLockTest : public vutest::ClockingTest {
  protected:
    // The board's lock times run on the test's clock.
    ClockLockTest() {
        if (cpld != nullptr) adc = std::make_unique<vuumbraconfig::ADCPrimitive>(&bus, group, cpld.get());
        model().setTimeSource([this] { return clock.now.load(); });
    }
    ~ClockLockTest() override {
        model().setTimeSource(nullptr);
        model().setLockTime(Model::kLockNanoseconds);
        model().setLockReads(2);
    }
    vufpgamodel::PublicStatusModel& model() { return board->publicStatus(); }
    // A clock commit and its release, then the ADC start-up (unless not).
    void commit(const hsaiKestrel::ClockSettings& s, bool startAdc = true) {
        primitive->applyClockSettings(s);
        primitive->finishClockSettings();
        if (startAdc) adc->initialize();
        engine().clearRecords();
    }
    void publicWrite(uint64_t reg, uint32_t value) {
        nVUAPALS100::tStatus s;
        access->write32(static_cast<uint32_t>(reg), value, s);
        EXPECT_EQ(s.code, 0);
    }
    uint64_t publicRead(uint64_t reg) {
        nVUAPALS100::tStatus s;
        const uint64_t value = access->read32(static_cast<uint32_t>(reg), s);
        EXPECT_EQ(s.code, 0);
        return value;
    }
    // Reads of 0x8404 until bit 13 shows, at most limit; limit + 1 when never.
    uint64_t readsUntilLocked(uint64_t limit) {
        for (uint64_t n = 1; n <= limit; ++n) {
            if ((publicRead(0x8404) & kFpgaPll) != 0) return n;
        }
        return limit + 1;
    }

    std::unique_ptr<vuumbraconfig::ADCPrimitive> adc;
};

TEST_F(ClockLockTest, TheFpgaPllLocksSomeReadsAfterTheProgramWhenItsSourceIsPresent) {
    ASSERT_NE(primitive, nullptr);
    // A fresh board runs its power-on clocks, locked.
    EXPECT_EQ(readsUntilLocked(1), 1u);
    struct Case {
        const char* name;
        uint32_t clockType, reference, external;
        Source removed;
        bool locks;
    };
    const Case cases[] = {
        {"onboard", 0, 0, 0, Source::kClockIn, true},
        {"Clock In reference", 0, 1, 0, Source::kPxiClock, true},
        {"Clock In reference absent", 0, 1, 0, Source::kClockIn, false},
        {"PXI Clock reference absent", 0, 2, 0, Source::kPxiClock, false},
        {"AUX 0 reference absent", 0, 3, 0, Source::kAux0, false},
        {"PXI Clock absent, onboard", 0, 0, 0, Source::kPxiClock, true},
        {"oscillator absent", 0, 0, 0, Source::kOscillator, false},
        {"external Clock In", 1, 0, 0, Source::kDStarA, true},
        {"external DStar A absent", 1, 0, 1, Source::kDStarA, false},
    };
    // The reads alone count here.
    model().setLockTime(Model::kNeverNanoseconds);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model().setLockReads(3);
        model().setSourcePresent(c.removed, false);
        commit(settings(c.clockType, c.reference, c.external));
        EXPECT_EQ(readsUntilLocked(10), c.locks ? 4u : 11u);
        model().setSourcePresent(c.removed, true);
    }
}

// A program that reads its PLLs seldom (stalled under load) sees them locked
// once their lock time has passed, on its first read.
TEST_F(ClockLockTest, APllReadOnceAfterItsLockTimeShowsLocked) {
    ASSERT_NE(primitive, nullptr);
    constexpr int64_t kLock = 1000 * kMs;
    model().setLockReads(Model::kNeverReads);
    model().setLockTime(kLock);
    struct Case {
        const char* name;
        uint64_t reg, bit;
        std::function<void()> cause;  // starts the lock
    };
    const Case cases[] = {
        {"FPGA PLL after the program", 0x8404, kFpgaPll, [&] { commit(settings(0, 0)); }},
        {"FPGA PLL after its source returned", 0x8404, kFpgaPll,
         [&] {
             model().setSourcePresent(Source::kOscillator, false);
             model().setSourcePresent(Source::kOscillator, true);
         }},
        {"data-clock PLL after its reset", 0x8204, 1,
         [&] {
             publicWrite(0x8000, 0x1C);
             publicWrite(0x8000, 0x18);
         }},
        {"data-clock PLL after its source returned", 0x8204, 1,
         [&] {
             model().setSourcePresent(Source::kOscillator, false);
             model().setSourcePresent(Source::kOscillator, true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cause comes between begin and end.
        const int64_t begin = clock.now.load();
        c.cause();
        const int64_t end = clock.now.load();
        EXPECT_EQ(publicRead(c.reg) & c.bit, 0u);
        clock.now = begin + kLock - 1;
        EXPECT_EQ(publicRead(c.reg) & c.bit, 0u);
        clock.now = end + kLock;
        EXPECT_EQ(publicRead(c.reg) & c.bit, c.bit);
    }
}

// Every yield of the waits stalls past their limits: the read after the
// stall sees the PLLs that locked meanwhile, and the sync passes.
TEST_F(ClockLockTest, AWaitStalledPastItsLimitSeesTheLockThatCameMeanwhile) {
    ASSERT_NE(primitive, nullptr);
    commit(settings(0, 0));
    const int64_t step = clock.yieldStep;
    clock.yieldStep = 600 * kMs;
    EXPECT_NO_THROW(primitive->waitForJesdSync());
    EXPECT_FALSE(primitive->checkJesdSync());
    clock.yieldStep = step;
}

TEST_F(ClockLockTest, TheLinkComesUpOnTheFirstTryAfterACommit) {
    ASSERT_NE(primitive, nullptr);
    for (const auto& s : {settings(0, 0), settings(1, 0, 1), settings(0, 2)}) {
        commit(s);
        primitive->waitForJesdSync();
        // The first try passed: one sync request.
        EXPECT_EQ(log().front(), "pub 8000=0x00000020");
        EXPECT_LT(clock.now.load(), 1000 * kMs);
        EXPECT_FALSE(primitive->checkJesdSync());
    }
}

TEST_F(ClockLockTest, AnAdcThatNeverStartedLeavesEverySyncRequestUnanswered) {
    ASSERT_NE(primitive, nullptr);
    commit(settings(0, 0), false);
    const auto error = raisedBy([&] { primitive->waitForJesdSync(); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA8305u));
    EXPECT_GE(clock.now.load(), (20 * 500 + 1) * kMs);
    // No try got as far as the data-clock PLL reset.
    for (const std::string& line : log()) EXPECT_NE(line, "pub 8000=0x0000001C");
}

TEST_F(ClockLockTest, FaultsOfTheBoard) {
    ASSERT_NE(primitive, nullptr);
    struct Case {
        const char* name;
        Source removed;
        uint64_t reg, mask, bits;  // held bits
        uint32_t code;
        const char* text;
        int64_t atLeastMs;
    };
    const Case cases[] = {
        {"no device clock", Source::kOscillator, 0, 0, 0, 0xBFFA8305u, "JESD sync error",
         20 * 500 + 1},
        {"data-clock PLL never locks", Source::kDStarA, 0x8204, 1, 0, 0xBFFA8303u,
         "DataClkPllStatus.DataClkPllLocked", 500},
        {"QPLL never locks", Source::kDStarA, 0x8008, 1, 0, 0xBFFA8303u, "GtxStatus.QpllLock", 250},
        {"transceivers busy", Source::kDStarA, 0x8008, 0x30, 0x30, 0xBFFA8305u, "JESD sync error",
         20 * 10},
        {"transceivers never reset", Source::kDStarA, 0x8008, 2, 0, 0xBFFA8305u, "JESD sync error",
         20 * 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        commit(settings(0, 0));
        model().setSourcePresent(c.removed, false);
        if (c.reg != 0) model().hold(c.reg, c.mask, c.bits);
        const int64_t start = clock.now.load();
        const auto error = raisedBy([&] { primitive->waitForJesdSync(); });
        EXPECT_EQ(error.code, static_cast<int32_t>(c.code));
        EXPECT_TRUE(error.has(c.text)) << error.json;
        EXPECT_GE(clock.now.load() - start, c.atLeastMs * kMs);
        model().setSourcePresent(c.removed, true);
        model().release(c.reg);
    }
}

TEST_F(ClockLockTest, ALockSeenOnTheReadAfterTheLimitCounts) {
    ASSERT_NE(primitive, nullptr);
    // 1 ms a yield: reads at 0 to 500 ms, the last one after the limit.
    commit(settings(0, 0));
    model().setLockReads(Model::kNeverReads);
    model().setLockTime(500 * kMs);
    EXPECT_NO_THROW(primitive->waitForJesdSync());
    commit(settings(0, 0));
    model().setLockTime(501 * kMs);
    EXPECT_EQ(raisedBy([&] { primitive->waitForJesdSync(); }).code,
              static_cast<int32_t>(0xBFFA8303u));
}

TEST_F(ClockLockTest, ALinkErrorFailsTheSingleCheck) {
    ASSERT_NE(primitive, nullptr);
    commit(settings(0, 0));
    primitive->waitForJesdSync();
    model().setFlag(vufpgamodel::PublicStatusModel::Flag::kGtxStatusBit31, true);
    EXPECT_EQ(raisedBy([&] { primitive->checkJesdSync(); }).code,
              static_cast<int32_t>(0xBFFA8305u));
    model().setFlag(vufpgamodel::PublicStatusModel::Flag::kGtxStatusBit31, false);
    EXPECT_FALSE(primitive->checkJesdSync());
}

}  // namespace
