#include "FftConvolution.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "ArrayKernels.h"
#include "BlockConvolution.h"
#include "MagnitudeLevels.h"
#include "NonFiniteReach.h"
#include "OutputLevels.h"
#include "PowerOfTwo.h"
#include "ScaledOutputs.h"
#include "TinySampleJoin.h"

namespace measMath {
namespace {

// Non-finite samples that may always be added one by one, whatever the lengths.
constexpr long kLeastAddedDirectly = 16;

bool allFinite(const double* h, long nh) {
    for (long j = 0; j < nh; ++j)
        if (!std::isfinite(h[j])) return false;
    return true;
}

// One step of the direct sum (a sample times a tap, added to an output) in
// steps of the cost model (BlockFilter::blockCost): the sum streams the taps
// and the outputs through memory, and was measured at about three times the
// model's step at the longest filters.
constexpr double kDirectStepCost = 3.0;

// The levels carried in the transform of a level: that level and the five
// below it. A level lower still lies below 2^-48 of every sample of the
// level (2^8 apart at least, six times over), so that all its terms at an
// output sum to less than 2^-48 * (the largest |x| reaching it) * sum|h|,
// far within the bound; left out, they cost nothing.
constexpr int kLevelsCarried = 6;

// A short transform of 2^log2 points in the same steps: the spectrum of a
// stretch of the taps, the block's transform, the product and the inverse
// (three transforms where a block takes two).
double shortTransformCost(long log2) {
    return static_cast<double>(1L << log2) * (3.0 * static_cast<double>(log2) + 10.0);
}

// Adds the samples of the levels above the lowest to the outputs they reach,
// by the output's level (the highest among the samples that reach it): each
// output takes, in one sum, the terms of every sample that reaches it from
// its own level and the levels just below, computed at the power of two of
// the largest of those samples within a small block's span. So no output
// takes the rounding of a level above its own, and its error stays within
// that of the largest sample near it, itself at most the largest magnitude
// of the output's level, however many levels lie above it elsewhere; and
// each output is computed once, whatever the number of levels. The outputs
// of one level are taken in windows of one small block's outputs, each by
// the direct sum when that takes less time than the block, else by one
// block transform (overlap and save: the block holds the inputs from the
// taps' length before the window on). A window whose samples lie in
// clusters that leave most of its inputs' span empty (a level's samples
// bunched in a few places, the window's outputs few) takes each cluster
// apart instead, by the direct sum or by a short transform of the cluster
// against the stretch of taps that joins it to the window's outputs (of
// the cluster's and the outputs' length together), whichever takes less,
// when all of them together take less than the block: the clusters' work
// then follows their length, not the taps'. Outputs that a non-finite
// sample reaches take no work: their value is that sample's.
class UpperLevels {
  public:
    UpperLevels(const double* x, long nx, const double* h, long nh, int tapScale,
                const MagnitudeLevels& levels, ScaledOutputs& outputs) noexcept
        : x_(x),
          nx_(nx),
          nh_(nh),
          tapScale_(tapScale),
          levels_(levels),
          outputs_(outputs),
          log2_(BlockFilter::smallestBlockLog2(nh)),
          filter_(h, nh, log2_, tapScale),
          taps_(nh),
          stretch_(filter_.points()),
          cluster_(filter_.points()),
          inputs_(new (std::nothrow) long[static_cast<std::size_t>(filter_.points())]) {
        if (!ok()) return;
        for (long j = 0; j < nh; ++j) taps_.get()[j] = scaleByPowerOfTwo(h[j], -tapScale);
    }
    UpperLevels(const UpperLevels&) = delete;
    UpperLevels& operator=(const UpperLevels&) = delete;

    bool ok() const noexcept {
        return filter_.ok() && taps_.ok() && stretch_.ok() && cluster_.ok() && inputs_ != nullptr;
    }
    // The outputs one window may span.
    long windowOutputs() const noexcept { return filter_.inputs(); }

