/*
 * Checks the conversion from bits to bytes per sample: 9 bits need 2 bytes, and the largest 32-bit
 * count must not wrap while being rounded up.
 */
#include "vumrecacq/HWTraits.h"

#include <gtest/gtest.h>

namespace {

TEST(HWTraitsTest, BytesPerSampleRoundsTheSampleSizeUpToWholeBytes) {
    struct Case {
        uint32_t bits;
        uint32_t bytes;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{8, 1}, Case{9, 2}, Case{16, 2}, Case{17, 3},
                         Case{57, 8}, Case{64, 8}, Case{0xFFFFFFFFu, 0x20000000u}}) {
        EXPECT_EQ(vumrecacq::bytesPerSampleFor(c.bits), c.bytes) << c.bits;
    }
}

}  // namespace
