// The acquired records a running measurement took in the current acquisition:
// one entry a record, in the order taken, with the input generation it was
// taken from and what it added, and how many of them, from the first, the
// owner's state holds (folded). What the measurement held before the
// acquisition is the owner's. A record taken again answers the state right
// after it entered: the owner folds entries in (or out, or starts again from
// what it held before) until its state holds the entries up to that record's;
// a request that takes the records in order so moves its state once over them.
#pragma once

#include <cstddef>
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
        if (otherAcquisition(key)) return nullptr;
        // (Each record has one entry; records taken in order sit at their
        // number's place.)
        if (key.record >= 0 && static_cast<std::size_t>(key.record) < entries_.size()) {
            Entry& placed = entries_[static_cast<std::size_t>(key.record)];
            if (placed.record == key.record) return &placed;
        }
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            if (it->record == key.record) return &*it;
        return nullptr;
    }
    // Whether key comes from another acquisition than the entries.
    bool otherAcquisition(const measRecordKey& key) const {
        return !started_ || closed_ || key.acquisition != acquisition_;
    }
    // The place of entry among the entries.
    std::size_t indexOf(const Entry& entry) const {
        return static_cast<std::size_t>(&entry - entries_.data());
    }
    // A count of folded entries beyond any: the owner's state is to start
    // again from what it held before the acquisition.
    static constexpr std::size_t kStartAgain = SIZE_MAX;
    // The entries the owner's state holds, from the first.
    std::size_t folded() const { return folded_; }
    void setFolded(std::size_t n) { folded_ = n; }
    // Drops the entries and takes key's acquisition.
    void start(const measRecordKey& key) {
        entries_.clear();
        folded_ = 0;
        acquisition_ = key.acquisition;
        started_ = true;
        closed_ = false;
    }
    // The entries' acquisition takes no record any more: every key is of
    // another one. The entries stay as they are until the next start.
    void close() { closed_ = true; }
    // Appends the entry of key (of the entries' acquisition); may throw
    // std::bad_alloc, leaving the entries as they were.
    Entry& append(const measRecordKey& key, uint64_t input, Contribution contribution) {
        entries_.push_back(Entry{key.record, input, std::move(contribution)});
        return entries_.back();
    }
    // Keeps the entry of key alone (none when key has none); the owner's
    // state then holds none of them.
    void keepOnly(const measRecordKey& key) {
        folded_ = 0;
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
        folded_ = 0;
        started_ = false;
        closed_ = false;
    }
    // Makes this a copy of other, each contribution copied by copy(from, to)
    // into the entry's own (whose memory it may reuse); may throw
    // std::bad_alloc, this then holding some of other's entries.
    template <typename Copy>
    void copyFrom(const measRunningRecords& other, Copy copy) {
        entries_.resize(other.entries_.size());
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            entries_[i].record = other.entries_[i].record;
            entries_[i].input = other.entries_[i].input;
            copy(other.entries_[i].contribution, entries_[i].contribution);
        }
        acquisition_ = other.acquisition_;
        started_ = other.started_;
        closed_ = other.closed_;
        folded_ = other.folded_;
    }
    void swap(measRunningRecords& other) noexcept {
        entries_.swap(other.entries_);
        std::swap(acquisition_, other.acquisition_);
        std::swap(started_, other.started_);
        std::swap(closed_, other.closed_);
        std::swap(folded_, other.folded_);
    }
    // How many of keys (records of one acquisition) would enter as new
    // entries: all of them for another acquisition than the entries'.
    std::size_t newAmong(const measRecordKey& first, std::size_t count) {
        std::size_t fresh = 0;
        for (std::size_t k = 0; k < count; ++k)
            if (find(measRecordKey{first.acquisition, first.record + static_cast<int64_t>(k)}) ==
                nullptr)
                ++fresh;
        return fresh;
    }
    std::vector<Entry>& entries() { return entries_; }

  private:
    std::vector<Entry> entries_;
    uint64_t acquisition_ = 0;
    bool started_ = false;
    bool closed_ = false;
    std::size_t folded_ = 0;
};