    // Adds the terms at the outputs of `level` in the count runs [runs[2r],
    // runs[2r + 1]) that lie within first .. last (less than windowOutputs() apart).
    void add(int level, long first, long last, const long* runs, long count) noexcept {
        const long from = std::max(0L, first - nh_ + 1);
        const long to = std::min(nx_ - 1, last);
        long* in = inputs_.get();
        const long n = gather(std::max(1, level - kLevelsCarried + 1), level, from, to, in);
        if (n == 0) return;
        int top = binaryExponent(x_[in[0]]);
        double direct = 0.0;
        for (long g = 0; g < n; ++g) {
            top = std::max(top, binaryExponent(x_[in[g]]));
            direct += reach(in[g], first, last);
        }
        const int scale = transformExponent(top);
        double* b = filter_.block();
        long base = first;  // the output at b[0]
        const double block = BlockFilter::blockCost(log2_);
        const double apart = clustersCost(in, n, first, last, to - from + 1);
        if (apart <= block || direct * kDirectStepCost <= block) {
            std::fill(b, b + (last - first + 1), 0.0);
            const bool byClusters = apart < direct * kDirectStepCost;
            for (long g = 0; g < n;) {
                const long end = byClusters ? clusterEnd(in, n, g, last - first + 1) : n;
                addCluster(in + g, end - g, first, last, scale, b, byClusters);
                g = end;
            }
        } else {
            base = first - nh_ + 1;
            std::fill(b, b + filter_.points(), 0.0);
            for (long g = 0; g < n; ++g) b[in[g] - base] = scaleByPowerOfTwo(x_[in[g]], -scale);
            filter_.filter();
        }
        for (long r = 0; r < count; ++r) {
            const long a = std::max(runs[2 * r], first);
            const long e = std::min(runs[2 * r + 1], last + 1);
            if (a < e) outputs_.add(a, b + (a - base), e - a, scale + tapScale_);
        }
    }

  private:
    // The samples of the levels lowest .. level within from .. to into in,
    // in ascending order (each level's list merged with the others'); their count.
    long gather(int lowest, int level, long from, long to, long* in) const noexcept {
        const long* next[kLevelsCarried];
        const long* end[kLevelsCarried];
        int lists = 0;
        for (int l = lowest; l <= level; ++l) {
            const long* all = levels_.indices(l);
            const long* b = std::lower_bound(all, all + levels_.size(l), from);
            const long* e = std::upper_bound(b, all + levels_.size(l), to);
            if (b == e) continue;
            next[lists] = b;
            end[lists] = e;
            ++lists;
        }
        long n = 0;
        while (lists > 0) {
            int least = 0;
            for (int q = 1; q < lists; ++q)
                if (*next[q] < *next[least]) least = q;
            in[n++] = *next[least]++;
            if (next[least] == end[least]) {
                --lists;
                next[least] = next[lists];
                end[least] = end[lists];
            }
        }
        return n;
    }

    // The count of outputs within first .. last that sample i reaches.
    double reach(long i, long first, long last) const noexcept {
        return static_cast<double>(std::min(last, i + nh_ - 1) - std::max(first, i) + 1);
    }

    // The outputs within first .. last that the samples from..to reach.
    void reached(long from, long to, long first, long last, long& a, long& e) const noexcept {
        a = std::max(first, from);
        e = std::min(last, to + nh_ - 1);
    }

    // The end of the cluster that starts at in[g]: the samples that follow
    // one another less than the window's outputs apart (beyond that, two
    // short transforms take less than one over both).
    static long clusterEnd(const long* in, long n, long g, long outputs) noexcept {
        long end = g + 1;
        while (end < n && in[end] - in[end - 1] <= outputs) ++end;
        return end;
    }

    // The points of the short transform of the samples from..to at the
    // outputs a..e (at least the smallest block).
    static long shortLog2(long from, long to, long a, long e) noexcept {
        const long length = (e - a + 1) + (to - from + 1) - 1;
        long log2 = BlockFilter::smallestBlockLog2(1);
        while ((1L << log2) < length) ++log2;
        return log2;
    }

