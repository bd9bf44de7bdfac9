// The long filters' convolution (fftConvolve) against the direct sum in long
// double (whose range holds every sum of products of doubles, so that the
// reference needs no scaling), with the bounds the convolution promises:
// calling outlying the samples at least 2^8 times the largest magnitude of
// the rest of the record (for any such split), an output out of the
// outlying samples' reach is within 1e-12 * (the largest |x| of the rest) *
// sum|h|, one within their reach finite wherever the direct sum is and
// within 1e-12 * (the largest |x| within max(128, 4 nh) samples) * sum|h|;
// an output that no sample other than 0 reaches is 0, as its direct sum;
// a direct sum beyond the range of doubles by more than the bound is the
// infinity of its sign, one within the bound of it either; a non-finite
// direct sum is matched exactly. Shared by the kernel tests and the
// differential fuzz target.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace convolutioncheck {

// The largest |x| over ranges of indices (a non-finite sample counts as 0).
class RangeMax {
  public:
    RangeMax(const double* x, long n) : n_(n) {
        std::vector<double> level(static_cast<std::size_t>(n));
        for (long i = 0; i < n; ++i) level[static_cast<std::size_t>(i)] = std::isfinite(x[i]) ? std::fabs(x[i]) : 0.0;
        levels_.push_back(level);
        for (long width = 1; 2 * width <= n; width *= 2) {
            const std::vector<double>& below = levels_.back();
            std::vector<double> next(static_cast<std::size_t>(n - 2 * width + 1));
            for (std::size_t i = 0; i < next.size(); ++i) next[i] = std::max(below[i], below[i + static_cast<std::size_t>(width)]);
            levels_.push_back(std::move(next));
        }
    }
    // Over x[from .. to], clipped to the record; 0 when nothing is left.
    double over(long from, long to) const {
        from = std::max(from, 0L);
        to = std::min(to, n_ - 1);
        if (from > to) return 0.0;
        std::size_t l = 0;
        while ((2L << l) <= to - from + 1) ++l;
        const std::vector<double>& level = levels_[l];
        return std::max(level[static_cast<std::size_t>(from)], level[static_cast<std::size_t>(to - (1L << l) + 1)]);
    }

  private:
    long n_;
    std::vector<std::vector<double>> levels_;
};

class DirectSumCheck {
  public:
    DirectSumCheck(const double* x, long nx, const double* h, long nh)
        : x_(x), nx_(nx), h_(h), nh_(nh), magnitudes_(x, nx), nonZeroBefore_(static_cast<std::size_t>(nx) + 1, 0) {
        for (long i = 0; i < nx; ++i) {
            nonZeroBefore_[static_cast<std::size_t>(i) + 1] = nonZeroBefore_[static_cast<std::size_t>(i)] + (x[i] != 0.0 ? 1 : 0);
            if (!std::isfinite(x[i])) nonFinite_.push_back(i);
        }
        for (long j = 0; j < nh; ++j) {
            tapSum_ += std::fabs(static_cast<long double>(h[j]));
            nonFiniteTaps_ = nonFiniteTaps_ || !std::isfinite(h[j]);
        }
        std::vector<double> sorted;
        for (long i = 0; i < nx; ++i)
            if (std::isfinite(x[i]) && x[i] != 0.0) sorted.push_back(std::fabs(x[i]));
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 1; i < sorted.size(); ++i)
            if (sorted[i] >= 256.0 * sorted[i - 1]) gaps_.push_back({sorted[i - 1], sorted[i]});
        largest_ = sorted.empty() ? 0.0 : sorted.back();
    }

    // Output k of the full convolution by the direct sum in long double
    // (optimised in every build: the tests take it at every output). The
    // finite products are added in their order; an infinite or NaN one is
    // only noted, for the sum it makes is known without adding it, and the
    // processor's arithmetic on those values takes many times as long: a long
    // double holds every sum of finite products of doubles, so the sum in
    // order is NaN after a NaN product or infinities of both signs (the sum
    // ends there), else the infinity of the infinite products, else the
    // finite sum. Between the record's non-finite samples the products are
    // added as they come; infinite or NaN taps have each product looked at.
#if defined(__GNUC__) && !defined(__clang__)
    __attribute__((optimize("O2")))
