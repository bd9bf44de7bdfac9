// The largest and the smallest magnitude other than 0 of each chunk of a
// record (and where the smallest lies), gathered in the pass that sorts its samples by exponent
// (MagnitudeLevels), for the tiny samples' join (TinySampleJoin).
#pragma once

#include <bit>
#include <cstdint>
#include <memory>

namespace measMath {

class ChunkMagnitudes {
  public:
    // A magnitude as the pass compares it: the bits of the sample shifted
    // left by one, the sign gone. It orders as |x| does, 0 alone gives 0,
    // and a non-finite sample lies above every finite one.
    static std::uint64_t magnitudeOf(double v) noexcept { return std::bit_cast<std::uint64_t>(v) << 1; }
    static double valueOf(std::uint64_t magnitude) noexcept { return std::bit_cast<double>(magnitude >> 1); }
    // The magnitudes from here on are those of the non-finite samples.
    static constexpr std::uint64_t kNonFinite = std::uint64_t{0x7FF} << 53;

    // For the nx samples of a record in chunks of chunk samples (the last
    // one shorter); none when nx or chunk is not positive.
    ChunkMagnitudes(long nx, long chunk) noexcept;
    ChunkMagnitudes(const ChunkMagnitudes&) = delete;
    ChunkMagnitudes& operator=(const ChunkMagnitudes&) = delete;

    // False when the arrays could not be allocated.
    bool ok() const noexcept { return largest_ != nullptr; }
    long chunk() const noexcept { return chunk_; }
    long count() const noexcept { return count_; }

    // Chunk c's largest magnitude (non-finite ones among them), its
    // smallest other than 0 less one (0 wraps to the largest value: a
    // chunk of zeros keeps it) and the index of a sample of that magnitude.
    void set(long c, std::uint64_t largest, std::uint64_t smallestLessOne, long smallestAt) noexcept {
        largest_[c] = largest;
        smallestLessOne_[c] = smallestLessOne;
        smallestAt_[c] = smallestAt;
    }
    std::uint64_t largest(long c) const noexcept { return largest_[c]; }
    std::uint64_t smallestLessOne(long c) const noexcept { return smallestLessOne_[c]; }
    long smallestAt(long c) const noexcept { return smallestAt_[c]; }

  private:
    long chunk_ = 0;
    long count_ = 0;
    std::unique_ptr<std::uint64_t[]> largest_;
    std::unique_ptr<std::uint64_t[]> smallestLessOne_;
    std::unique_ptr<long[]> smallestAt_;
};

}  // namespace measMath
