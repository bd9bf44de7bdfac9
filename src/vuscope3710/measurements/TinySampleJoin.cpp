#include "TinySampleJoin.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "BlockConvolution.h"
#include "PowerOfTwo.h"
#include "ScratchArray.h"

namespace measMath {
namespace {

// A look at a sample (its magnitude against a limit) in steps of the direct sum.
constexpr double kLookCost = 0.25;

// The pass over the record: for a stretch of samples, the largest |x| below
// aboveLimit (what the joined transform carries), with kAbove the largest
// finite |x| from tinyLimit up (what bounds the outputs near it: without
// levels above aboveLimit, the first serves, as every finite sample lies
// below it), and each tiny sample (0 < |x| < tinyLimit). Eight samples at a
// time, in pairs: four maxima of each kind apart, so that they do not wait
// on one another, and the few groups of eight that hold a tiny sample
// looked at again one by one. The magnitudes compared are never NaN, so a
// maximum is a select.
template <bool kAbove>
class ChunkScan {
  public:
    struct Maxima {
        double below;
        double above;
    };

    ChunkScan(double tinyLimit, double aboveLimit)
        : tiny_{tinyLimit, tinyLimit}, limit_{aboveLimit, aboveLimit}, largest_{DBL_MAX, DBL_MAX} {}

    template <typename Tiny>
    Maxima operator()(const double* x, long first, long end, Tiny&& found) const {
        constexpr int kPairs = 4;
        Pair below[kPairs] = {}, above[kPairs] = {};
        long i = first;
        for (; i + 2 * kPairs <= end; i += 2 * kPairs) {
            Mask hit = {};
            for (int u = 0; u < kPairs; ++u) {
                Pair v;
                std::memcpy(&v, x + i + 2 * u, sizeof v);
                const Pair m = magnitude(v);
                below[u] = larger(below[u], keep(m, m < limit_));
                if constexpr (kAbove) above[u] = larger(above[u], keep(m, (m >= tiny_) & (m <= largest_)));
                hit |= (m < tiny_) & (m > Pair{});
            }
            if ((hit[0] | hit[1]) != 0) one(x, i, i + 2 * kPairs, found);
        }
        Maxima result{0.0, 0.0};
        for (int u = 0; u < kPairs; ++u)
            for (int k = 0; k < 2; ++k) {
                result.below = std::max(result.below, below[u][k]);
                result.above = std::max(result.above, above[u][k]);
            }
        const long tail = i;
        for (; i < end; ++i) {
            const double m = std::fabs(x[i]);
            if (m < limit_[0]) result.below = std::max(result.below, m);
            if (m >= tiny_[0] && m <= DBL_MAX) result.above = std::max(result.above, m);
        }
        one(x, tail, end, found);
        return result;
    }

  private:
    using Pair = double __attribute__((vector_size(16)));
    using Mask = decltype(Pair{} < Pair{});

    static Pair magnitude(Pair v) {
        return std::bit_cast<Pair>(std::bit_cast<Mask>(v) & Mask{INT64_MAX, INT64_MAX});
    }
    // m where the mask is set, else 0.
    static Pair keep(Pair m, Mask mask) { return std::bit_cast<Pair>(std::bit_cast<Mask>(m) & mask); }
    static Pair larger(Pair a, Pair b) {
        const Mask first = a > b;
        return std::bit_cast<Pair>((std::bit_cast<Mask>(a) & first) | (std::bit_cast<Mask>(b) & ~first));
    }
    template <typename Tiny>
    void one(const double* x, long from, long to, Tiny& found) const {
        for (long i = from; i < to; ++i)
            if (const double m = std::fabs(x[i]); m > 0.0 && m < tiny_[0]) found(i);
    }

