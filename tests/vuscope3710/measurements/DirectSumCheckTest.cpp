// The convolution tests' reference (DirectSumCheck::reference), which leaves
// the infinite and NaN products out of its additions, against the direct sum
// added in order in long double, over records and taps that mix finite values
// of every magnitude with zeros, infinities of either sign and NaNs: both
// give the same value at every output (NaN where either does).
#include "DirectSumCheck.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

namespace directsumchecktest {
namespace {

long double inOrder(const std::vector<double>& x, const std::vector<double>& h, long k) {
    const long nx = static_cast<long>(x.size());
    const long nh = static_cast<long>(h.size());
    long double sum = 0;
    for (long j = std::max(0L, k - nx + 1); j <= std::min(k, nh - 1); ++j)
        sum += static_cast<long double>(h[static_cast<std::size_t>(j)]) *
               static_cast<long double>(x[static_cast<std::size_t>(k - j)]);
    return sum;
}

// n values drawn from the kinds whose bit in `kinds` is set: 1 finite noise,
// 2 zero, 4 +inf, 8 -inf, 16 NaN, 32 the largest doubles, 64 subnormals.
std::vector<double> mixed(std::mt19937& random, long n, unsigned kinds) {
    std::vector<unsigned> chosen;
    for (unsigned bit = 1; bit <= 64; bit <<= 1)
        if ((kinds & bit) != 0) chosen.push_back(bit);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    std::vector<double> values(static_cast<std::size_t>(n));
    for (double& v : values) {
        // Mostly noise, so that the special values stand among finite ones.
        const unsigned kind = random() % 4 != 0 ? chosen.front() : chosen[random() % chosen.size()];
        switch (kind) {
            case 1: v = noise(random); break;
            case 2: v = 0.0; break;
            case 4: v = HUGE_VAL; break;
            case 8: v = -HUGE_VAL; break;
            case 16: v = std::nan(""); break;
            case 32: v = noise(random) < 0 ? -DBL_MAX : DBL_MAX; break;
            default: v = noise(random) * DBL_TRUE_MIN * 1e6; break;
        }
    }
    return values;
}

}  // namespace

TEST(DirectSumReference, IsTheSumInOrderAtEveryOutput) {
    struct Case {
        const char* name;
        unsigned samples;
        unsigned taps;
    };
    const Case cases[] = {
        {"finite", 1 | 2 | 32 | 64, 1 | 2 | 64},
        {"positive infinities", 1 | 4, 1 | 2},
        {"negative infinities beside zero taps", 1 | 8, 1 | 2},
        {"infinities of both signs", 1 | 4 | 8 | 2, 1},
        {"NaNs among infinities", 1 | 4 | 8 | 16, 1 | 2},
        {"infinite taps", 1 | 2 | 32, 1 | 4 | 8},
        {"every kind in both", 127, 127},
    };
    std::mt19937 random(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const long taps : {1L, 7L, 64L}) {
            const std::vector<double> x = mixed(random, 300, c.samples);
            const std::vector<double> h = mixed(random, taps, c.taps);
            const convolutioncheck::DirectSumCheck check(x.data(), static_cast<long>(x.size()), h.data(), taps);
            long unlike = 0;
            for (long k = 0; k < static_cast<long>(x.size()) + taps - 1; ++k) {
                const long double expected = inOrder(x, h, k);
                const long double got = check.reference(k);
                const bool same = std::isnan(expected) ? std::isnan(got) : got == expected;
                if (!same && unlike++ < 3)
                    ADD_FAILURE() << taps << " taps, output " << k << ": " << got << " for " << expected;
            }
            EXPECT_EQ(unlike, 0);
        }
    }
}

}  // namespace directsumchecktest
