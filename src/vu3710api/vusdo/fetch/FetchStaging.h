// The scratch memory the contexts of a fetch write their samples into where
// a context's transfer can still fail, so that the caller's arrays receive
// them only once every context succeeded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "vusdo/fetch/FetchContext.h"

namespace vusdo {

class FetchStaging {
  public:
    // Points every context of contexts at arrays of its own here, each long
    // enough for the context's samples (FetchContext::stageInto). A fetch
    // that stages nothing calls it with no context.
    void stage(std::span<FetchContext> contexts);
    // Ends a fetch: memory beyond kKeptBytes is given up when this fetch
    // used less than half of it (a run of like fetches keeps its staging).
    void finish() noexcept;

    static constexpr size_t kKeptBytes = size_t{16} << 20;

  private:
    struct FreeBytes {
        void operator()(std::byte* bytes) const noexcept;
    };
    std::unique_ptr<std::byte, FreeBytes> memory_;
    size_t capacity_ = 0;
    size_t used_ = 0;
    std::vector<void*> arrays_;
};

}  // namespace vusdo
