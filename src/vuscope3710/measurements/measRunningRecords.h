// The acquired records a running measurement took in the current acquisition:
// one entry a record, in the order taken, with the input generation it was
// taken from and what it added, and how many of them, from the first, the
// owner's state holds (folded). What the measurement held before the
// acquisition is the owner's. A record taken again answers the state right
// after it entered: the owner folds entries in (or out, or starts again from
// what it held before) until its state holds the entries up to that record's;
// a request that takes the records in order so moves its state once over them.
//
// While a request that may fail runs (beginPending), nothing held changes:
// what the request adds, replaces, starts or clears is pending beside the
// entries, and every read sees the entries as the request leaves them.
// commitPending moves the pending entries in, in time proportional to their
// number; dropPending lets them go. Contributions let go (a replaced one, an
// acquisition's after a start or a clear, the pending ones of a request that
// failed) are handed to the owner's retire, for their memory.
#pragma once

#include <algorithm>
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

    // No entry.
    static constexpr std::size_t kNone = SIZE_MAX;
    // A count of folded entries beyond any: the owner's state is to start
    // again from what it held before the acquisition.
    static constexpr std::size_t kStartAgain = SIZE_MAX;

    // The number of entries.
    std::size_t size() const { return pending_ ? base_ + appended_.size() : entries_.size(); }
    bool empty() const { return size() == 0; }
    // The entry at place i (below size()), as a read sees it.
    const Entry& at(std::size_t i) const {
        if (!pending_) return entries_[i];
        if (i >= base_) return appended_[i - base_];
        if (const Entry* replacement = replacementOf(i)) return *replacement;
        return entries_[i];
    }
    // The entry at place i to change: while a request is pending, an entry
    // held is first given a pending replacement, its record and input those
    // of the entry, its contribution a default one (fresh is then true, and
    // the caller writes the whole contribution). May throw std::bad_alloc,
    // leaving the entries as they were.
    Entry& change(std::size_t i, bool* fresh) {
        *fresh = false;
        if (!pending_) return entries_[i];
        if (i >= base_) return appended_[i - base_];
        const auto place = replacementPlace(i);
        if (place != replaced_.end() && place->index == i) return place->entry;
        *fresh = true;
        const Entry& held = entries_[i];
        return replaced_.insert(place, Replacement{i, Entry{held.record, held.input, Contribution{}}})
            ->entry;
    }
    // The place of key's entry, or kNone.
    std::size_t indexOf(const measRecordKey& key) const {
        if (otherAcquisition(key)) return kNone;
        const std::size_t n = size();
        // (Each record has one entry; records taken in order sit at their
        // number's place, and while every entry does, a record has no other.)
        const bool placed = key.record >= 0 && static_cast<std::size_t>(key.record) < n;
        if (placed && at(static_cast<std::size_t>(key.record)).record == key.record)
            return static_cast<std::size_t>(key.record);
        if (inPlace()) return kNone;
        for (std::size_t i = n; i-- > 0;)
            if (at(i).record == key.record) return i;
        return kNone;
    }
    // Whether key comes from another acquisition than the entries.
    bool otherAcquisition(const measRecordKey& key) const {
        const Header& h = header();
        return !h.started || key.acquisition != h.acquisition;
    }
    // The entries the owner's state holds, from the first.
    std::size_t folded() const { return header().folded; }
    void setFolded(std::size_t n) { header().folded = n; }
    // Drops the entries (handing their contributions to retire) and takes
    // key's acquisition.
    template <typename Retire>
    void start(const measRecordKey& key, Retire retire) {
        letGoOfEntries(retire);
        Header& h = header();
        h.acquisition = key.acquisition;
        h.started = true;
    }
    // Appends the entry of key (of the entries' acquisition); may throw
    // std::bad_alloc, leaving the entries as they were.
    Entry& append(const measRecordKey& key, uint64_t input, Contribution contribution) {
        if (!pending_) {
            const bool placed = key.record == static_cast<int64_t>(entries_.size());
            entries_.push_back(Entry{key.record, input, std::move(contribution)});
            heldInPlace_ = heldInPlace_ && placed;
            return entries_.back();
        }
        // The entries make room for it now: a commit asks for no memory.
        grow(entries_, base_ + appended_.size() + 1);
        const bool placed = key.record == static_cast<int64_t>(base_ + appended_.size());
        appended_.push_back(Entry{key.record, input, std::move(contribution)});
        appendedInPlace_ = appendedInPlace_ && placed;
        return appended_.back();
    }
    // Keeps the entry of key alone (none when key has none); the owner's
    // state then holds none of them. Not while a request is pending.
    template <typename Retire>
    void keepOnly(const measRecordKey& key, Retire retire) {
        header().folded = 0;
        const std::size_t kept = indexOf(key);
        if (kept == kNone) {
            for (auto& entry : entries_) retire(std::move(entry.contribution));
            entries_.clear();
            heldInPlace_ = true;
            return;
        }
        if (kept != 0) std::swap(entries_.front(), entries_[kept]);
        for (std::size_t i = 1; i < entries_.size(); ++i) retire(std::move(entries_[i].contribution));
        entries_.resize(1);
        heldInPlace_ = entries_.front().record == 0;
    }
    // Drops the entries and their acquisition.
    template <typename Retire>
    void clear(Retire retire) {
        letGoOfEntries(retire);
        header().started = false;
    }
    // Room for count records from first: all of them new for another
    // acquisition than the entries'. May throw std::bad_alloc.
    void reserve(const measRecordKey& first, std::size_t count) {
        const std::size_t kept = otherAcquisition(first) ? 0 : size();
        const std::size_t wanted = kept + newAmong(first, count);
        if (pending_) grow(appended_, wanted > base_ ? wanted - base_ : 0);
        grow(entries_, wanted);
    }
    // How many of keys (records of one acquisition) would enter as new
    // entries: all of them for another acquisition than the entries'.
    std::size_t newAmong(const measRecordKey& first, std::size_t count) const {
        std::size_t fresh = 0;
        for (std::size_t k = 0; k < count; ++k)
            if (indexOf(measRecordKey{first.acquisition, first.record + static_cast<int64_t>(k)}) == kNone)
                ++fresh;
        return fresh;
    }

    // A request that may fail begins: what it changes stays pending.
    void beginPending() {
        if (pending_) return;
        pending_ = true;
        base_ = entries_.size();
        appendedInPlace_ = true;
        working_ = held_;
    }
    bool isPending() const { return pending_; }
    // The request succeeded: the pending entries take their places (the
    // contributions they replace are retired), asking for no memory.
    template <typename Retire>
    void commitPending(Retire retire) {
        if (!pending_) return;
        pending_ = false;
        if (base_ < entries_.size()) {
            // A start or a clear let go of the entries after the first base_.
            for (std::size_t i = base_; i < entries_.size(); ++i) retire(std::move(entries_[i].contribution));
            entries_.resize(base_);
        }
        for (Replacement& replacement : replaced_) {
            std::swap(entries_[replacement.index], replacement.entry);
            retire(std::move(replacement.entry.contribution));
        }
        replaced_.clear();
        for (Entry& entry : appended_) entries_.push_back(std::move(entry));
        appended_.clear();
        heldInPlace_ = (base_ == 0 || heldInPlace_) && appendedInPlace_;
        held_ = working_;
    }
    // The request failed: what it changed is let go.
    template <typename Retire>
    void dropPending(Retire retire) {
        if (!pending_) return;
        pending_ = false;
        for (Replacement& replacement : replaced_) retire(std::move(replacement.entry.contribution));
        replaced_.clear();
        for (Entry& entry : appended_) retire(std::move(entry.contribution));
        appended_.clear();
    }

  private:
    struct Header {
        uint64_t acquisition = 0;
        bool started = false;
        std::size_t folded = 0;
    };
    struct Replacement {
        std::size_t index;
        Entry entry;
    };

    // Room for n in v, at least doubling what it has: records taken one
    // request at a time move the entries a few times in all.
    template <typename Vector>
    static void grow(Vector& v, std::size_t n) {
        if (v.capacity() < n) v.reserve(std::max(n, 2 * v.capacity()));
    }
    Header& header() { return pending_ ? working_ : held_; }
    const Header& header() const { return pending_ ? working_ : held_; }
    typename std::vector<Replacement>::iterator replacementPlace(std::size_t i) {
        return std::lower_bound(replaced_.begin(), replaced_.end(), i,
                                [](const Replacement& r, std::size_t index) { return r.index < index; });
    }
    const Entry* replacementOf(std::size_t i) const {
        if (replaced_.empty()) return nullptr;
        const auto place = std::lower_bound(
            replaced_.begin(), replaced_.end(), i,
            [](const Replacement& r, std::size_t index) { return r.index < index; });
        return place != replaced_.end() && place->index == i ? &place->entry : nullptr;
    }
    // Every entry goes: at once, or (pending) the pending ones now and the
    // held ones at the commit.
    template <typename Retire>
    void letGoOfEntries(Retire retire) {
        header().folded = 0;
        if (!pending_) {
            for (auto& entry : entries_) retire(std::move(entry.contribution));
            entries_.clear();
            heldInPlace_ = true;
            return;
        }
        for (Replacement& replacement : replaced_) retire(std::move(replacement.entry.contribution));
        replaced_.clear();
        for (Entry& entry : appended_) retire(std::move(entry.contribution));
        appended_.clear();
        appendedInPlace_ = true;
        base_ = 0;
    }
    // Whether every entry sits at its record's place.
    bool inPlace() const {
        if (!pending_) return heldInPlace_;
        return (base_ == 0 || heldInPlace_) && appendedInPlace_;
    }

    // The entries held (beyond base_ while pending, those a pending start or
    // clear lets go of at the commit).
    std::vector<Entry> entries_;
    Header held_;
    // Every entry held sits at its record's place (and, while pending, every
    // entry appended).
    bool heldInPlace_ = true;
    bool appendedInPlace_ = true;
    bool pending_ = false;
    // While pending: the held entries the request sees (the first base_),
    // their pending replacements by place, the entries it appended after
    // them, and the header as the request leaves it.
    std::size_t base_ = 0;
    std::vector<Replacement> replaced_;
    std::vector<Entry> appended_;
    Header working_;
};
