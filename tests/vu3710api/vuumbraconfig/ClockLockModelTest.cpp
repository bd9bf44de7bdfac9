// The clock commit and the JESD checks against the public registers' clock
// and link status reacting to what the driver wrote: clock chip, CPLD source,
// data-clock PLL reset, transceiver reset and link release.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vu3710api/vuumbraconfig/ClockingRig.h"
#include "vufpgamodel/ClockLockModel.h"

namespace {

using vumrecacq_test::raisedBy;
using vufpgamodel::ClockLockModel;

// The test clock counts nanoseconds, so limits in milliseconds are multiplied by this: 1000 * kMs
// is 1,000,000,000 ns, one second.
constexpr int64_t kMs = 1000000;

// Lays a ClockLockModel over part of the public registers, so that status reads depend on what the
// driver wrote before. The model asks for the ADC state through a callback that reads adcStarted
// on demand, which lets a test change the flag after construction.
class ClockLockModelTest : public vutest::ClockingTest {
  protected:
    ClockLockModelTest() {
        model = std::make_shared<ClockLockModel>(engine().window(target), base, board->clockChip(),
                                                 board->cpld(), [this] { return adcStarted; });
        engine().attach(target, base + ClockLockModel::kFirst, ClockLockModel::kSize, model);
    }
    // An onboard clock commit and its release, the ADC started.
    void commit(const hsaiKestrel::ClockSettings& s) {
        // The order matters: the commit leaves the outputs held until finishClockSettings releases
        // them. The records are cleared last, so log().front() is the first write of whatever the
        // test calls next. adcStarted ends up true, so a test that wants the ADC off must clear it
        // after this call.
        primitive->applyClockSettings(s);
        primitive->finishClockSettings();
        adcStarted = true;
        engine().clearRecords();
    }
    // Goes through the driver's own register access, so a call counts as one of the reads that
    // setLockReads waits for.
    uint64_t publicRead(uint64_t reg) {
        nVUAPALS100::tStatus s;
        const uint64_t value = access->read32(static_cast<uint32_t>(reg), s);
        EXPECT_EQ(s.code, 0);
        return value;
    }

    bool adcStarted = false;
    std::shared_ptr<ClockLockModel> model;
};

TEST_F(ClockLockModelTest, TheFpgaPllLocksSomeReadsAfterTheProgram) {
    ASSERT_NE(primitive, nullptr);
    EXPECT_EQ(publicRead(0x8404) & (1u << 13), 0u);  // nothing programmed yet
    commit(settings(0, 0));
    // With 3, the first three reads show bit 13 clear and the fourth shows it set.
    model->setLockReads(3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(publicRead(0x8404) & (1u << 13), 0u);
    EXPECT_NE(publicRead(0x8404) & (1u << 13), 0u);
    // A referenced clock whose source is gone never locks.
    commit(settings(0, 1));
    model->setSourcePresent(false);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(publicRead(0x8404) & (1u << 13), 0u);
}

TEST_F(ClockLockModelTest, TheLinkComesUpOnTheFirstTryAfterACommit) {
    ASSERT_NE(primitive, nullptr);
    // Onboard, external DStar A and PXI Clock reference; the arguments are clock type, reference
    // and external source.
    for (const auto& s : {settings(0, 0), settings(1, 0, 1), settings(0, 2)}) {
        commit(s);
        primitive->waitForJesdSync();
        // The first try passed: one sync request.
        EXPECT_EQ(log().front(), "pub 8000=0x00000020");
        // The clock isn't set back between rounds, so this one second covers all three commits and
        // waits together.
        EXPECT_LT(clock.now.load(), 1000 * kMs);
        EXPECT_FALSE(primitive->checkJesdSync());
    }
}

TEST_F(ClockLockModelTest, FaultsOfTheBoard) {
    ASSERT_NE(primitive, nullptr);
    // neverReg and neverBits name status bits the model keeps from being set, held gives bits it
    // keeps set, and atLeastMs is the shortest time the wait may take before it raises.
    struct Case {
        const char* name;
        bool adc, source;
        uint64_t neverReg, neverBits, held;
        uint32_t code;
        const char* text;
        int64_t atLeastMs;
    };
    // A sync error comes only after 20 tries, so its minimum is 20 times the wait that fails: 20 *
    // 500 + 1 = 10001 ms without an ADC, 20 * 2500 = 50000 ms without a transceiver reset. A PLL
    // that doesn't lock raises its own code, with a minimum of one wait limit.
    const Case cases[] = {
        {"ADC never started", false, true, 0, 0, 0, 0xBFFA8305u, "JESD sync error", 20 * 500 + 1},
        {"no clock source", true, false, 0, 0, 0, 0xBFFA8305u, "JESD sync error", 20 * 500 + 1},
        {"data-clock PLL never locks", true, true, 0x8204, 1, 0, 0xBFFA8303u,
         "DataClkPllStatus.DataClkPllLocked", 500},
        {"QPLL never locks", true, true, 0x8008, 1, 0, 0xBFFA8303u, "GtxStatus.QpllLock", 250},
        {"transceivers busy", true, true, 0, 0, 0x30, 0xBFFA8305u, "JESD sync error", 20 * 10},
        {"transceivers never reset", true, true, 0x8008, 2, 0, 0xBFFA8305u, "JESD sync error",
         20 * 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        commit(settings(0, 0));
        // Must follow commit, which sets the flag to true.
        adcStarted = c.adc;
        model->setSourcePresent(c.source);
        model->setNever(c.neverReg, c.neverBits);
        model->setHeld(c.held);
        // Taken after the commit, so only the wait itself is measured.
        const int64_t start = clock.now.load();
        const auto error = raisedBy([&] { primitive->waitForJesdSync(); });
        EXPECT_EQ(error.code, static_cast<int32_t>(c.code));
        EXPECT_TRUE(error.has(c.text)) << error.json;
        EXPECT_GE(clock.now.load() - start, c.atLeastMs * kMs);
        // The model is shared by the whole loop, so a fault left in place would spoil the next
        // case. The ADC flag needs no reset here because the next commit sets it.
        model->setSourcePresent(true);
        model->setNever(c.neverReg, 0);
        model->setHeld(0);
    }
}

TEST_F(ClockLockModelTest, ALockSeenOnTheReadAfterTheLimitCounts) {
    ASSERT_NE(primitive, nullptr);
    // 1 ms a yield: reads at 0 to 500 ms, the last one after the limit.
    commit(settings(0, 0));
    // 500 unlocked reads cover 0 to 499 ms, and the read at 500 ms shows the lock. With 501 that
    // last read is still unlocked and the wait raises.
    model->setLockReads(500);
    EXPECT_NO_THROW(primitive->waitForJesdSync());
    commit(settings(0, 0));
    model->setLockReads(501);
    EXPECT_EQ(raisedBy([&] { primitive->waitForJesdSync(); }).code,
              static_cast<int32_t>(0xBFFA8303u));
}

TEST_F(ClockLockModelTest, ALinkErrorFailsTheSingleCheck) {
    ASSERT_NE(primitive, nullptr);
    commit(settings(0, 0));
    primitive->waitForJesdSync();
    model->setLinkError(true);
    EXPECT_EQ(raisedBy([&] { primitive->checkJesdSync(); }).code,
              static_cast<int32_t>(0xBFFA8305u));
    // Clearing the error is enough for the check to pass again, without another sync:
    // checkJesdSync judges the present status. It returns false on success and raises on failure.
    model->setLinkError(false);
    EXPECT_FALSE(primitive->checkJesdSync());
}

}  // namespace
