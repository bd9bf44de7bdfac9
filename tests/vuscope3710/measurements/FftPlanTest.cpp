// The real FFT's per-size plans: made once when several threads ask for a
// size at the same moment, and their working areas never shared by two calls.
#include "measurements/FftPlan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <barrier>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "measurements/PlannedRealFft.h"

namespace {

using measMath::fft::FftPlan;
using measMath::fft::FftPlanCache;

class FftPlanThreads : public ::testing::Test {
  protected:
    static constexpr int kThreads = 8;
    static constexpr long kLog2 = 12;
    static constexpr long kSize = 1L << kLog2;

    void SetUp() override {
        alarm(60);
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> value(-1.0, 1.0);
        input_.resize(kSize);
        for (double& v : input_) v = value(random);
        expected_ = input_;
        FftPlanCache cache;
        ASSERT_TRUE(measMath::fft::plannedRealFft(measMath::fft::bestKernelSet(), *cache.get(kLog2), expected_.data()));
    }
    void TearDown() override { alarm(0); }

    std::vector<double> input_;
    std::vector<double> expected_;
};

// Every thread's first call of one size, released together on a fresh cache:
// one plan for all, and each transform exactly the one computed alone.
TEST_F(FftPlanThreads, FirstCallsOfOneSizeShareOnePlanAndGetTheirOwnWorkingArea) {
    for (int trial = 0; trial < 20; ++trial) {
        FftPlanCache cache;
        std::barrier start(kThreads);
        std::vector<const FftPlan*> plans(kThreads);
        std::vector<std::vector<double>> outputs(kThreads, input_);
        std::vector<int> results(kThreads, 0);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                plans[i] = cache.get(kLog2);
                if (plans[i] == nullptr) return;
                for (int call = 0; call < 4; ++call) {
                    outputs[i] = input_;
                    results[i] += measMath::fft::plannedRealFft(measMath::fft::bestKernelSet(), *plans[i],
                                                                outputs[i].data());
                }
            });
        }
        for (std::thread& t : threads) t.join();
        for (int i = 0; i < kThreads; ++i) {
            ASSERT_NE(plans[i], nullptr) << "trial " << trial;
            EXPECT_EQ(plans[i], plans[0]) << "trial " << trial << " thread " << i;
            EXPECT_EQ(results[i], 4) << "trial " << trial << " thread " << i;
            EXPECT_EQ(outputs[i], expected_) << "trial " << trial << " thread " << i;
        }
    }
}

TEST(FftPlan, SizesOutsideTheCachedRangeHaveNoPlan) {
    FftPlanCache cache;
    EXPECT_EQ(cache.get(FftPlan::kMinLog2 - 1), nullptr);
    EXPECT_EQ(cache.get(FftPlan::kMaxLog2 + 1), nullptr);
    EXPECT_NE(cache.get(FftPlan::kMinLog2), nullptr);
    EXPECT_EQ(cache.get(FftPlan::kMinLog2), cache.get(FftPlan::kMinLog2));
}

}  // namespace

// The largest table, made from one octant of a circle by its symmetries,
// against each value evaluated on its own in long double: within half a
// unit in the last place of 1 at every entry of every size.
TEST(FftPlan, TwiddlesFromTheCirclesSymmetriesMatchTheirOwnEvaluation) {
    const long double pi = 3.141592653589793238462643383279502884L;
    for (long m = FftPlan::kMinLog2; m <= FftPlan::kMaxLog2; ++m) {
        SCOPED_TRACE(testing::Message() << "n = 2^" << m);
        FftPlanCache cache;
        const FftPlan* plan = cache.get(m);
        ASSERT_NE(plan, nullptr);
        const measMath::fft::FftTables& t = plan->tables();
        long failures = 0;
        for (long b = 0; b < t.n2 / measMath::fft::kLanes; ++b) {
            for (long t1 = 0; t1 < t.n1; ++t1) {
                const long j = measMath::fft::kLanes * b * t1;
                const long double angle = 2.0L * pi * static_cast<long double>(j) / static_cast<long double>(t.half);
                const long double re = std::cos(angle);
                const long double im = -std::sin(angle);
                const std::size_t k = static_cast<std::size_t>(b * t.n1 + t1);
                if ((std::fabs(static_cast<long double>(t.blockRe[k]) - re) > 0x1p-53L ||
                     std::fabs(static_cast<long double>(t.blockIm[k]) - im) > 0x1p-53L) &&
                    failures++ < 3)
                    ADD_FAILURE() << "W^" << j << ": " << t.blockRe[k] << ", " << t.blockIm[k];
            }
        }
        EXPECT_EQ(failures, 0);
    }
}
