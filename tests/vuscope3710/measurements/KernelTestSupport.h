// Helpers of the numeric kernels' tests: a naive DFT in long double, the
// gain of a filter read from the FFT of its impulse response, and noise.
#pragma once

#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <vector>

#include "measurements/ArrayKernels.h"
#include "measurements/RealFFT.h"

namespace meastest {

// n values uniform in [-1, 1), the same for the same seed.
inline std::vector<double> uniformNoise(long n, unsigned seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> v(static_cast<std::size_t>(n));
    for (double& x : v) x = value(random);
    return v;
}

// The DFT of real samples computed line by line in long double.
class NaiveDft {
  public:
    explicit NaiveDft(const std::vector<double>& x) : x_(x), twiddle_(x.size()) {
        const long double pi = 3.141592653589793238462643383279502884L;
        const long double n = static_cast<long double>(x.size());
        for (std::size_t t = 0; t < x.size(); ++t) {
            const long double angle = -2.0L * pi * static_cast<long double>(t) / n;
            twiddle_[t] = {std::cos(angle), std::sin(angle)};
        }
    }
    std::complex<long double> line(long k) const {
        const std::size_t n = x_.size();
        std::complex<long double> sum = 0;
        for (std::size_t t = 0; t < n; ++t)
            sum += static_cast<long double>(x_[t]) * twiddle_[(static_cast<std::size_t>(k) * t) % n];
        return sum;
    }

  private:
    std::vector<double> x_;
    std::vector<std::complex<long double>> twiddle_;
};

// |H| at the bins of a 2^16-sample impulse response filtered by run (which
// filters its argument in place); bin k lies at k*fs/65536.
class ImpulseGain {
  public:
    static constexpr long kLength = 1L << 16;

    explicit ImpulseGain(const std::function<void(std::vector<double>&)>& run)
        : spectrum_(kLength, 0.0) {
        spectrum_[0] = 1.0;
        run(spectrum_);
        impulse_ = spectrum_;
        measMath::realFFT(spectrum_.data(), kLength, 16);
    }
    double at(long bin) const {
        const double re = spectrum_[static_cast<std::size_t>(bin)];
        const double im = bin == 0 || bin == kLength / 2 ? 0.0 : spectrum_[static_cast<std::size_t>(kLength - bin)];
        return std::hypot(re, im);
    }
    // |H| at frequency f (as a fraction of the sampling rate), summed directly
    // from the impulse response (kept apart from the transform).
    double atFraction(double f) const {
        double re = 0, im = 0;
        for (long t = 0; t < kLength; ++t) {
            const double angle = -2.0 * 3.141592653589793 * f * static_cast<double>(t);
            re += impulse_[static_cast<std::size_t>(t)] * std::cos(angle);
            im += impulse_[static_cast<std::size_t>(t)] * std::sin(angle);
        }
        return std::hypot(re, im);
    }

  private:
    std::vector<double> spectrum_;
    std::vector<double> impulse_;
};

}  // namespace meastest
