// One engine session: its lock, error information, attributes, repeated
// capabilities, coercion and interchange records and engine-owned memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AttributeStore.h"
#include "ErrorInfo.h"
#include "RepCapTable.h"
#include "SessionLock.h"
#include "StringFifo.h"

namespace ivistandin {

class Session {
  public:
    explicit Session(ViSession handle) : handle_(handle) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ViSession handle() const noexcept { return handle_; }
    SessionLock& lock() noexcept { return lock_; }
    ErrorInfo& errorInfo() noexcept { return errorInfo_; }
    AttributeStore& attributes() noexcept { return attributes_; }

    // The repeated capability of that name (case ignored); null when none.
    RepCapTable* findRepCap(std::string_view identifier) noexcept;
    // As findRepCap; an unknown name fails with IVI_ERROR_UNKNOWN_CHANNEL_NAME.
    RepCapTable& repCap(std::string_view identifier);
    // The capability of that name, made empty when it does not exist.
    RepCapTable& addRepCap(std::string_view identifier);

    // The stored value of a plain ViBoolean attribute (false when missing);
    // the engine's own switches (range check, cache, simulate, ...) are read
    // this way, without callbacks.
    bool flag(ViAttr id) noexcept {
        const Value* value = plainValue(id);
        const auto* boolean = value != nullptr ? std::get_if<ViBoolean>(value) : nullptr;
        return boolean != nullptr && *boolean != VI_FALSE;
    }
    // The stored value of a plain attribute (its default while it has none);
    // null when the attribute is missing. Valid until the next call that
    // adds or removes an attribute.
    const Value* plainValue(ViAttr id) noexcept {
        const Attribute* attribute = plainAttribute(id);
        if (attribute == nullptr) return nullptr;
        const InstanceState* state = attribute->findInstance("");
        return state != nullptr ? &state->value : &attribute->defaultValue();
    }
    // As plainValue, but null also while the attribute has no value of its own.
    const Value* storedValue(ViAttr id) noexcept {
        const Attribute* attribute = plainAttribute(id);
        const InstanceState* state = attribute != nullptr ? attribute->findInstance("") : nullptr;
        return state != nullptr ? &state->value : nullptr;
    }
    // Stores a value into a plain attribute, bypassing flags and callbacks.
    void storeDirect(ViAttr id, Value value);

    StringFifo& coercionRecords() noexcept { return coercions_; }
    StringFifo& interchangeWarnings() noexcept { return interchangeWarnings_; }

    // The text a string callback hands back through Ivi_SetValInStringCallback.
    void setPendingString(ViAttr id, std::string text) { pendingStrings_[id] = std::move(text); }
    std::optional<std::string> takePendingString(ViAttr id);

    // Memory that the engine hands out for the session and frees with it.
    void* allocate(std::size_t size);
    bool release(void* block) noexcept;
    void releaseAll() noexcept { memory_.clear(); }

    bool needToCheckStatus() const noexcept { return needToCheckStatus_; }
    void setNeedToCheckStatus(bool value) noexcept { needToCheckStatus_ = value; }

  private:
    // The attribute of id, found through the slots of the attributes read
    // last while no attribute has been added or removed since.
    const Attribute* plainAttribute(ViAttr id) noexcept {
        const FlagSlot& slot = flagSlots_[id % kFlagSlots];
        if (slot.id == id && slot.generation == attributes_.generation()) return slot.attribute;
        const Attribute* attribute = attributes_.find(id);
        flagSlots_[id % kFlagSlots] = FlagSlot{id, attributes_.generation(), attribute};
        return attribute;
    }

    // The attributes read last, by identifier modulo kFlagSlots (a prime: the
    // engine's switches and its I/O session fall apart).
    struct FlagSlot {
        ViAttr id = 0;
        std::uint64_t generation = 0;
        const Attribute* attribute = nullptr;
    };
    static constexpr std::size_t kFlagSlots = 13;
    FlagSlot flagSlots_[kFlagSlots];

    ViSession handle_;
    SessionLock lock_;
    ErrorInfo errorInfo_;
    AttributeStore attributes_;
    std::vector<std::unique_ptr<RepCapTable>> repCaps_;
    StringFifo coercions_;
    StringFifo interchangeWarnings_;
    std::map<ViAttr, std::string> pendingStrings_;
    std::map<void*, std::unique_ptr<std::byte[]>> memory_;
    bool needToCheckStatus_ = false;
};

}  // namespace ivistandin
