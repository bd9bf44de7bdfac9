// The lock and JESD link checks of the clocking primitive on the board model,
// with the FPGA's status bits held by the public registers' knobs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vu3710api/vuumbraconfig/ClockingRig.h"

namespace jesd_sync_checks_test {

namespace {

using vumrecacq_test::raisedBy;
using Lines = std::vector<std::string>;

// Exercises the full sync wait, the single link check and the transceiver reset step of the
// clocking primitive. Every test starts from a healthy link and then holds selected status bits at
// a bad value, so the primitive's polls run into one chosen fault. The outcome is judged by the
// error raised or returned, by the ordered public register writes and by the test clock, which
// shows how long the waits lasted without spending real time.
constexpr uint64_t kQpll = 1u << 0;
constexpr uint64_t kReset = 1u << 1;
constexpr uint64_t kLinkUp = 1u << 2;
// Either bit of the pair counts as busy; the busy test raises only bit 4.
constexpr uint64_t kBusy = (1u << 4) | (1u << 5);
constexpr uint64_t kLinkError = 1u << 31;
// Showing bits under this mask also holds the ones left out at zero, so a case drops a status bit
// simply by not naming it.
constexpr uint64_t kGtxMask = kQpll | kReset | kLinkUp | kBusy | kLinkError;
constexpr int64_t kMs = 1000000;

class JesdSyncChecksTest : public vutest::ClockingTest {
  protected:
    // Tests therefore state only what differs from a synchronised link.
    JesdSyncChecksTest() { healthy(); }

