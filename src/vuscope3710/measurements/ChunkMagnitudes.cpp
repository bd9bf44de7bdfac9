/*
 * Allocates one entry per chunk in three parallel arrays, whose contents stay indeterminate until
 * set() writes them.
 */
#include "ChunkMagnitudes.h"

#include <new>

namespace measMath {

ChunkMagnitudes::ChunkMagnitudes(long nx, long chunk) noexcept {
    if (nx <= 0 || chunk <= 0) return;
    // Rounds up, so 10 samples in chunks of 4 give 13 / 4 = 3 chunks.
    const long count = (nx + chunk - 1) / chunk;
    std::unique_ptr<std::uint64_t[]> largest(new (std::nothrow) std::uint64_t[static_cast<std::size_t>(count)]);
    std::unique_ptr<std::uint64_t[]> smallest(new (std::nothrow) std::uint64_t[static_cast<std::size_t>(count)]);
    std::unique_ptr<long[]> at(new (std::nothrow) long[static_cast<std::size_t>(count)]);
    // Members change only once all three arrays exist, so ok() can test largest_ alone.
    if (!largest || !smallest || !at) return;
    chunk_ = chunk;
    count_ = count;
    largest_ = std::move(largest);
    smallestLessOne_ = std::move(smallest);
    smallestAt_ = std::move(at);
}

}  // namespace measMath
