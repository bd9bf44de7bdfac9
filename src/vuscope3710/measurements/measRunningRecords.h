// The acquired records a running measurement took in the current acquisition:
// one entry a record, in the order taken, with the input generation it was
// taken from and what it added. What the measurement held before the
// acquisition is the owner's; it folds the entries into it when a record of
// another acquisition comes, and rebuilds from it when an entry is replaced.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "measRecordKey.h"

template <typename Contribution>
class measRunningRecords {
  public:
    struct Entry {
        int64_t record;
        uint64_t input;
        Contribution contribution;
    };

    // The entry of key, or null.
    Entry* find(const measRecordKey& key) {
        if (!started_ || key.acquisition != acquisition_) return nullptr;
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            if (it->record == key.record) return &*it;
        return nullptr;
    }
    // Whether key comes from another acquisition than the entries.
    bool otherAcquisition(const measRecordKey& key) const {
        return !started_ || key.acquisition != acquisition_;
    }
    // Drops the entries and takes key's acquisition.
    void start(const measRecordKey& key) {
        entries_.clear();
        acquisition_ = key.acquisition;
        started_ = true;
    }
    // Appends the entry of key (of the entries' acquisition); may throw
    // std::bad_alloc, leaving the entries as they were.
    Entry& append(const measRecordKey& key, uint64_t input, Contribution contribution) {
        entries_.push_back(Entry{key.record, input, std::move(contribution)});
        return entries_.back();
    }
    // Keeps the entry of key alone (none when key has none).
    void keepOnly(const measRecordKey& key) {
        Entry* kept = find(key);
        if (kept == nullptr) {
            entries_.clear();
            return;
        }
        if (kept != &entries_.front()) entries_.front() = std::move(*kept);
        entries_.resize(1);
    }
    void clear() {
        entries_.clear();
        started_ = false;
    }
    std::vector<Entry>& entries() { return entries_; }

  private:
    std::vector<Entry> entries_;
    uint64_t acquisition_ = 0;
    bool started_ = false;
};