    // The time of the window's samples by clusters, each the cheaper of the
    // direct sum and a short transform; beyond any block's when the clusters
    // fill half of the inputs' span (span samples) or more, where the block
    // is the transform of their own length.
    double clustersCost(const long* in, long n, long first, long last, long span) const noexcept {
        constexpr double kNever = std::numeric_limits<double>::infinity();
        double cost = 0.0;
        long filled = 0;
        for (long g = 0; g < n;) {
            const long end = clusterEnd(in, n, g, last - first + 1);
            const long from = in[g];
            const long to = in[end - 1];
            filled += to - from + 1;
            if (2 * filled >= span) return kNever;
            double direct = 0.0;
            for (long k = g; k < end; ++k) direct += reach(in[k], first, last);
            long a = 0, e = 0;
            reached(from, to, first, last, a, e);
            const long log2 = shortLog2(from, to, a, e);
            cost += std::min(direct * kDirectStepCost,
                             log2 <= log2_ ? shortTransformCost(log2) : kNever);
            g = end;
        }
        return cost;
    }

    // Adds the terms of the n samples in[0 .. n) at the outputs first ..
    // last to b (b[0] the output first): by the direct sum, or when
    // `shortest` asks, by the cheaper of it and a short transform.
    void addCluster(const long* in, long n, long first, long last, int scale, double* b,
                    bool shortest) noexcept {
        const long from = in[0];
        const long to = in[n - 1];
        long a = 0, e = 0;
        reached(from, to, first, last, a, e);
        const long log2 = shortLog2(from, to, a, e);
        double direct = 0.0;
        if (shortest)
            for (long g = 0; g < n; ++g) direct += reach(in[g], first, last);
        const double* h = taps_.get();
        if (!shortest || log2 > log2_ || direct * kDirectStepCost <= shortTransformCost(log2)) {
            for (long g = 0; g < n; ++g) {
                const long i = in[g];
                const double xi = scaleByPowerOfTwo(x_[i], -scale);
                const long j0 = std::max(0L, first - i);
                const long j1 = std::min(nh_ - 1, last - i);
                double* out = b + (i + j0 - first);
                for (long j = j0; j <= j1; ++j) out[j - j0] += xi * h[j];
            }
            return;
        }
        // Overlap and save on 2^log2 points: the stretch of taps from a - to
        // on against the samples from `from` on gives output a + t at point
        // t + (to - from), clear of the wrap as the points hold both lengths.
        const long points = 1L << log2;
        double* s = stretch_.get();
        const long j0 = a - to;
        const long length = (e - a) + (to - from) + 1;
        for (long t = 0; t < length; ++t) {
            const long j = j0 + t;
            s[t] = j >= 0 && j < nh_ ? h[j] : 0.0;
        }
        std::fill(s + length, s + points, 0.0);
        makeFilterSpectrum(s, points, log2);
        double* c = cluster_.get();
        std::fill(c, c + points, 0.0);
        for (long g = 0; g < n; ++g) c[in[g] - from] = scaleByPowerOfTwo(x_[in[g]], -scale);
        filterBySpectrum(c, s, points, log2);
        const double* out = c + (to - from);
        for (long k = a; k <= e; ++k) b[k - first] += out[k - a];
    }

