// Per channel, where the last fetch of a record ended, so that a fetch
// relative to the read pointer continues where the previous one stopped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vusdo/session/ReadPointerCacheInterface.h"

namespace vusdo {

struct ReadPointerSlot {
    bool hasRecord = false;
    uint64_t record = 0;
    // Sample index counted from the record's first sample.
    uint64_t position = 0;
};

class ReadPointerCache : public ReadPointerCacheInterface {
  public:
    explicit ReadPointerCache(uint32_t channelCount) : slots_(channelCount) {}
    ~ReadPointerCache() override = default;

    void resetAll() override;
    // The slot's position when it holds record; otherwise 0, and with create
    // the slot first becomes (record, 0). A channel beyond the slots raises
    // std::out_of_range.
    uint64_t getPosition(uint32_t channel, uint64_t record, bool create);
    void setPosition(uint32_t channel, uint64_t record, uint64_t position);

    size_t size() const noexcept { return slots_.size(); }

  private:
    std::vector<ReadPointerSlot> slots_;
};

}  // namespace vusdo
