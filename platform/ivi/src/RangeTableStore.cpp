/*
 * Makes range tables and owns them until free or clear. Callers hold a pointer to the header
 * inside an Owned block, and that pointer is also the map's key, so a table is looked up by
 * address before it is touched. One mutex guards the map and the edits to the tables.
 */
#include "RangeTableStore.h"

#include "EngineError.h"

namespace ivistandin {

RangeTableStore& RangeTableStore::instance() {
    // Never destroyed: a driver's range tables stay valid for calls from
    // exit handlers.
    static RangeTableStore& store = *new RangeTableStore;
    return store;
}

IviRangeTable* RangeTableStore::create(ViInt32 entries, ViInt32 type, ViBoolean hasMin, ViBoolean hasMax) {
    if (entries < 0 || entries > 100000 || type < IVI_VAL_DISCRETE || type > IVI_VAL_COERCED)
        throw EngineError(IVI_ERROR_INVALID_VALUE);
    auto table = std::make_unique<Owned>();
    // One slot more than asked for holds the end entry: 3 entries give indexes 0 to 3, with 3 as
    // the end. The vector must not be resized later, as the header points into it.
    table->entries.assign(static_cast<std::size_t>(entries) + 1,
                          IviRangeTableEntry{0, 0, 0, IVI_RANGE_TABLE_LAST_ENTRY, 0});
    table->header = IviRangeTable{type, hasMin, hasMax, nullptr, table->entries.data()};
    // The Owned block is on the heap, so this address stays the same when its unique_ptr moves
    // into the map.
    IviRangeTable* header = &table->header;
    std::lock_guard guard(mutex_);
    tables_.emplace(header, std::move(table));
    return header;
}

// Must be called with mutex_ held, and the reference used before it is released. The index check
// counts the end slot, so setEntry has to refuse that one itself.
RangeTableStore::Owned& RangeTableStore::owned(IviRangeTable* table, ViInt32 index) {
    const auto found = tables_.find(table);
    if (found == tables_.end()) throw EngineError(IVI_ERROR_INVALID_VALUE);
    if (index < 0 || static_cast<std::size_t>(index) >= found->second->entries.size())
        throw EngineError(IVI_ERROR_INVALID_VALUE);
    return *found->second;
}

void RangeTableStore::setEntry(IviRangeTable* table, ViInt32 index, double discreteOrMin, double max, double coerced,
                               const char* cmdString, ViInt32 cmdValue) {
    std::lock_guard guard(mutex_);
    Owned& own = owned(table, index);
    // The last slot stays the end entry.
    if (static_cast<std::size_t>(index) + 1 == own.entries.size()) throw EngineError(IVI_ERROR_INVALID_VALUE);
    ViString text = nullptr;
    // A deque does not move its strings as it grows at the end, so command pointers in other
    // entries stay valid. A text that is replaced stays until the table is freed.
    if (cmdString != nullptr) text = own.texts.emplace_back(cmdString).data();
    own.entries[static_cast<std::size_t>(index)] = IviRangeTableEntry{discreteOrMin, max, coerced, text, cmdValue};
}

void RangeTableStore::setEnd(IviRangeTable* table, ViInt32 index) {
    std::lock_guard guard(mutex_);
    owned(table, index).entries[static_cast<std::size_t>(index)] =
        IviRangeTableEntry{0, 0, 0, IVI_RANGE_TABLE_LAST_ENTRY, 0};
}

void RangeTableStore::free(IviRangeTable* table) {
    std::lock_guard guard(mutex_);
    if (tables_.erase(table) == 0) throw EngineError(IVI_ERROR_INVALID_VALUE);
}

void RangeTableStore::clear() {
    std::lock_guard guard(mutex_);
    tables_.clear();
}

}  // namespace ivistandin
