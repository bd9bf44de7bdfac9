// The range tables that the engine makes (Ivi_RangeTableNew): each owns its
// entries and copies of their command texts until Ivi_RangeTableFree.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ivi_range_table.h"

namespace ivistandin {

class RangeTableStore {
  public:
    static RangeTableStore& instance();

    // A table with room for entries entries and the end entry; all of them
    // start as end entries.
    IviRangeTable* create(ViInt32 entries, ViInt32 type, ViBoolean hasMin, ViBoolean hasMax);
    // Fails with IVI_ERROR_INVALID_VALUE for a table the store did not make
    // or an index outside it.
    void setEntry(IviRangeTable* table, ViInt32 index, double discreteOrMin, double max, double coerced,
                  const char* cmdString, ViInt32 cmdValue);
    void setEnd(IviRangeTable* table, ViInt32 index);
    void free(IviRangeTable* table);
    void clear();
    // The lock, for the engine's fork handlers (ForkHandlers.cpp).
    std::mutex& mutexForFork() noexcept { return mutex_; }

  private:
    struct Owned {
        IviRangeTable header{};
        std::vector<IviRangeTableEntry> entries;
        std::deque<std::string> texts;
    };
    Owned& owned(IviRangeTable* table, ViInt32 index);

    std::mutex mutex_;
    std::map<IviRangeTable*, std::unique_ptr<Owned>> tables_;
};

}  // namespace ivistandin
