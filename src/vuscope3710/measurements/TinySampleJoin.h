// Whether a lowest level of a few tiny samples may be transformed with the
// level above (so that a record with a few such samples takes one transform),
// and the direct sums at the outputs that those samples alone reach.
#pragma once

#include <memory>

#include "ChunkMagnitudes.h"

namespace measMath {

class TinySampleJoin {
  public:
    // Each output that the level above reaches is left the rounding of the
    // joined transform's blocks, at most 2^kSpreadLog2 times the largest
    // |x| within a few taps' span of it: far within the bound that the
    // samples near it promise.
    static constexpr int kSpreadLog2 = 10;

    // For a filter of nh taps on nx samples; the join may cost up to
    // `budget` steps of the direct sum.
    TinySampleJoin(long nx, long nh, double budget) noexcept;
    TinySampleJoin(const TinySampleJoin&) = delete;
    TinySampleJoin& operator=(const TinySampleJoin&) = delete;

    // The extremes of the record's chunks that the pass over it gathers
    // for consider (MagnitudeLevels); none when no sample could join.
    ChunkMagnitudes* chunkMagnitudes() noexcept;

    // Whether the lowest of two levels (the `count` samples other than 0
    // with |x| below tinyLimit, the largest of binary exponent tinyTop) joins
    // the level above (the other finite samples) in the transforms: when
    // every output the level above reaches lies, within 2^kSpreadLog2, as
    // high as the blocks that carry it (the largest finite |x| within a
    // block's span of it, against the largest within a few taps of it), and
    // the direct sums at the outputs the tiny samples alone reach, with the
    // looks that find them, take at most the budget. Remembers the tiny
    // samples then.
    bool consider(const double* x, double tinyLimit, int tinyTop, long count) noexcept;

    bool joined() const noexcept { return joined_; }

    // After a join, sets each output that the tiny samples reach and no
    // other sample other than 0 does (a non-finite one among them) to their
    // direct sum, computed near 1 and scaled back once: the joined
    // transform would leave it the rounding of the level above.
    void setSoleOutputs(const double* x, const double* h, double* y) const noexcept;

  private:
    // Calls visit(k, first, end) for each output k (ascending) that the tiny
    // samples reach and no other does, tiny_[first .. end) those that reach
    // it; returns the samples looked at to find them. Stops when visit
    // returns false or more than mostLooked samples were looked at.
    template <typename Visit>
    long forEachSoleOutput(const double* x, long mostLooked, Visit&& visit) const noexcept;
    // The outputs from .. to (none when from > to) that tiny sample i
    // reaches and no other does; the samples looked at.
    long soleReach(const double* x, long i, long& from, long& to) const noexcept;
    // Whether the blocks' rounding stays within the spread at every output
    // the level above reaches, from the chunks' largest finite magnitudes
    // (a chunk whose largest lies below tinyLimit holds none of that level).
    bool withinSpread(const double* largest, long chunks, long chunk, double tinyLimit) const noexcept;

    long nx_;
    long nh_;
    double budget_;
    double tinyLimit_ = 0.0;
    int tinyTop_ = 0;
    long count_ = 0;
    ChunkMagnitudes chunks_;
    std::unique_ptr<long[]> tiny_;
    bool joined_ = false;
};

}  // namespace measMath
