/*
 * Allocates arrays of doubles with an alignment that depends only on their size in bytes. Freeing
 * works the alignment out again from the count, since aligned operator delete must be given the
 * one operator new used, so both calls need the same count.
 */
#include "LargeDoubles.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace measMath {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kLine = 64;

std::size_t alignmentFor(std::size_t bytes) {
    return bytes >= kHugePage ? kHugePage : kLine;
}

}  // namespace

double* allocateDoubles(std::size_t count) noexcept {
    // The bound is tested before the multiplication below, which therefore cannot wrap.
    if (count == 0 || count > PTRDIFF_MAX / sizeof(double)) return nullptr;
    const std::size_t bytes = count * sizeof(double);
    const std::size_t alignment = alignmentFor(bytes);
    void* data = ::operator new(bytes, std::align_val_t(alignment), std::nothrow);
    // Only whole huge pages can be backed by one; a refusal leaves small pages.
    if (data != nullptr && alignment == kHugePage)
        static_cast<void>(madvise(data, bytes / kHugePage * kHugePage, MADV_HUGEPAGE));
    return static_cast<double*>(data);
}

void freeDoubles(double* data, std::size_t count) noexcept {
    if (data == nullptr) return;
    ::operator delete(data, std::align_val_t(alignmentFor(count * sizeof(double))));
}

}  // namespace measMath
