// The stand-in engine's attribute values: one table of (session, attribute)
// rows per value type, safe to use from several threads.
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "ivi.h"

namespace ivistandin {

// Rows are searched linearly under one mutex, and set keeps at most one row per session and
// attribute pair.
template <typename Value>
class AttributeTable {
  public:
    void set(ViSession vi, ViAttr attribute, Value value) {
        std::lock_guard lock(mutex_);
        for (Row& row : rows_) {
            if (row.vi == vi && row.attribute == attribute) {
                row.value = value;
                return;
            }
        }
        rows_.push_back({vi, attribute, value});
    }

    // A session is known only through its rows: it exists once a value has been set for it and is
    // gone after clear.
    bool hasSession(ViSession vi) const {
        std::lock_guard lock(mutex_);
        for (const Row& row : rows_) {
            if (row.vi == vi) return true;
        }
        return false;
    }

    // Returns a copy made under the lock, so the result stays valid when another thread changes or
    // clears the rows.
    std::optional<Value> get(ViSession vi, ViAttr attribute) const {
        std::lock_guard lock(mutex_);
        for (const Row& row : rows_) {
            if (row.vi == vi && row.attribute == attribute) return row.value;
        }
        return std::nullopt;
    }

    void clear() {
        std::lock_guard lock(mutex_);
        rows_.clear();
    }

  private:
    struct Row {
        ViSession vi;
        ViAttr attribute;
        Value value;
    };
    // Mutable so that the const readers can lock it too.
    mutable std::mutex mutex_;
    std::vector<Row> rows_;
};

AttributeTable<ViInt32>& int32Attributes();

}  // namespace ivistandin
