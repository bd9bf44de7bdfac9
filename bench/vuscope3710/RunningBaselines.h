// Earlier code paths of the running measurements, kept as same-run baselines
// of RunningBench (their entries out of line, so that a profile counts each
// on its own): the accumulated histogram that kept a whole array of bins
// per record of the acquisition (zero-filled, binned into and walked to fold
// it in), the one that binned each record into its one array and kept
// nothing per record, the statistics that took themselves again over the
// acquisition's records whenever a record's value changed, and the average that took itself again over every
// record of the acquisition whenever a record came with new values.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "measurements/AlignedDoubles.h"
#include "measurements/measStats.h"

namespace runningbaselines {

// The array of bins, in the memory the library's arrays of doubles take (as
// the earlier paths' bins did: aligned, and from 2 MiB on offered for huge
// pages), zero-filled.
class BinArray {
  public:
    explicit BinArray(double number) : size_(static_cast<size_t>(number)), bins_(size_) {
        std::fill_n(bins_.get(), size_, 0.0);
    }
    double* data() const { return bins_.get(); }
    size_t size() const { return size_; }

  private:
    size_t size_;
    measMath::AlignedDoubles bins_;
};

// A number of bins of width from low.
struct Bins {
    double low;
    double width;
    double number;
    double of(double x) const { return std::trunc((x - low) / width); }
    // Counts the samples inside the bins into hits; the number counted.
    double count(const double* x, uint32_t n, double* hits) const {
        double added = 0.0;
        for (uint32_t i = 0; i < n; ++i) {
            const double b = of(x[i]);
            if (b >= 0 && b < number) {
                hits[static_cast<uint32_t>(b)] += 1.0;
                added += 1.0;
            }
        }
        return added;
    }
};

// A histogram that keeps the hits of each record of the acquisition as an
// array of every bin.
class HistogramOfWholeArrays {
  public:
    explicit HistogramOfWholeArrays(Bins bins) : bins_(bins), hits_(bins.number) {}
    void startAcquisition() { records_.clear(); }
    // Takes record with new input (a record after those kept, or one kept
    // whose hits it replaces); the hits it added.
    [[gnu::noinline]] double take(int64_t record, const double* x, uint32_t n) {
        Entry* entry = find(record);
        std::vector<double> hits(hits_.size(), 0.0);
        if (entry == nullptr) entry = &records_.emplace_back(Entry{record, {}, 0.0});
        const double added = bins_.count(x, n, hits.data());
        const std::vector<double>& former = entry->hits;
        double* const all = hits_.data();
        for (size_t i = 0; i < hits_.size(); ++i)
            all[i] += hits[i] - (i < former.size() ? former[i] : 0.0);
        entry->hits = std::move(hits);
        entry->added = added;
        return added;
    }
  private:
    struct Entry {
        int64_t record;
        std::vector<double> hits;
        double added;
    };
    Entry* find(int64_t record) {
        for (auto it = records_.rbegin(); it != records_.rend(); ++it)
            if (it->record == record) return &*it;
        return nullptr;
    }

    Bins bins_;
    BinArray hits_;
    std::vector<Entry> records_;
};

// The statistics over the records that, when a record came again with
// another value, took themselves again from the statistics before the
// acquisition over every record, and answered a record taken again as it
// was with the statistics as they were.
class StatisticsRebuiltOnChange {
  public:
    [[gnu::noinline]] void take(measStats& stats, uint64_t acquisition, int64_t record, double value) {
        if (Entry* entry = find(acquisition, record)) {
            if (std::bit_cast<uint64_t>(entry->value) == std::bit_cast<uint64_t>(value)) return;
            entry->value = value;
            stats = before_;
            for (const Entry& e : records_) stats.add(&e.value);
            return;
        }
        if (!started_ || acquisition != acquisition_) {
            before_ = stats;
            records_.clear();
            acquisition_ = acquisition;
            started_ = true;
        }
        records_.push_back(Entry{record, value});
        stats.add(&value);
    }

  private:
    struct Entry {
        int64_t record;
        double value;
    };
    Entry* find(uint64_t acquisition, int64_t record) {
        if (!started_ || acquisition != acquisition_) return nullptr;
        for (auto it = records_.rbegin(); it != records_.rend(); ++it)
            if (it->record == record) return &*it;
        return nullptr;
    }

    measStats before_;
    std::vector<Entry> records_;
    uint64_t acquisition_ = 0;
    bool started_ = false;
};

// A histogram that bins each record into its one array and keeps nothing per
// record (no record can be replaced).
class HistogramOfOneArray {
  public:
    explicit HistogramOfOneArray(Bins bins) : bins_(bins), hits_(bins.number) {}
    [[gnu::noinline]] double take(const double* x, uint32_t n) { return bins_.count(x, n, hits_.data()); }

  private:
    Bins bins_;
    BinArray hits_;
};

// The average that keeps a copy of each record of the acquisition and,
// when a record comes again with other values, takes itself again from
// what it held before the acquisition over every record.
class AverageRebuiltPerRecord {
  public:
    void startAcquisition() {
        before_ = average_;
        beforeCount_ = count_;
        records_.clear();
    }
    void take(size_t record, const double* x, uint32_t n) {
        if (record < records_.size()) {
            std::vector<double>& kept = records_[record];
            if (kept.size() == n && std::memcmp(kept.data(), x, n * sizeof(double)) == 0) return;
            kept.assign(x, x + n);
            average_ = before_;
            count_ = beforeCount_;
            for (const std::vector<double>& r : records_) add(r.data(), static_cast<uint32_t>(r.size()));
            return;
        }
        records_.emplace_back(x, x + n);
        add(x, n);
    }
    const std::vector<double>& average() const { return average_; }

  private:
    void add(const double* x, uint32_t n) {
        if (count_ == 0) average_.assign(n, 0.0);
        const size_t m = std::min<size_t>(n, average_.size());
        average_.resize(m);
        count_ += 1;
        for (size_t i = 0; i < m; ++i) average_[i] += (x[i] - average_[i]) / count_;
    }

    std::vector<double> average_, before_;
    double count_ = 0.0, beforeCount_ = 0.0;
    std::vector<std::vector<double>> records_;
};

}  // namespace runningbaselines
