// The session table in growable shared memory: a uint32 data size, then the
// records back to back. Every record is validated before it is used, so bytes
// that another process left never make a walk leave the data.
#pragma once

#include <cstdint>
#include <memory>

#include "vuslid/SessionInfoView.h"
#include "vuslid/SharedMemoryInterface.h"

namespace vuslid {

class SessionInformationTable final : public LockableInterface {
  public:
    explicit SessionInformationTable(std::unique_ptr<SharedMemoryInterface> memory) noexcept
        : memory_(std::move(memory)) {}

    void lock(vuerr::Status& status) override { memory_->lock(status); }
    void unlock() override { memory_->unlock(); }
    bool isLocked() override { return memory_->isLocked(); }

    // With the lock held: grows an empty memory to hold the data size word.
    void initialise(vuerr::Status& status);

    // The first record, or null when the data size does not fit the memory
    // (0xBFFA0013). The walk ends at end().
    uint8_t* begin(vuerr::Status& status);
    uint8_t* end() noexcept;
    // Whether at holds a valid record; 0xBFFA0013 when not.
    bool check(const uint8_t* at, vuerr::Status& status);
    static uint8_t* next(uint8_t* at) noexcept { return at + SessionInfoView(at).length(); }

    // Copies the record to the end of the data, growing the memory.
    void append(const uint8_t* record, vuerr::Status& status);
    // Removes the record at position; the result is the same position, which
    // now holds the following record (end() when the table is corrupt).
    uint8_t* erase(uint8_t* position, vuerr::Status& status);

    SharedMemoryInterface& memory() noexcept { return *memory_; }

  private:
    uint32_t dataSize() noexcept;
    void setDataSize(uint32_t size) noexcept;

    std::unique_ptr<SharedMemoryInterface> memory_;
};

}  // namespace vuslid
