// The real FFT against a DFT summed in long double, for every size from 2 to
// 2^22 and every instruction-set build of the transform this processor runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "measurements/FftKernelChoice.h"
#include "measurements/FftPlan.h"
#include "measurements/PlannedRealFft.h"
#include "measurements/RealFFT.h"

namespace {

using measMath::fft::FftKernelSet;

// Lines of the DFT of real samples, summed in long double; the twiddle of
// index r is the product of two table entries (r's high and low bits), so
// that the tables stay small at 2^22 points.
class LongDoubleDft {
  public:
    explicit LongDoubleDft(const std::vector<double>& x) : x_(x), n_(static_cast<long>(x.size())) {
        const long double pi = 3.141592653589793238462643383279502884L;
        while ((1L << lowBits_) * (1L << lowBits_) < n_) ++lowBits_;
        const long low = 1L << lowBits_;
        const long high = (n_ + low - 1) / low;
        for (long r = 0; r < low; ++r) low_.push_back(angle(pi, r));
        for (long r = 0; r < high; ++r) high_.push_back(angle(pi, r * low));
    }

    // Re and Im of X[k] = sum of x[t]*exp(-2*pi*i*k*t/n), with t = a*L + b
    // (L = 2^lowBits_): the sum over b with the line's twiddles of b first,
    // then each block's sum turned by the twiddle of a*L. Optimised in every
    // build (its inner loop on plain pointers, which calls nothing): the
    // test sums 2^22 points for each of its lines.
#if defined(__GNUC__) && !defined(__clang__)
    __attribute__((optimize("O2")))
#endif
    void line(long k, long double* re, long double* im) const {
        const long blockLength = 1L << lowBits_;
        std::vector<Twiddle> inner(static_cast<std::size_t>(blockLength));
        for (long b = 0; b < blockLength; ++b) inner[static_cast<std::size_t>(b)] = twiddle(k * b % n_);
        const double* samples = x_.data();
        const Twiddle* turns = inner.data();
        long double sumRe = 0, sumIm = 0;
        for (long start = 0; start < n_; start += blockLength) {
            long double blockRe = 0, blockIm = 0;
            const long end = std::min(blockLength, n_ - start);
            for (long b = 0; b < end; ++b) {
                const long double v = samples[start + b];
                blockRe += v * turns[b].re;
                blockIm += v * turns[b].im;
            }
            const Twiddle w = twiddle(k % n_ * start % n_);
            sumRe += w.re * blockRe - w.im * blockIm;
            sumIm += w.re * blockIm + w.im * blockRe;
        }
        *re = sumRe;
        *im = sumIm;
    }

  private:
    struct Twiddle {
        long double re;
        long double im;
    };
    Twiddle twiddle(long r) const {
        const Twiddle& a = high_[static_cast<std::size_t>(r >> lowBits_)];
        const Twiddle& b = low_[static_cast<std::size_t>(r & ((1L << lowBits_) - 1))];
        return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
    }
    Twiddle angle(long double pi, long r) const {
        const long double a = 2.0L * pi * static_cast<long double>(r) / static_cast<long double>(n_);
        return {std::cos(a), -std::sin(a)};
    }

    const std::vector<double>& x_;
    long n_;
    long lowBits_ = 0;
    std::vector<Twiddle> low_;
    std::vector<Twiddle> high_;
};

// Every line up to n = 2^12; above, the first and the last and 64 lines drawn
// at random between them.
std::vector<long> linesToCheck(long n, std::mt19937_64& random) {
    std::vector<long> lines;
    if (n <= 4096) {
        for (long k = 0; k <= n / 2; ++k) lines.push_back(k);
        return lines;
    }
    std::uniform_int_distribution<long> inner(1, n / 2 - 1);
    lines.push_back(0);
    lines.push_back(n / 2);
    for (int i = 0; i < 64; ++i) lines.push_back(inner(random));
    return lines;
}

bool planned(long m) { return m >= measMath::fft::FftPlan::kMinLog2 && m <= measMath::fft::FftPlan::kMaxLog2; }

struct Transform {
    const char* name;
    bool (*applies)(long m);
    bool (*run)(std::vector<double>& x, long m);
};

const Transform kTransforms[] = {
    {"realFFT", [](long) { return true; },
     [](std::vector<double>& x, long m) {
         return measMath::realFFT(x.data(), static_cast<long>(x.size()), m) == measMath::kSuccess;
     }},
    {"baseline kernels", planned,
     [](std::vector<double>& x, long m) {
         return measMath::fft::plannedRealFft(FftKernelSet::baseline, x.data(), m);
     }},
    {"AVX2 kernels", [](long m) { return planned(m) && measMath::fft::runsKernelSet(FftKernelSet::avx2); },
     [](std::vector<double>& x, long m) { return measMath::fft::plannedRealFft(FftKernelSet::avx2, x.data(), m); }},
    {"AVX-512 kernels", [](long m) { return planned(m) && measMath::fft::runsKernelSet(FftKernelSet::avx512); },
     [](std::vector<double>& x, long m) {
         return measMath::fft::plannedRealFft(FftKernelSet::avx512, x.data(), m);
     }},
};

TEST(RealFftAccuracy, LargestErrorStaysBelowLog2NTimes1e15OfTheLargestLine) {
    std::mt19937_64 random(2026);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (long m = 1; m <= 22; ++m) {
        const long n = 1L << m;
        std::vector<double> x(static_cast<std::size_t>(n));
        for (double& v : x) v = value(random) + 0.25;
        const std::vector<long> lines = linesToCheck(n, random);
        const LongDoubleDft dft(x);
        std::vector<long double> re(lines.size()), im(lines.size());
        long double largest = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            dft.line(lines[i], &re[i], &im[i]);
            largest = std::max(largest, std::hypot(re[i], im[i]));
        }
        const double bound = 1e-15 * static_cast<double>(m) * static_cast<double>(largest);
        for (const Transform& transform : kTransforms) {
            if (!transform.applies(m)) continue;
            std::vector<double> packed = x;
            ASSERT_TRUE(transform.run(packed, m)) << transform.name << " m=" << m;
            double worst = 0;
            long worstLine = -1;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const long k = lines[i];
                const double gotRe = packed[static_cast<std::size_t>(k)];
                const double gotIm = k == 0 || k == n / 2 ? 0.0 : packed[static_cast<std::size_t>(n - k)];
                const double error = static_cast<double>(
                    std::max(std::fabs(gotRe - re[i]), std::fabs(gotIm - im[i])));
                if (error > worst) {
                    worst = error;
                    worstLine = k;
                }
            }
            EXPECT_LT(worst, bound) << transform.name << " n=2^" << m << " worst line " << worstLine;
        }
    }
}

}  // namespace
