/*
 * Checks how VersionCheck compares two sides, each given as a version and the oldest version it
 * accepts. One call to evaluate sets two flags and a single code, and the tests reuse one object
 * to show that each call replaces the results of the last.
 */
#include "vuapal/VersionCheck.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kTooOld = 1, kTooNew = 2, kOursInconsistent = 3, kPeerInconsistent = 4;

struct VersionCase {
    uint64_t ours, oursOldest, peer, peerOldest;
    bool tooOld, tooNew;
    int32_t code;
};

// The peer is too old when its version is below oursOldest and too new when peerOldest is above
// ours. A side is inconsistent when its own version is below its oldest, as in the last row, where
// 0 is below UINT64_MAX yet neither flag is set.
constexpr VersionCase kVersionCases[] = {
    {2, 2, 2, 2, false, false, 0},
    {2, 2, 1, 1, true, false, kTooOld},
    {2, 2, 3, 3, false, true, kTooNew},
    {2, 2, 2, 3, false, true, kPeerInconsistent},  // peer inconsistency wins over too new
    {1, 2, 1, 1, true, false, kOursInconsistent},  // ours inconsistent wins over everything
    {2, 1, 3, 2, false, false, 0},
    {UINT64_MAX, 0, 0, UINT64_MAX, false, false, kPeerInconsistent},
};

}  // namespace

TEST(VersionCheck, ReportsFlagsAndTheCodeOfHighestPriority) {
    vuifw::VersionCheck check;
    for (const VersionCase& c : kVersionCases) {
        SCOPED_TRACE(testing::Message()
                     << c.ours << "/" << c.oursOldest << " vs " << c.peer << "/" << c.peerOldest);
        check.evaluate(c.ours, c.oursOldest, c.peer, c.peerOldest, kTooOld, kTooNew,
                       kOursInconsistent, kPeerInconsistent);
        EXPECT_EQ(check.peerTooOld(), c.tooOld);
        EXPECT_EQ(check.peerTooNew(), c.tooNew);
        EXPECT_EQ(check.code(), c.code);
    }
}

TEST(VersionCheck, ZeroCodesSetOnlyTheFlags) {
    vuifw::VersionCheck check;
    check.evaluate(2, 2, 3, 3, kTooOld, kTooNew, kOursInconsistent, kPeerInconsistent);
    ASSERT_EQ(check.code(), kTooNew);
    // The code left by the call before must go back to 0, and the too-new flag must clear.
    check.evaluate(2, 2, 1, 1, 0, 0, 0, 0);
    EXPECT_TRUE(check.peerTooOld());
    EXPECT_FALSE(check.peerTooNew());
    EXPECT_EQ(check.code(), 0);
}
