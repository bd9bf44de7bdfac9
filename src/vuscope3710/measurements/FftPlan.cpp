#include "FftPlan.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include "ScratchArray.h"
#include "support/vuapal/RenewHeldInChild.h"

namespace measMath::fft {
namespace {

// exp(-2*pi*i*j/L), the angle reduced to the first half turn's exact fraction
// and evaluated in long double before rounding.
void twiddle(long j, long L, double* re, double* im) {
    const long double pi = 3.141592653589793238462643383279502884L;
    const long double angle =
        2.0L * pi * static_cast<long double>(j % L) / static_cast<long double>(L);
    *re = static_cast<double>(std::cos(angle));
    *im = static_cast<double>(-std::sin(angle));
}

// W_L^j for every j < L (L a multiple of 8) from the first octant's values,
// the others by the circle's symmetries (swaps and sign changes, exact): an
// eighth of the long double evaluations. ok() is false without its memory.
class UnitCircle {
  public:
    explicit UnitCircle(long L) noexcept
        : quarter_(L / 4), eighth_(L / 8), octant_(2 * (L / 8 + 1)) {
        if (!octant_.ok()) return;
        for (long j = 0; j <= eighth_; ++j)
            twiddle(j, L, &octant_.get()[2 * j], &octant_.get()[2 * j + 1]);
    }
    bool ok() const noexcept { return octant_.ok(); }
    // exp(-2*pi*i*j/L) for 0 <= j < L.
    void at(long j, double* re, double* im) const noexcept {
        const long r = j % quarter_;
        const double* w = octant_.get();
        // cos and sin of 2*pi*r/L; past the octant, those of the angle to a
        // quarter turn swapped.
        const double c = r <= eighth_ ? w[2 * r] : -w[2 * (quarter_ - r) + 1];
        const double s = r <= eighth_ ? -w[2 * r + 1] : w[2 * (quarter_ - r)];
        switch (j / quarter_) {
            case 0:
                *re = c;
                *im = -s;
                break;
            case 1:
                *re = -s;
                *im = -c;
                break;
            case 2:
                *re = -c;
                *im = s;
                break;
            default:
                *re = s;
                *im = c;
                break;
        }
    }

  private:
    long quarter_;
    long eighth_;
    ScratchArray octant_;  // cos, -sin of 2*pi*j/L, j = 0 .. L/8
};

// Hands out consecutive 64-byte aligned pieces of one allocation.
class Carver {
  public:
    explicit Carver(double* base) : next_(base) {}
    double* take(long count) {
        double* piece = next_;
        next_ += (count + kLanes - 1) / kLanes * kLanes;
        return piece;
    }
    static long rounded(long count) { return (count + kLanes - 1) / kLanes * kLanes; }

