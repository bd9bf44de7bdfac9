/*
 * Keeps one due bit per list entry, packed in 64-bit words, beside an index sorted by vertex.
 * Appending and erasing shift positions and only flag the index as stale; the next markDue
 * rebuilds it, so a run of edits costs one sort. Bits past the last entry stay zero, which lets
 * nextDue scan whole words without checking the list's length.
 */
#include "midt/DueList.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace midt {

namespace {

// Grows a vector's capacity geometrically so that it holds at least count
// elements; the only step of DueList that may throw.
template <typename T>
void makeRoom(std::vector<T>& list, std::size_t count) {
    // Doubling keeps reallocation rare: capacity 4 with count 5 asks for 8, not 5.
    if (list.capacity() < count) list.reserve(std::max(count, 2 * list.capacity()));
}

// Orders (vertex, position) pairs by vertex, then position; std::less gives
// pointers a total order.
bool byVertexThenPosition(const std::pair<const DueList::Vertex*, std::size_t>& a,
                          const std::pair<const DueList::Vertex*, std::size_t>& b) {
    if (a.first != b.first) return std::less<const DueList::Vertex*>()(a.first, b.first);
    return a.second < b.second;
}

}  // namespace

void DueList::append(const Vertex* vertex) {
    const std::size_t count = entries.size() + 1;
    // All three reservations come before the first change, so a throw leaves the list as it was
    // and the pushes below cannot reallocate.
    makeRoom(entries, count);
    // Rounds up to whole words: 64 entries need 1 word, 65 need 2.
    makeRoom(dueBits, (count + kWordBits - 1) / kWordBits);
    makeRoom(byVertex, count);
    entries.push_back(vertex);
    if (dueBits.size() * kWordBits < count) dueBits.push_back(0);
    setDue(count - 1);
    indexStale = true;
}

void DueList::popBack() noexcept {
    if (entries.empty()) return;
    erase(entries.size() - 1);
}

void DueList::erase(std::size_t position) noexcept {
    if (position >= entries.size()) return;
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(position));
    // Shift the bits above position down by one, across word borders.
    std::size_t word = position / kWordBits;
    // Mask of the bits before position, which stay put. Erasing position 1 from bits 1011 keeps
    // the lowest bit and moves the higher ones down, giving 101.
    const std::uint64_t below = (std::uint64_t{1} << (position % kWordBits)) - 1;
    std::uint64_t value = dueBits[word];
    value = (value & below) | ((value >> 1) & ~below);
    for (; word + 1 < dueBits.size(); ++word) {
        // The next word's lowest bit becomes this word's top bit, which the shift has left clear.
        dueBits[word] = value | (dueBits[word + 1] << (kWordBits - 1));
        value = dueBits[word + 1] >> 1;
    }
    dueBits[word] = value;
    // Drops the last word once no entry needs it: going from 65 to 64 entries leaves 2 words, and
    // 128 >= 64 + 64 removes one.
    if (dueBits.size() * kWordBits >= entries.size() + kWordBits) dueBits.pop_back();
    indexStale = true;
}

void DueList::markDue(const Vertex* vertex) noexcept {
    if (indexStale) rebuildIndex();
    // Position 0 sorts before any other, so the search lands on the vertex's first pair; a vertex
    // listed several times has its pairs side by side.
    auto it = std::lower_bound(byVertex.begin(), byVertex.end(),
                               std::make_pair(vertex, std::size_t{0}), byVertexThenPosition);
    for (; it != byVertex.end() && it->first == vertex; ++it) setDue(it->second);
}

void DueList::clearDue(std::size_t position) noexcept {
    if (position >= entries.size()) return;
    dueBits[position / kWordBits] &= ~(std::uint64_t{1} << (position % kWordBits));
}

bool DueList::isDue(std::size_t position) const noexcept {
    if (position >= entries.size()) return false;
    return (dueBits[position / kWordBits] >> (position % kWordBits)) & 1U;
}

std::size_t DueList::nextDue(std::size_t from) const noexcept {
    std::size_t word = from / kWordBits;
    if (word >= dueBits.size()) return entries.size();
    // Hides the bits before from: with from 70, word 1 loses its bits 0 to 5, and a set bit 9 then
    // gives 64 + 9 = 73.
    std::uint64_t bits = dueBits[word] & (~std::uint64_t{0} << (from % kWordBits));
    while (bits == 0) {
        if (++word == dueBits.size()) return entries.size();
        bits = dueBits[word];
    }
    return word * kWordBits + static_cast<std::size_t>(std::countr_zero(bits));
}

void DueList::setDue(std::size_t position) noexcept {
    dueBits[position / kWordBits] |= std::uint64_t{1} << (position % kWordBits);
}

void DueList::rebuildIndex() noexcept {
    // Clearing keeps the capacity that append reserved, so the refill does not reallocate.
    byVertex.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) byVertex.emplace_back(entries[i], i);
    std::sort(byVertex.begin(), byVertex.end(), byVertexThenPosition);
    indexStale = false;
}

}  // namespace midt
