// Earlier code paths of the running measurements, kept as same-run baselines
// of RunningBench: the accumulated histogram that kept a whole array of bins
// per record of the acquisition (zero-filled, binned into and walked to fold
// it in), the one that binned each record into its one array and kept
// nothing per record, and the average that took itself again over every
// record of the acquisition whenever a record came with new values.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace runningbaselines {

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
    explicit HistogramOfWholeArrays(Bins bins)
        : bins_(bins), hits_(static_cast<size_t>(bins.number), 0.0) {}
    void startAcquisition() { records_.clear(); }
    // Takes record (a new one when past the records kept); the hits it added.
    double take(size_t record, const double* x, uint32_t n) {
        std::vector<double> hits(hits_.size(), 0.0);
        const double added = bins_.count(x, n, hits.data());
        if (record >= records_.size()) records_.resize(record + 1);
        std::vector<double>& former = records_[record];
        for (size_t i = 0; i < hits_.size(); ++i)
            hits_[i] += hits[i] - (i < former.size() ? former[i] : 0.0);
        former = std::move(hits);
        return added;
    }
    const std::vector<double>& hits() const { return hits_; }

  private:
    Bins bins_;
    std::vector<double> hits_;
    std::vector<std::vector<double>> records_;
};

// A histogram that bins each record into its one array and keeps nothing per
// record (no record can be replaced).
class HistogramOfOneArray {
  public:
    explicit HistogramOfOneArray(Bins bins) : bins_(bins), hits_(static_cast<size_t>(bins.number), 0.0) {}
    double take(const double* x, uint32_t n) { return bins_.count(x, n, hits_.data()); }
    const std::vector<double>& hits() const { return hits_; }

  private:
    Bins bins_;
    std::vector<double> hits_;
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