#endif
    long double reference(long k) const {
        long double sum = 0;
        const long first = std::max(0L, k - nx_ + 1);
        const long last = std::min(k, nh_ - 1);
        Specials specials;
        if (nonFiniteTaps_) {
            for (long j = first; j <= last; ++j) {
                const double tap = h_[j];
                const double sample = x_[k - j];
                if (std::isfinite(tap) && std::isfinite(sample))
                    sum += static_cast<long double>(tap) * static_cast<long double>(sample);
                else if (specials.note(tap, sample))
                    break;
            }
            return specials.sum(sum);
        }
        // The window's non-finite samples, met from the highest index down
        // (the taps' index rising).
        const auto low = std::lower_bound(nonFinite_.begin(), nonFinite_.end(), k - last);
        auto next = std::upper_bound(low, nonFinite_.end(), k - first);
        long j = first;
        while (next != low) {
            --next;
            const long at = k - *next;
            for (; j < at; ++j) sum += static_cast<long double>(h_[j]) * static_cast<long double>(x_[k - j]);
            if (specials.note(h_[at], x_[*next])) return specials.sum(sum);
            j = at + 1;
        }
        for (; j <= last; ++j) sum += static_cast<long double>(h_[j]) * static_cast<long double>(x_[k - j]);
        return specials.sum(sum);
    }

    // The bound at output k (one subnormal step added for the rounding of
    // outputs below the normal range).
    long double bound(long k) const {
        if (!reachedBySamples(k)) return 0;
        double level = largest_;
        if (!gaps_.empty()) {
            const double reach = magnitudes_.over(k - nh_ + 1, k);
            level = std::numeric_limits<double>::infinity();
            // The split just above the reach's largest sample: it is out of reach of the outlying ones.
            for (const Gap& gap : gaps_)
                if (gap.below >= reach) {
                    level = gap.below;
                    break;
                }
            // A split below it: within the outlying samples' reach.
            if (gaps_.front().above <= reach) {
                const long near = std::max(128L, 4 * nh_);
                level = std::min(level, magnitudes_.over(k - near, k + near));
            }
        }
        return 1e-12L * static_cast<long double>(level) * tapSum_ + static_cast<long double>(DBL_TRUE_MIN);
    }

    // Empty when y is as the direct sum at output k; else why not.
    std::string mismatch(long k, double y) const {
        const long double r = reference(k);
        bool good;
        long double b = 0;
        if (std::isnan(r)) {
            good = std::isnan(y);
        } else if (std::isinf(r)) {
            good = y == static_cast<double>(r);
        } else {
            // Finite within the bound, or an infinity the bound reaches
            // (beyond the range by more than the bound, only that one).
            b = bound(k);
            const long double largest = static_cast<long double>(DBL_MAX);
            const bool near = std::isfinite(y) && std::fabs(static_cast<long double>(y) - r) <= b;
            const bool above = y == HUGE_VAL && r + b > largest;
            const bool below = y == -HUGE_VAL && r - b < -largest;
            good = near || above || below;
        }
        if (good) return {};
        std::ostringstream why;
        why.precision(17);
        why << "output " << k << ": " << y << " for the direct sum's " << r << " (bound " << b << ")";
        return why.str();
    }

  private:
    // The infinite and NaN products of a direct sum.
    struct Specials {
        bool positive = false;
        bool negative = false;
        bool nan = false;
        // Notes a product of which a factor is not finite; true once the
        // sum is NaN whatever follows.
        bool note(double tap, double sample) {
            const long double product = static_cast<long double>(tap) * static_cast<long double>(sample);
            if (std::isnan(product))
                nan = true;
            else if (product > 0)
                positive = true;
            else
                negative = true;
            return nan || (positive && negative);
        }
        // The sum in order, given the sum of the finite products.
        long double sum(long double finite) const {
            if (nan || (positive && negative)) return std::numeric_limits<long double>::quiet_NaN();
            if (positive) return std::numeric_limits<long double>::infinity();
            if (negative) return -std::numeric_limits<long double>::infinity();
            return finite;
        }
    };

    // Whether a sample other than 0 (a NaN among them) reaches output k.
    bool reachedBySamples(long k) const {
        const long from = std::max(0L, k - nh_ + 1);
        const long to = std::min(k, nx_ - 1);
        return from <= to && nonZeroBefore_[static_cast<std::size_t>(to) + 1] > nonZeroBefore_[static_cast<std::size_t>(from)];
    }

    struct Gap {
        double below;  // the largest magnitude below the gap
        double above;  // the smallest above it
    };

    const double* x_;
    long nx_;
    const double* h_;
    long nh_;
    RangeMax magnitudes_;
    // The count of samples other than 0 before each index.
    std::vector<long> nonZeroBefore_;
    // The indices of the non-finite samples, rising, and whether a tap is one.
    std::vector<long> nonFinite_;
    bool nonFiniteTaps_ = false;
    long double tapSum_ = 0;
    std::vector<Gap> gaps_;
    double largest_ = 0;
};

}  // namespace convolutioncheck