  private:
    double* next_;
};

long tableDoubles(long n1, long n2) {
    const long c = Carver::rounded(n1) * 2 + Carver::rounded(n2) * 2 + n1 * kLanes * 2 +
                   (n2 / kLanes) * n1 * 2 + Carver::rounded(n1) * 2 + Carver::rounded(n2) * 2;
    return c;
}

}  // namespace

FftPlanCache::FftPlanCache() noexcept {
    for (auto& slot : slots_) slot.store(nullptr, std::memory_order_relaxed);
}

FftPlanCache::~FftPlanCache() = default;

const FftPlan* FftPlanCache::get(long m) noexcept {
    if (m < FftPlan::kMinLog2 || m > FftPlan::kMaxLog2) return nullptr;
    const FftPlan* plan = slots_[m].load(std::memory_order_acquire);
    if (plan != nullptr) return plan;
    const std::lock_guard lock(mutex_);
    plan = slots_[m].load(std::memory_order_relaxed);
    if (plan != nullptr) return plan;
    std::unique_ptr<FftPlan> made(new (std::nothrow) FftPlan(m));
    if (!made || !made->ok()) return nullptr;
    owned_[m] = std::move(made);
    slots_[m].store(owned_[m].get(), std::memory_order_release);
    return owned_[m].get();
}

void FftPlanCache::holdForFork() noexcept {
    mutex_.raw().lock();
    for (const auto& slot : slots_) {
        const FftPlan* plan = slot.load(std::memory_order_relaxed);
        if (plan != nullptr) plan->mutex_.raw().lock();
    }
}

void FftPlanCache::releaseAfterFork() noexcept {
    for (long m = FftPlan::kMaxLog2; m >= 0; --m) {
        const FftPlan* plan = slots_[m].load(std::memory_order_relaxed);
        if (plan != nullptr) plan->mutex_.raw().unlock();
    }
    mutex_.raw().unlock();
}

void FftPlanCache::renewInChild() noexcept {
    for (long m = FftPlan::kMaxLog2; m >= 0; --m) {
        const FftPlan* plan = slots_[m].load(std::memory_order_relaxed);
        if (plan != nullptr) nVUAPAL000::renewHeldInChild(plan->mutex_.raw());
    }
    nVUAPAL000::renewHeldInChild(mutex_.raw());
}

namespace {

// Never destroyed: a thread still transforming, or an exit handler, may
// use the tables while the process ends. Static storage, so that making
// it cannot fail; it holds at most one plan per size.
FftPlanCache& processCache() noexcept {
    alignas(FftPlanCache) static unsigned char storage[sizeof(FftPlanCache)];
    static FftPlanCache* const cache = new (storage) FftPlanCache;
    return *cache;
}

// Made as the library loads, not at a first transform that a fork could find
// making it.
[[maybe_unused]] FftPlanCache& cacheMadeAtLoad = processCache();

}  // namespace

const FftPlan* FftPlan::forLog2(long m) noexcept {
    return processCache().get(m);
}

void FftPlan::holdAllForFork() noexcept {
    processCache().holdForFork();
}

void FftPlan::releaseAllAfterFork() noexcept {
    processCache().releaseAfterFork();
}

void FftPlan::renewAllInChild() noexcept {
    processCache().renewInChild();
}

FftPlan::FftPlan(long m) noexcept {
    const long n = 1L << m;
    const long half = n / 2;
    // Column lengths near the square root of half. When both would be 2^5,
    // 2^4 x 2^6 takes one radix-2 pass fewer; at larger sizes the longer
    // column's buffers would outgrow the first-level cache and lose it again.
    long log2n1 = (m - 1) / 2;
    if (m - 1 == 10) log2n1 = 4;
    const long n1 = 1L << log2n1;
    const long n2 = half / n1;
    AlignedDoubles storage(static_cast<std::size_t>(tableDoubles(n1, n2)));
    if (!storage.ok()) return;
    Carver carve(storage.get());
    double* w1Re = carve.take(n1);
    double* w1Im = carve.take(n1);
    double* w2Re = carve.take(n2);
    double* w2Im = carve.take(n2);
    double* laneRe = carve.take(n1 * kLanes);
    double* laneIm = carve.take(n1 * kLanes);
    double* blockRe = carve.take(n2 / kLanes * n1);
    double* blockIm = carve.take(n2 / kLanes * n1);
    double* rowRe = carve.take(n1);
    double* rowIm = carve.take(n1);
    double* colRe = carve.take(n2);
    double* colIm = carve.take(n2);
    for (long j = 0; j < n1; ++j) twiddle(j, n1, &w1Re[j], &w1Im[j]);
    for (long j = 0; j < n2; ++j) twiddle(j, n2, &w2Re[j], &w2Im[j]);
    for (long t1 = 0; t1 < n1; ++t1) {
        for (long j = 0; j < kLanes; ++j)
            twiddle(t1 * j, half, &laneRe[t1 * kLanes + j], &laneIm[t1 * kLanes + j]);
    }
    // W_half^(kLanes*b*t1) = W_(half/kLanes)^(b*t1), b*t1 < half/kLanes: the
    // largest table, from one circle's octant.
    const UnitCircle circle(half / kLanes);
    for (long b = 0; b < n2 / kLanes; ++b) {
        for (long t1 = 0; t1 < n1; ++t1) {
            if (circle.ok())
                circle.at(b * t1, &blockRe[b * n1 + t1], &blockIm[b * n1 + t1]);
            else
                twiddle(kLanes * b * t1, half, &blockRe[b * n1 + t1], &blockIm[b * n1 + t1]);
        }
    }
    for (long k1 = 0; k1 < n1; ++k1) twiddle(n2 * k1, n, &rowRe[k1], &rowIm[k1]);
    for (long k2 = 0; k2 < n2; ++k2) twiddle(k2, n, &colRe[k2], &colIm[k2]);
    tables_ = FftTables{n,      half,   n1,      n2,      w1Re,  w1Im,  w2Re,  w2Im,
                        laneRe, laneIm, blockRe, blockIm, rowRe, rowIm, colRe, colIm};
    storage_.swap(storage);
}

FftPlan::~FftPlan() {
    while (idle_ != nullptr) delete std::exchange(idle_, idle_->next_);
}

FftPlan::Scratch* FftPlan::borrow() const noexcept {
    {
        const std::lock_guard lock(mutex_);
        if (idle_ != nullptr) return std::exchange(idle_, idle_->next_);
    }
    Scratch* scratch = new (std::nothrow) Scratch(tables_);
    if (scratch != nullptr && !scratch->ok()) {
        delete scratch;
        return nullptr;
    }
    return scratch;
}

void FftPlan::giveBack(Scratch* scratch) const noexcept {
    const std::lock_guard lock(mutex_);
    scratch->next_ = idle_;
    idle_ = scratch;
}

FftPlan::Scratch::Scratch(const FftTables& tables) noexcept {
    const long rows = std::max(tables.n1, tables.n2) * kLanes;
    AlignedDoubles storage(static_cast<std::size_t>(2 * pointsDoubles(tables) + 4 * rows));
    if (!storage.ok()) return;
    Carver carve(storage.get());
    areas_.pointsRe = carve.take(pointsDoubles(tables));
    areas_.pointsIm = carve.take(pointsDoubles(tables));
    areas_.aRe = carve.take(rows);
    areas_.aIm = carve.take(rows);
    areas_.bRe = carve.take(rows);
    areas_.bIm = carve.take(rows);
    storage_.swap(storage);
}

}  // namespace measMath::fft
