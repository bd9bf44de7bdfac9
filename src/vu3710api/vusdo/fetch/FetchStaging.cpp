/*
 * Packs the staged samples of all contexts into one aligned block, which later fetches reuse while
 * it is large enough. One pass adds up the sizes, a second hands out consecutive slices, and
 * finish uses the total left in used_ to decide whether the block stays.
 */
#include "vusdo/fetch/FetchStaging.h"

#include <new>

namespace vusdo {

namespace {

// Every array starts on its own cache line, as the conversion kernels prefer.
constexpr size_t kLine = 64;

size_t roundToLine(size_t bytes) noexcept { return (bytes + kLine - 1) / kLine * kLine; }

}  // namespace

void FetchStaging::FreeBytes::operator()(std::byte* bytes) const noexcept {
    ::operator delete(bytes, std::align_val_t{kLine});
}

void FetchStaging::stage(std::span<FetchContext> contexts) {
    size_t bytes = 0;
    size_t arrays = 0;
    for (const FetchContext& context : contexts) {
        bytes += context.getChannelCount() * roundToLine(context.getStagedBytesPerChannel());
        arrays += context.getChannelCount();
    }
    used_ = bytes;
    if (bytes > capacity_) {
        // Freed and zeroed first, so that a throwing allocation leaves an empty staging with
        // capacity 0.
        memory_.reset();
        capacity_ = 0;
        memory_.reset(static_cast<std::byte*>(::operator new(bytes, std::align_val_t{kLine})));
        capacity_ = bytes;
    }
    // Sized before the loop because the contexts receive spans into arrays_, which a later
    // reallocation would leave dangling.
    arrays_.resize(arrays);
    std::byte* next = memory_.get();
    size_t k = 0;
    for (FetchContext& context : contexts) {
        const size_t perChannel = roundToLine(context.getStagedBytesPerChannel());
        const size_t first = k;
        for (uint64_t c = 0; c < context.getChannelCount(); ++c, ++k) {
            arrays_[k] = next;
            next += perChannel;
        }
        context.stageInto(std::span<void* const>(arrays_.data() + first, k - first));
    }
}

void FetchStaging::finish() noexcept {
    if (capacity_ > kKeptBytes && used_ < capacity_ / 2) {
        memory_.reset();
        capacity_ = 0;
    }
    used_ = 0;
}

}  // namespace vusdo
