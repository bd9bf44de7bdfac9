// The plain rule the running measurements follow, as the property tests model
// it: what one running measurement holds is the records of earlier
// acquisitions and those of the current one in the order first taken, each
// as last taken; a record taken (again) answers what is held right after it
// entered: the earlier acquisitions' and the current one's up to it; a clear
// keeps the current record alone.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace runningrecordsmodel {

template <typename Entry>
struct Running {
    std::vector<Entry> before;
    int64_t acquisition = -1;
    std::vector<std::pair<int64_t, Entry>> current;  // (record, entry) in the order first taken

    void take(int64_t acq, int64_t record, const Entry& entry) {
        if (acq != acquisition) {
            for (const auto& [number, e] : current) before.push_back(e);
            current.clear();
            acquisition = acq;
        }
        for (auto& [number, e] : current)
            if (number == record) {
                e = entry;
                return;
            }
        current.emplace_back(record, entry);
    }
    // Keeps the record (acq, record) alone, when taken.
    void restart(int64_t acq, int64_t record) {
        before.clear();
        std::vector<std::pair<int64_t, Entry>> kept;
        if (acq == acquisition)
            for (const auto& taken : current)
                if (taken.first == record) kept.push_back(taken);
        current = kept;
    }
    // What is held right after record (of the current acquisition) entered.
    std::vector<Entry> upTo(int64_t record) const {
        std::vector<Entry> v = before;
        for (const auto& [number, e] : current) {
            v.push_back(e);
            if (number == record) break;
        }
        return v;
    }
};

}  // namespace runningrecordsmodel
