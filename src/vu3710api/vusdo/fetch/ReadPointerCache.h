// Per channel and record, where the last fetch of the record ended, so that a
// fetch relative to the read pointer continues where the previous fetch of
// that record stopped, also where one fetch takes several records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "vusdo/session/ReadPointerCacheInterface.h"

namespace vusdo {

class ReadPointerCache : public ReadPointerCacheInterface {
  public:
    explicit ReadPointerCache(uint32_t channelCount) : channels_(channelCount) {}
    ~ReadPointerCache() override = default;

    // Forgets every channel's positions (each record reads from 0 again).
    void resetAll() override;
    // The channel's position in record: 0 while no fetch of the record has
    // moved it (with create the record then gets position 0). A channel
    // beyond the slots raises std::out_of_range.
    uint64_t getPosition(uint32_t channel, uint64_t record, bool create);
    void setPosition(uint32_t channel, uint64_t record, uint64_t position);

    size_t size() const noexcept { return channels_.size(); }

  private:
    // Per channel, the records read so far and their positions (a sample
    // index counted from the record's first sample).
    std::vector<std::unordered_map<uint64_t, uint64_t>> channels_;
};

}  // namespace vusdo
