#include "vusdo/fetch/FetchStaging.h"

#include <cstdlib>
#include <new>

namespace vusdo {

namespace {

// Every array starts on its own cache line, as the conversion kernels prefer.
constexpr size_t kLine = 64;

size_t roundToLine(size_t bytes) noexcept { return (bytes + kLine - 1) / kLine * kLine; }

}  // namespace

void FetchStaging::FreeBytes::operator()(std::byte* bytes) const noexcept { std::free(bytes); }

void FetchStaging::stage(std::span<FetchContext> contexts) {
    size_t bytes = 0;
    size_t arrays = 0;
    for (const FetchContext& context : contexts) {
        bytes += context.getChannelCount() * roundToLine(context.getStagedBytesPerChannel());
        arrays += context.getChannelCount();
    }
    if (bytes > capacity_) {  // bytes > 0: aligned_alloc needs a size
        memory_.reset();
        capacity_ = 0;
        void* memory = std::aligned_alloc(kLine, bytes);
        if (memory == nullptr) throw std::bad_alloc();
        memory_.reset(static_cast<std::byte*>(memory));
        capacity_ = bytes;
    }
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

void FetchStaging::trim() noexcept {
    if (capacity_ <= kKeptBytes) return;
    memory_.reset();
    capacity_ = 0;
}

}  // namespace vusdo
