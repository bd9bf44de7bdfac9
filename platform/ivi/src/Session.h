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
        if (const Value* own = storedValue(id)) return own;
        const Attribute* attribute = attributes_.find(id);
        return attribute != nullptr ? &attribute->defaultValue() : nullptr;
    }
    // As plainValue, but null also while the attribute has no value of its own.
    const Value* storedValue(ViAttr id) noexcept {
        const FlagSlot& slot = flagSlots_[id % kFlagSlots];
        return slot.id == id && slot.generation == attributes_.generation() ? slot.value : findStored(id);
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
    // The value that storedValue reads, remembered while the attributes stay
    // the same.
    const Value* findStored(ViAttr id) noexcept;

    // Where the last plain values read live, by identifier modulo kFlagSlots
    // (a prime: the engine's switches and its I/O session fall apart).
    struct FlagSlot {
        ViAttr id = 0;
        std::uint64_t generation = 0;
        const Value* value = nullptr;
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
