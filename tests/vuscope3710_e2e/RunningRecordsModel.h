// The plain rule the running measurements follow, as the property tests model
// it: what one running measurement holds is the records of earlier
// acquisitions and those of the current one by number, each as last taken; a
// clear keeps the current record alone.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace runningrecordsmodel {

template <typename Entry>
struct Running {
    std::vector<Entry> before;
    int64_t acquisition = -1;
    std::map<int64_t, Entry> current;

    void take(int64_t acq, int64_t record, const Entry& entry) {
        if (acq != acquisition) {
            for (const auto& [number, e] : current) before.push_back(e);
            current.clear();
            acquisition = acq;
        }
        current[record] = entry;
    }
    // Keeps the record (acq, record) alone, when taken.
    void restart(int64_t acq, int64_t record) {
        before.clear();
        if (acq != acquisition || current.count(record) == 0) {
            current.clear();
            return;
        }
        const Entry kept = current[record];
        current.clear();
        current[record] = kept;
    }
    std::vector<Entry> all() const {
        std::vector<Entry> v = before;
        for (const auto& [number, e] : current) v.push_back(e);
        return v;
    }
};

}  // namespace runningrecordsmodel
