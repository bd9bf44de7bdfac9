#include "OutputLevels.h"

#include <algorithm>
#include <new>

namespace measMath {

// The highest level over every window of nh samples, in blocks of nh: the
// window ending at k is the tail of one block (the largest from its start on)
// and the head of the next (the largest up to k), so two passes suffice
// whatever the taps.
OutputLevels::OutputLevels(const MagnitudeLevels& levels, long nx, long nh) noexcept {
    const long total = nx + nh - 1;
    // The level of each sample (0: the lowest level or 0; kDecided: non-finite).
    std::unique_ptr<std::uint16_t[]> samples(new (std::nothrow)
                                                 std::uint16_t[static_cast<std::size_t>(nx)]);
    outputs_.reset(new (std::nothrow) std::uint16_t[static_cast<std::size_t>(total)]);
    std::unique_ptr<std::uint16_t[]> tails(new (std::nothrow) std::uint16_t[static_cast<std::size_t>(nx)]);
    if (!samples || !outputs_ || !tails) return;
    std::uint16_t* s = samples.get();
    std::fill(s, s + nx, std::uint16_t{0});
    for (int l = 1; l < levels.count(); ++l)
        for (long g = 0; g < levels.size(l); ++g) s[levels.indices(l)[g]] = static_cast<std::uint16_t>(l);
    for (long g = 0; g < levels.nonFiniteCount(); ++g) s[levels.nonFinite()[g]] = kDecided;
    // Heads: the largest from the start of k's block up to k (samples past
    // the record count as 0).
    std::uint16_t* y = outputs_.get();
    for (long k = 0; k < total; ++k) {
        const std::uint16_t v = k < nx ? s[k] : std::uint16_t{0};
        y[k] = k % nh == 0 ? v : std::max(y[k - 1], v);
    }
    // Tails: the largest from i to the end of its block (within the record).
    std::uint16_t* t = tails.get();
    for (long i = nx - 1; i >= 0; --i)
        t[i] = i == nx - 1 || (i + 1) % nh == 0 ? s[i] : std::max(t[i + 1], s[i]);
    for (long k = nh - 1; k < total; ++k) {
        const long from = k - nh + 1;
        if (from % nh != 0 && from < nx) y[k] = std::max(y[k], t[from]);
    }
    ok_ = true;
}

}  // namespace measMath