    Pair tiny_;
    Pair limit_;
    Pair largest_;
};

// The samples around an output whose largest magnitude bounds its error:
// max(128, 4 nh) on either side.
long nearSpan(long nh) {
    return std::max(128L, 4 * nh);
}

// The chunk of samples whose largest magnitudes are compared: the chunk of
// an output (of its last input, past the record) and the chunks either side
// of it lie within the output's near span.
long chunkLength(long nh) {
    return std::max(1L, (nearSpan(nh) - nh + 2) / 2);
}

// out[c] := the largest of v[c - half .. c + half] (clipped to the n values)
// in three passes whatever half is: the values in groups of 2 half + 1, the
// largest from each group's start (fromStart) and to its end (toEnd), each
// window lying in at most two groups.
void slidingMax(const double* v, long n, long half, double* out, double* fromStart, double* toEnd) {
    const long width = 2 * half + 1;
    for (long start = 0; start < n; start += width) {
        const long end = std::min(n, start + width);
        double m = 0.0;
        for (long c = start; c < end; ++c) fromStart[c] = m = std::max(m, v[c]);
        m = 0.0;
        for (long c = end - 1; c >= start; --c) toEnd[c] = m = std::max(m, v[c]);
    }
    for (long c = 0; c < n; ++c) {
        const long a = c - half;
        const double right = fromStart[std::min(c + half, n - 1)];
        out[c] = a <= 0 ? right : std::max(toEnd[a], right);
    }
}

}  // namespace

TinySampleJoin::TinySampleJoin(long nx, long nh, double budget) noexcept : nx_(nx), nh_(nh), budget_(budget) {}

bool TinySampleJoin::consider(const double* x, double tinyLimit, double aboveLimit, bool higher, int tinyTop,
                              long count) noexcept {
    if (count <= 0 || static_cast<double>(count) * kLookCost > budget_ || nh_ <= 0) return false;
    std::unique_ptr<long[]> tiny(new (std::nothrow) long[static_cast<std::size_t>(count)]);
    const long chunk = chunkLength(nh_);
    const long chunks = (nx_ + chunk - 1) / chunk;
    ScratchArray below(chunks), above(higher ? chunks : 1);
    if (!tiny || !below.ok() || !above.ok()) return false;
    // One pass: each chunk's largest |x| below aboveLimit (what the joined
    // transform carries) and largest finite |x| from tinyLimit up (what the
    // outputs near it are bounded by), and the tiny samples, looked for one
    // by one only in the chunks that hold some.
    const auto pass = [&](auto scan) {
        long n = 0;
        for (long c = 0; c < chunks; ++c) {
            const long first = c * chunk;
            const long end = std::min(nx_, first + chunk);
            const auto m = scan(x, first, end, [&](long i) {
                if (n < count) tiny[n++] = i;
            });
            below.get()[c] = m.below;
            if (higher) above.get()[c] = m.above;
        }
        return n;
    };
    const long n = higher ? pass(ChunkScan<true>(tinyLimit, aboveLimit)) : pass(ChunkScan<false>(tinyLimit, aboveLimit));
    if (!withinSpread(below.get(), higher ? above.get() : below.get(), chunks, chunk, tinyLimit)) return false;
    tiny_ = std::move(tiny);
    count_ = n;
    tinyLimit_ = tinyLimit;
    tinyTop_ = tinyTop;
    // The direct sums at the outputs the tiny samples alone reach, a step a
    // sample, and the looks that find those outputs.
    double steps = 0.0;
    const auto mostLooked = static_cast<long>(std::min(budget_ / kLookCost, 0x1p62));
    const long looked = forEachSoleOutput(x, mostLooked, [&](long, long first, long end) {
        steps += static_cast<double>(end - first);
        return steps <= budget_;
    });
    steps += kLookCost * static_cast<double>(looked);
    if (steps > budget_) {
        tiny_.reset();
        count_ = 0;
        return false;
    }
    joined_ = true;
    return true;
}

bool TinySampleJoin::withinSpread(const double* below, const double* above, long chunks, long chunk,
                                  double tinyLimit) const noexcept {
    // The inputs of the blocks that reach an output of chunk c lie within
    // the taps and one block's inputs of it, on either side.
    const long step = (1L << BlockFilter::blockLog2(nx_, nh_)) - nh_ + 1;
    const long half = std::min(chunks, (nh_ + step) / chunk + 2);
    ScratchArray carried(chunks), fromStart(chunks), toEnd(chunks);
    if (!carried.ok() || !fromStart.ok() || !toEnd.ok()) return false;
    slidingMax(below, chunks, half, carried.get(), fromStart.get(), toEnd.get());
    for (long c = 0; c < chunks; ++c) {
        double near = above[c];
        if (c > 0) near = std::max(near, above[c - 1]);
        if (c + 1 < chunks) near = std::max(near, above[c + 1]);
        // No sample of the level above (or higher) within the taps of the
        // chunk's outputs: the joined transform is not theirs.
        if (near < tinyLimit) continue;
        if (carried.get()[c] > std::ldexp(near, kSpreadLog2)) return false;
    }
    return true;
}

long TinySampleJoin::soleReach(const double* x, long i, long& from, long& to) const noexcept {
    long looked = 0;
    long before = i - nh_;  // the last other sample before i within reach
    for (long p = i - 1; p > i - nh_ && p >= 0; --p, ++looked)
        if (!(std::fabs(x[p]) < tinyLimit_)) {
            before = p;
            break;
        }
    long after = i + nh_;  // the first other sample after i within reach
    for (long q = i + 1; q < i + nh_ && q < nx_; ++q, ++looked)
        if (!(std::fabs(x[q]) < tinyLimit_)) {
            after = q;
            break;
        }
    from = std::max(i, before + nh_);
    to = std::min(i + nh_ - 1, after - 1);
    return looked;
}

template <typename Visit>
long TinySampleJoin::forEachSoleOutput(const double* x, long mostLooked, Visit&& visit) const noexcept {
    const long* tiny = tiny_.get();
    long looked = 0;
    long first = 0, end = 0;
    long done = -1;  // the outputs up to here are visited
    for (long g = 0; g < count_ && looked <= mostLooked; ++g) {
        long from = 0, to = -1;
        looked += soleReach(x, tiny[g], from, to);
        for (long k = std::max(from, done + 1); k <= to; ++k) {
            while (end < count_ && tiny[end] <= k) ++end;
            while (first < end && tiny[first] <= k - nh_) ++first;
            if (!visit(k, first, end)) return looked;
            done = k;
        }
    }
    return looked;
}

void TinySampleJoin::setSoleOutputs(const double* x, const double* h, double* y) const noexcept {
    if (!joined_) return;
    double largest = 0.0;
    for (long j = 0; j < nh_; ++j) largest = std::max(largest, std::fabs(h[j]));
    const int tapTop = largest == 0.0 ? 0 : binaryExponent(largest);
    const long* tiny = tiny_.get();
    forEachSoleOutput(x, nx_ * nh_, [&](long k, long first, long end) {
        double sum = 0.0;
        for (long g = first; g < end; ++g)
            sum += scaleByPowerOfTwo(x[tiny[g]], -tinyTop_) * scaleByPowerOfTwo(h[k - tiny[g]], -tapTop);
        y[k] = scaleByPowerOfTwo(sum, tinyTop_ + tapTop);
        return true;
    });
}

}  // namespace measMath