    void show(uint64_t address, uint64_t mask, uint64_t bits) {
        board->publicStatus().hold(address, mask, bits);
    }
    // A synchronised link: the request answered, both PLLs locked, the
    // transceivers reset and the link up without error.
    void healthy() {
        // Bit 31 of 0x8000 is the answer to the sync request, and bit 0 of 0x8204 is the lock of
        // the data-clock PLL.
        show(0x8000, 1u << 31, 1u << 31);
        show(0x8204, 1, 1);
        show(0x8008, kGtxMask, kQpll | kReset | kLinkUp);
    }
    // The public writes, in order.
    Lines publicWrites() {
        Lines lines;
        for (const std::string& line : log()) {
            // Searching backwards from position 0 matches only at the start of the line. The
            // four-character prefix is cut, so "pub 8000=0x00000020" becomes "8000=0x00000020".
            if (line.rfind("pub ", 0) == 0) lines.push_back(line.substr(4));
        }
        return lines;
    }
    // The prefix may be a whole write or just an address such as "8200=", which counts writes of
    // any value.
    size_t count(const Lines& lines, const std::string& prefix) {
        size_t n = 0;
        for (const std::string& line : lines) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
};

TEST_F(JesdSyncChecksTest, ASynchronisedLinkPassesOnTheFirstTry) {
    ASSERT_NE(primitive, nullptr);
    primitive->waitForJesdSync();
    // The whole list is compared because the order matters: the request comes first, the
    // data-clock PLL is pulsed before the transceivers, and 0x8000 ends at zero.
    EXPECT_EQ(publicWrites(),
              (Lines{"8000=0x00000020",  // sync request
                     "8000=0x0000001C", "8200=0x00000000", "8000=0x00000018",
                     "8408=0x00000008",  // data-clock PLL pulse
                     "8200=0x0000000F", "8004=0x00000000",
                     "8408=0x00000010",  // transceiver pulse
                     "8000=0x00000011", "8000=0x00000010", "8000=0x00000000"}));
    // 1 ms before the first try, 20 ms before the final link read.
    EXPECT_EQ(clock.sleptNanoseconds.load(), 21 * kMs);
}

TEST_F(JesdSyncChecksTest, LockFailuresEndTheSyncAtOnce) {
    ASSERT_NE(primitive, nullptr);
    struct Case {
        const char* name;
        uint64_t address, mask, bits;
        const char* comment;
    };
    // Each case holds one lock bit low. The error code is the same for both, so the comment text
    // is what tells the PLLs apart.
    const Case cases[] = {
        {"data-clock PLL", 0x8204, 1, 0, "DataClkPllStatus.DataClkPllLocked"},
        {"QPLL", 0x8008, kGtxMask, kReset | kLinkUp, "GtxStatus.QpllLock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bits held by the previous case would otherwise still be in force.
        healthy();
        show(c.address, c.mask, c.bits);
        engine().clearRecords();
        const auto error = raisedBy([&] { primitive->waitForJesdSync(); });
        EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA8303u));
        EXPECT_TRUE(error.has(c.comment)) << error.json;
        EXPECT_TRUE(error.has("hsaiConfigErrors::kErrorFpgaPllUnlocked")) << error.json;
        // A second request would mean the sync had been retried; a lost lock ends it, unlike an
        // unanswered request.
        EXPECT_EQ(count(publicWrites(), "8000=0x00000020"), 1u);  // no further try
    }
}

TEST_F(JesdSyncChecksTest, AnUnansweredRequestIsTriedTwentyTimes) {
    ASSERT_NE(primitive, nullptr);
    show(0x8000, 1u << 31, 0);
    const auto error = raisedBy([&] { primitive->waitForJesdSync(); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA8305u));
    EXPECT_TRUE(error.has("\"mxlator_vu3710API\"")) << error.json;
    EXPECT_TRUE(error.has("[{\"type\":\"comment\",\"comment\":\"JESD sync error\"}]"))
        << error.json;
    EXPECT_TRUE(error.has("hsaiConfigErrors::kErrorAdcConfig")) << error.json;
    EXPECT_TRUE(error.has("vuumbraconfig/ClockingPrimitive")) << error.json;
    // Twenty tries of 500 ms and the initial 1 ms make 10001 ms. It is a lower bound, since
    // polling may overshoot each limit.
    EXPECT_GE(clock.now.load(), (20 * 500 + 1) * kMs);
    const Lines writes = publicWrites();
    EXPECT_EQ(writes, Lines{"8000=0x00000020"});  // the later requests change nothing
    // No try got as far as the data-clock PLL step, which is where 0x8200 is written.
    EXPECT_EQ(count(writes, "8200="), 0u);
}

TEST_F(JesdSyncChecksTest, BusyTransceiversFailTheTryBeforeAnyPulse) {
    ASSERT_NE(primitive, nullptr);
    show(0x8008, kBusy, 1u << 4);
    // True means that the try failed; this step returns its failure instead of throwing.
    EXPECT_TRUE(primitive->lockQpllAndResetTransceivers(true));
    EXPECT_TRUE(publicWrites().empty());
    EXPECT_GE(clock.now.load(), 10 * kMs);
    // The busy wait gives up after 10 ms, and the upper bound leaves a little room for its polling
    // steps.
    EXPECT_LT(clock.now.load(), 13 * kMs);
}

TEST_F(JesdSyncChecksTest, TransceiversThatNeverResetFailAfterTheirLimit) {
    ASSERT_NE(primitive, nullptr);
    show(0x8008, kGtxMask, kQpll | kLinkUp);
    EXPECT_TRUE(primitive->lockQpllAndResetTransceivers(true));
    EXPECT_GE(clock.now.load(), 2500 * kMs);
    // The pulse went out, but 0x8000 stays at 0x10. The final write of zero, seen when the sync
    // succeeds, is not reached.
    EXPECT_EQ(publicWrites(), (Lines{"8408=0x00000010", "8000=0x00000011", "8000=0x00000010"}));
}

TEST_F(JesdSyncChecksTest, TheSingleCheckReportsALinkError) {
    ASSERT_NE(primitive, nullptr);
    // False means no error. Compared with the full wait, the writes lack the sync request 0x20 and
    // the data-clock PLL pulse 0x08.
    EXPECT_FALSE(primitive->checkJesdSync());
    EXPECT_EQ(publicWrites(), (Lines{"8000=0x0000001C", "8000=0x00000018", "8408=0x00000010",
                                     "8000=0x00000010", "8000=0x00000000"}));
    // The link is up here, so the error bit alone must be enough to fail the check.
    show(0x8008, kGtxMask, kQpll | kReset | kLinkUp | kLinkError);
    const auto error = raisedBy([&] { primitive->checkJesdSync(); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA8305u));
    EXPECT_TRUE(error.has("JESD sync error")) << error.json;
    // A link that never comes up fails the same way.
    show(0x8008, kGtxMask, kQpll | kReset);
    EXPECT_EQ(raisedBy([&] { primitive->checkJesdSync(); }).code, static_cast<int32_t>(0xBFFA8305u));
}

TEST_F(JesdSyncChecksTest, AFailedReadInAWaitIsThrownAtOnce) {
    ASSERT_NE(primitive, nullptr);
    failPublicRegister(0x8008);
    EXPECT_EQ(raisedBy([&] { primitive->checkJesdSync(); }).code,
              static_cast<int32_t>(0xBFFA8189u));
    // No time has passed, so the failed read was not polled again until a limit ran out.
    EXPECT_EQ(clock.now.load(), 0);
    engine().clearAddressFaults();
}

}  // namespace

}  // namespace jesd_sync_checks_test
