// One FPGA subsystem found in the discovery table: its instruction target, base
// address, identity and direct children. Built by the subsystem map, which owns
// every context; a context owns only the array of its children's addresses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "vuifw/ContextInterface.h"

namespace vuifw {

class Context : public ContextInterface {
  public:
    static constexpr uint8_t kMaxChildren = 255;

    struct Identity {
        uint8_t target = 0;
        uint64_t base = 0;
        uint16_t type = 0;
        uint8_t instance = 0;
        uint16_t version = 0;
        uint16_t oldestCompatible = 0;
    };

    Context() noexcept = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Replaces the context's description; children (count entries) is taken over.
    void assign(const Identity& identity, std::unique_ptr<Context*[]> children,
                size_t count) noexcept;

    ReadRequest getReadRequest(uint64_t offset) override;
    WriteRequest getWriteRequest(uint64_t offset, uint64_t value) override;
    uint64_t getIdentity() override;
    void getTargetAndBase(uint8_t* target, uint64_t* base, Status& status) override;
    void checkVersion(uint16_t ourVersion, uint16_t ourOldestCompatible, bool strict, bool* tooOld,
                      bool* tooNew, Status& status) override;
    Context* findSubsystem(uint16_t type, uint8_t instance, Status& status) override;
    void findSubsystems(uint16_t type, ContextList& list, Status& status) override;
    void getSubsystems(ContextList& list, Status& status) override;

    size_t childCount() const noexcept { return childCount_; }
    Context* child(size_t index) const noexcept { return children_[index]; }

  private:
    // Appends the children whose identity passes match to list.
    template <typename Match>
    void collect(ContextList& list, Status& status, Match match);

    uint8_t target_ = 0;
    uint64_t base_ = 0;
    uint16_t type_ = 0;
    uint8_t instance_ = 0;
    uint16_t version_ = 0;
    uint16_t oldestCompatible_ = 0;
    std::unique_ptr<Context*[]> children_;
    size_t childCount_ = 0;
};

}  // namespace vuifw
