// Memory for arrays of doubles that may be large: records, spectra and the
// transforms' tables and working areas. From 2 MiB on, an array is aligned
// to 2 MiB and offered to the kernel for huge pages (madvise, where
// transparent huge pages are given on request), so that its first use takes
// a page fault per 2 MiB rather than per 4 KiB: a record of 10^6 samples
// and its first spectrum touch some 30 MiB of fresh memory, whose faults
// took several times the spectrum's own time.
#pragma once

#include <cstddef>

namespace measMath {

// count doubles, 64-byte aligned; nullptr when count is 0, too large, or
// the memory cannot be had.
double* allocateDoubles(std::size_t count) noexcept;
// Frees what allocateDoubles(count) gave (nullptr is ignored).
void freeDoubles(double* data, std::size_t count) noexcept;

}  // namespace measMath
