#include "TinySampleJoin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "BlockConvolution.h"
#include "PowerOfTwo.h"
#include "ScratchArray.h"

namespace measMath {
namespace {

// A look at a sample (its magnitude against a limit) in steps of the direct sum.
constexpr double kLookCost = 0.25;

// 2^kSpreadLog2: a largest magnitude times it is exact (or the infinity
// that ldexp would give too), with no call.
constexpr double kSpread = 0x1p10;
static_assert(kSpread == static_cast<double>(1L << TinySampleJoin::kSpreadLog2));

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

TinySampleJoin::TinySampleJoin(long nx, long nh, double budget) noexcept
    : nx_(nx),
      nh_(nh),
      budget_(budget),
      chunks_(nh > 0 && budget >= kLookCost ? nx : 0, chunkLength(nh)) {}

ChunkMagnitudes* TinySampleJoin::chunkMagnitudes() noexcept {
    return chunks_.ok() ? &chunks_ : nullptr;
}

bool TinySampleJoin::consider(const double* x, double tinyLimit, int tinyTop, long count) noexcept {
    if (count <= 0 || static_cast<double>(count) * kLookCost > budget_ || !chunks_.ok()) return false;
    std::unique_ptr<long[]> tiny(new (std::nothrow) long[static_cast<std::size_t>(count)]);
    const long chunk = chunks_.chunk();
    const long chunks = chunks_.count();
    ScratchArray largest(chunks);
    if (!tiny || !largest.ok()) return false;
    // From the chunks' extremes: each chunk's largest finite |x| (looked
    // for again in a chunk that holds a non-finite sample), and the chunks
    // that hold a tiny sample (0 < |x| < tinyLimit).
    const std::uint64_t tinyLessOne = ChunkMagnitudes::magnitudeOf(tinyLimit) - 1;
    long holding = 0;
    for (long c = 0; c < chunks; ++c) {
        const long first = c * chunk;
        const long end = std::min(nx_, first + chunk);
        std::uint64_t most = chunks_.largest(c);
        if (most >= ChunkMagnitudes::kNonFinite) {
            most = 0;
            for (long i = first; i < end; ++i)
                if (const std::uint64_t m = ChunkMagnitudes::magnitudeOf(x[i]); m < ChunkMagnitudes::kNonFinite)
                    most = std::max(most, m);
        }
        largest.get()[c] = ChunkMagnitudes::valueOf(most);
        if (chunks_.smallestLessOne(c) < tinyLessOne) ++holding;
    }
    if (!withinSpread(largest.get(), chunks, chunk, tinyLimit)) return false;
    // The tiny samples: where each chunk that holds one holds no other, the
    // smallest of each; else looked for in those chunks.
    long n = 0;
    for (long c = 0; c < chunks && n < count; ++c) {
        if (chunks_.smallestLessOne(c) >= tinyLessOne) continue;
        if (holding == count) {
            tiny[n++] = chunks_.smallestAt(c);
            continue;
        }
        for (long i = c * chunk; i < std::min(nx_, (c + 1) * chunk) && n < count; ++i)
            if (ChunkMagnitudes::magnitudeOf(x[i]) - 1 < tinyLessOne) tiny[n++] = i;
    }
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

bool TinySampleJoin::withinSpread(const double* largest, long chunks, long chunk,
                                  double tinyLimit) const noexcept {
    // The inputs of the blocks that reach an output of chunk c lie within
    // the taps and one block's inputs of it, on either side.
    const long step = (1L << BlockFilter::blockLog2(nx_, nh_)) - nh_ + 1;
    const long half = std::min(chunks, (nh_ + step) / chunk + 2);
    ScratchArray carried(chunks), fromStart(chunks), toEnd(chunks);
    if (!carried.ok() || !fromStart.ok() || !toEnd.ok()) return false;
    slidingMax(largest, chunks, half, carried.get(), fromStart.get(), toEnd.get());
    for (long c = 0; c < chunks; ++c) {
        double near = largest[c];
        if (c > 0) near = std::max(near, largest[c - 1]);
        if (c + 1 < chunks) near = std::max(near, largest[c + 1]);
        // No sample of the level above within the taps of the chunk's
        // outputs: the joined transform is not theirs.
        if (near < tinyLimit) continue;
        if (carried.get()[c] > near * kSpread) return false;
    }
    return true;
}

long TinySampleJoin::soleReach(const double* x, long i, long& from, long& to) const noexcept {
    long looked = 0;
    const auto other = [&](long p) {
        ++looked;
        return !(std::fabs(x[p]) < tinyLimit_);
    };
    long before = i - nh_;  // the last other sample before i within reach
    for (long p = i - 1; p > i - nh_ && p >= 0; --p)
        if (other(p)) {
            before = p;
            break;
        }
    from = std::max(i, before + nh_);
    to = i + nh_ - 1;
    // An other sample after i up to `from` leaves no output (looked for
    // from `from` down: where samples come in runs, it is found at once);
    // else the first one after `from` ends the outputs.
    const std::uint64_t otherFrom = ChunkMagnitudes::magnitudeOf(tinyLimit_);
    long q = std::min(from, nx_ - 1);
    // Four samples at a time while none of them is an other sample.
    while (q - 4 >= i) {
        std::uint64_t most = 0;
        for (int k = 0; k < 4; ++k) most = std::max(most, ChunkMagnitudes::magnitudeOf(x[q - k]));
        if (most >= otherFrom) break;
        looked += 4;
        q -= 4;
    }
    for (; q > i; --q)
        if (other(q)) {
            to = from - 1;
            return looked;
        }
    for (long q = from + 1; q <= to && q < nx_; ++q)
        if (other(q)) {
            to = q - 1;
            break;
        }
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
