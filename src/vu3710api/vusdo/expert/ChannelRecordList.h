// The owning list of per-channel records (the attribute set's channel records,
// a node group's per-channel nodes), entry i for channel
// position i. Building appends one record per channel; a failure part-way
// destroys the records already built. Destruction deletes the records from
// the first to the last.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace vusdo {

template <typename Record>
class ChannelRecordList {
  public:
    ChannelRecordList() = default;
    ChannelRecordList(const ChannelRecordList&) = delete;
    ChannelRecordList& operator=(const ChannelRecordList&) = delete;
    ~ChannelRecordList() {
        for (auto& record : records) record.reset();
    }

    // Appends count records, each built by make(position) as a
    // std::unique_ptr<Record>. A negative count throws std::invalid_argument.
    template <typename Make>
    void build(int count, Make make) {
        if (count < 0) throw std::invalid_argument("negative channel count");
        for (size_t position = 0; position != static_cast<size_t>(count); ++position) {
            append(make(position));
        }
    }

    // Takes the record over; should the list fail to grow, the record is
    // destroyed before the error passes on.
    void append(std::unique_ptr<Record> record) { records.push_back(std::move(record)); }

    size_t size() const noexcept { return records.size(); }
    bool empty() const noexcept { return records.empty(); }
    Record& operator[](size_t position) const noexcept { return *records[position]; }

  private:
    std::vector<std::unique_ptr<Record>> records;
};

}  // namespace vusdo
