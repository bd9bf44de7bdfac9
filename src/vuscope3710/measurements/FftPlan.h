// The twiddle tables of one real-FFT size, made on the size's first use and
// kept for the process, with the working areas its calls borrow and return.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "AlignedDoubles.h"
#include "FftTables.h"
#include "support/vuapal/ForkOrderMutex.h"

namespace measMath::fft {

class FftPlan {
  public:
    // Sizes n = 2^m with m in this range run on cached tables.
    static constexpr long kMinLog2 = 7;
    static constexpr long kMaxLog2 = 22;

    // The plan of n = 2^m, made on first use; nullptr when m is out of range
    // or the tables cannot be allocated (the caller then computes without).
    static const FftPlan* forLog2(long m) noexcept;

    explicit FftPlan(long m) noexcept;
    ~FftPlan();
    FftPlan(const FftPlan&) = delete;
    FftPlan& operator=(const FftPlan&) = delete;

    bool ok() const noexcept { return storage_.ok(); }
    const FftTables& tables() const noexcept { return tables_; }

    // A working area for one call, reused across calls; allocated only when
    // every existing one is in use. nullptr when that allocation fails.
    class Scratch;
    Scratch* borrow() const noexcept;
    void giveBack(Scratch* scratch) const noexcept;

    // Fork handlers' part over the process's plans: the cache's lock and
    // every plan's are held across a fork and made afresh in the child.
    static void holdAllForFork() noexcept;
    static void releaseAllAfterFork() noexcept;
    static void renewAllInChild() noexcept;

  private:
    friend class FftPlanCache;

    FftTables tables_;
    AlignedDoubles storage_;
    mutable nVUAPAL000::ForkOrderMutex<std::mutex> mutex_;
    mutable Scratch* idle_ = nullptr;
};

// The plans of every size, each made once, on first use by any thread, and
// kept until the cache goes; the process has one (FftPlan::forLog2), which is
// never destroyed, so that transforms stay valid until the process ends.
class FftPlanCache {
  public:
    FftPlanCache() noexcept;
    ~FftPlanCache();
    FftPlanCache(const FftPlanCache&) = delete;
    FftPlanCache& operator=(const FftPlanCache&) = delete;

    // As FftPlan::forLog2, from this cache.
    const FftPlan* get(long m) noexcept;

    // The cache's lock, then each plan's; released in the reverse order.
    void holdForFork() noexcept;
    void releaseAfterFork() noexcept;
    void renewInChild() noexcept;

  private:
    nVUAPAL000::ForkOrderMutex<std::mutex> mutex_;
    std::atomic<const FftPlan*> slots_[FftPlan::kMaxLog2 + 1];
    std::unique_ptr<FftPlan> owned_[FftPlan::kMaxLog2 + 1];
};

class FftPlan::Scratch {
  public:
    explicit Scratch(const FftTables& tables) noexcept;
    bool ok() const noexcept { return storage_.ok(); }
    const FftScratch& areas() const noexcept { return areas_; }

  private:
    friend class FftPlan;
    AlignedDoubles storage_;
    FftScratch areas_{};
    Scratch* next_ = nullptr;
};

}  // namespace measMath::fft
