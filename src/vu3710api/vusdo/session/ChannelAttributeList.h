// The device attribute set's owning list of per-channel records, in channel
// order. Destroying the list deletes the records from the first to the last.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "vusdo/session/DeviceAttributeGroups.h"

namespace vusdo {

class ChannelAttributeList {
  public:
    ChannelAttributeList() = default;
    ChannelAttributeList(const ChannelAttributeList&) = delete;
    ChannelAttributeList& operator=(const ChannelAttributeList&) = delete;
    ~ChannelAttributeList() {
        for (auto& record : records_) record.reset();
    }

    // Takes the record over; should the list fail to grow, the record is
    // destroyed before the error passes on.
    void append(std::unique_ptr<ChannelAttributes> record) {
        records_.push_back(std::move(record));
    }

    size_t size() const noexcept { return records_.size(); }
    bool empty() const noexcept { return records_.empty(); }
    ChannelAttributes& operator[](size_t index) const noexcept { return *records_[index]; }

  private:
    std::vector<std::unique_ptr<ChannelAttributes>> records_;
};

}  // namespace vusdo