    const double* x_;
    long nx_;
    long nh_;
    int tapScale_;
    const MagnitudeLevels& levels_;
    ScaledOutputs& outputs_;
    long log2_;
    BlockFilter filter_;
    ScratchArray taps_;
    // The working areas of the short transforms: a stretch of the taps' spectrum and a cluster.
    ScratchArray stretch_;
    ScratchArray cluster_;
    std::unique_ptr<long[]> inputs_;
};

// The runs of outputs of each level above the lowest, by level, and each
// level's runs in windows that UpperLevels adds.
long addUpperLevels(const double* x, long nx, const double* h, long nh, int tapScale, const MagnitudeLevels& magnitudes,
                    ScaledOutputs& outputs) {
    const OutputLevels levels(magnitudes, nx, nh);
    if (!levels.ok()) return kAllocationFailed;
    const long total = nx + nh - 1;
    const int count = magnitudes.count();
    auto upper = [&](long k) {
        const int l = levels.output(k);
        return l >= 1 && l < count ? l : 0;
    };
    // The runs of each level, in order: starts[l] .. starts[l + 1] in runs.
    std::unique_ptr<long[]> starts(new (std::nothrow) long[static_cast<std::size_t>(count) + 1]);
    if (!starts) return kAllocationFailed;
    std::fill(starts.get(), starts.get() + count + 1, 0L);
    for (long k = 0; k < total; ++k)
        if (const int l = upper(k); l != 0 && (k == 0 || levels.output(k - 1) != l)) ++starts[l];
    long sum = 0;
    for (int l = 1; l <= count; ++l) {
        const long c = l < count ? starts[l] : 0;
        starts[l] = sum;
        sum += c;
    }
    const long runCount = starts[count];
    std::unique_ptr<long[]> runs(new (std::nothrow) long[2 * static_cast<std::size_t>(std::max(runCount, 1L))]);
    std::unique_ptr<long[]> next(new (std::nothrow) long[static_cast<std::size_t>(count)]);
    if (!runs || !next) return kAllocationFailed;
    std::copy(starts.get(), starts.get() + count, next.get());
    for (long k = 0; k < total;) {
        const int l = upper(k);
        long e = k + 1;
        while (e < total && levels.output(e) == levels.output(k)) ++e;
        if (l != 0) {
            runs[2 * next[l]] = k;
            runs[2 * next[l] + 1] = e;
            ++next[l];
        }
        k = e;
    }
    UpperLevels adder(x, nx, h, nh, tapScale, magnitudes, outputs);
    if (!adder.ok()) return kAllocationFailed;
    const long span = adder.windowOutputs();
    for (int l = 1; l < count; ++l) {
        const long* r = runs.get() + 2 * starts[l];
        const long n = starts[l + 1] - starts[l];
        // Windows from the first output not yet added on.
        for (long g = 0, first = n > 0 ? r[0] : 0; g < n;) {
            const long limit = first + span;
            long end = g;
            while (end < n && r[2 * end] < limit) ++end;
            const long last = std::min(r[2 * end - 1], limit) - 1;
            adder.add(l, first, last, r + 2 * g, end - g);
            g = r[2 * end - 1] > limit ? end - 1 : end;
            if (g < n) first = std::max(r[2 * g], limit);
        }
    }
    return kSuccess;
}

// The outputs the non-finite samples reach take the value of those samples'
// terms alone (the finite terms do not change it, even where their sum lies
// beyond the range of doubles): one by one while they are few, else as
// addNonFiniteReach gives them.
long addNonFinite(const double* x, long nx, const double* h, long nh, const MagnitudeLevels& levels,
                  double* y) {
    const long count = levels.nonFiniteCount();
    const long fewest = std::max(kLeastAddedDirectly,
                                 static_cast<long>(blockConvolutionCost(nx, nh) / (8.0 * static_cast<double>(nh))));
    if (count > fewest) return addNonFiniteReach(x, nx, h, nh, y);
    for (long k = 0; k < count; ++k) std::fill_n(y + levels.nonFinite()[k], nh, 0.0);
    for (long k = 0; k < count; ++k) {
        const long i = levels.nonFinite()[k];
        const double xi = x[i];
        double* out = y + i;
        for (long j = 0; j < nh; ++j) out[j] += xi * h[j];
    }
    return kSuccess;
}

// The direct sums at the outputs that a joined lowest level alone reaches
// (TinySampleJoin) may take 1/kJoinedShare of the record's transforms.
constexpr double kJoinedShare = 32.0;

// Whether x[i .. i + 3] are all 0 (of either sign).
bool fourZeros(const double* x, long i) {
    std::uint64_t bits[4];
    std::memcpy(bits, x + i, sizeof bits);
    return ((bits[0] | bits[1] | bits[2] | bits[3]) << 1) == 0;
}

// The first and the last sample of the run of zeros through x[p], within
// first .. last (whose samples are not 0), four samples a look while they
// are all 0.
long zeroRunStart(const double* x, long first, long p) {
    while (p - 4 >= first && fourZeros(x, p - 4)) p -= 4;
    while (x[p - 1] == 0.0) --p;
    return p;
}
long zeroRunEnd(const double* x, long last, long p) {
    while (p + 4 <= last && fourZeros(x, p + 1)) p += 4;
    while (x[p + 1] == 0.0) ++p;
    return p;
}

// The outputs that no sample other than 0 reaches are 0, as their direct
// sum is: the lowest level's transforms, which cover the whole record,
// would leave them the rounding of that level's samples in their block.
void clearUnreached(const double* x, long nx, long nh, double* y) {
    const long total = nx + nh - 1;
    long first = 0;
    while (first < nx && x[first] == 0.0) ++first;
    if (first == nx) {
        std::fill(y, y + total, 0.0);
        return;
    }
    long last = nx - 1;
    while (x[last] == 0.0) --last;
    // Before the first sample other than 0, and after the last one's reach.
    std::fill(y, y + first, 0.0);
    std::fill(y + last + nh, y + total, 0.0);
    // Between them only a run of nh zeros or more leaves outputs unreached,
    // and each such run holds a multiple of nh: the runs found there.
    for (long p = (first / nh + 1) * nh; p < last; p += nh) {
        if (x[p] != 0.0) continue;
        const long a = zeroRunStart(x, first, p);
        const long b = zeroRunEnd(x, last, p);
        if (b - a + 1 >= nh) std::fill(y + a + nh - 1, y + b + 1, 0.0);
        p = b / nh * nh;
    }
}

}  // namespace

long fftConvolve(const double* x, long nx, const double* h, long nh, double* y) noexcept {
    if (nh <= 0 || nx <= 0) return kCountNotPositive;
    if (!allFinite(h, nh)) return directConvolve(x, nx, h, nh, y);
    TinySampleJoin join(nx, nh, blockConvolutionCost(nx, nh) / (kJoinedShare * kDirectStepCost));
    const MagnitudeLevels levels(x, nx, &join);
    if (!levels.ok()) return kAllocationFailed;
    const int tapScale = tapExponent(h, nh);
    const int lowest = transformExponent(levels.lowestTop());
    if (const long status = blockConvolveScaled(x, nx, levels.lowestLimit(), lowest, h, nh, tapScale, y);
        status != kSuccess)
        return status;
    const long total = nx + nh - 1;
    const int unit = lowest + tapScale;
    if (levels.count() > 1) {
        ScaledOutputs outputs(y, total, unit);
        if (!outputs.ok()) return kAllocationFailed;
        if (const long status = addUpperLevels(x, nx, h, nh, tapScale, levels, outputs); status != kSuccess)
            return status;
        outputs.finish();
    } else if (unit != 0) {
        for (long k = 0; k < total; ++k) y[k] = scaleByPowerOfTwo(y[k], unit);
    }
    if (levels.zeroCount() > 0) clearUnreached(x, nx, nh, y);
    join.setSoleOutputs(x, h, y);
    return addNonFinite(x, nx, h, nh, levels, y);
}

bool fftConvolutionIsFaster(long nx, long nh) noexcept {
    if (nh <= 0 || nx <= 0) return false;
    const double direct = static_cast<double>(nx) * static_cast<double>(nh);
    return blockConvolutionCost(nx, nh) < direct;
}

}  // namespace measMath
