// One attribute of a session: its definition (identifier, name, type, flags,
// default, callbacks, range table, repeated capability) and the state of each
// instance (value, cache validity, set-by-user marks).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ValueTraits.h"

namespace ivistandin {

class RepCapTable;

// A callback of any signature, kept until it is called with its own type.
using AnyCallback = void (*)();

template <typename Callback>
AnyCallback toAny(Callback callback) noexcept {
    return reinterpret_cast<AnyCallback>(callback);
}
template <typename Callback>
Callback fromAny(AnyCallback callback) noexcept {
    return reinterpret_cast<Callback>(callback);
}

struct InstanceState {
    Value value;
    bool cached = false;
    bool setByUser = false;
    bool everSetByUser = false;
};

class Attribute {
  public:
    // Callback kinds, numbered as Ivi_SetAttrCallback numbers them.
    enum Kind { kRead = IVI_READ_CALLBACK, kWrite, kCheck, kCoerce, kCompare, kRangeTable };

    Attribute(ViAttr id, std::string name, Value defaultValue, IviAttrFlags flags, std::string repCap);
    Attribute(const Attribute&) = delete;
    Attribute& operator=(const Attribute&) = delete;

    ViAttr id() const noexcept { return id_; }
    const std::string& name() const noexcept { return name_; }
    ViInt32 type() const noexcept { return type_; }
    IviAttrFlags flags() const noexcept { return flags_; }
    void setFlags(IviAttrFlags flags) noexcept { flags_ = flags; }
    bool hasFlag(IviAttrFlags flag) const noexcept { return (flags_ & flag) != 0; }
    // Empty for an attribute without repeated capability.
    const std::string& repCap() const noexcept { return repCap_; }
    const Value& defaultValue() const noexcept { return default_; }
    // The session's table of the capability, once known (tables stay for the
    // session's life).
    const RepCapTable* repCapTable() const noexcept { return repCapTable_; }
    void setRepCapTable(const RepCapTable* table) noexcept { repCapTable_ = table; }

    AnyCallback callback(Kind kind) const noexcept { return callbacks_[kind]; }
    void setCallback(Kind kind, AnyCallback callback) noexcept { callbacks_[kind] = callback; }
    const IviRangeTable* rangeTable() const noexcept { return rangeTable_; }
    void setRangeTable(const IviRangeTable* table) noexcept { rangeTable_ = table; }
    ViInt32 comparePrecision() const noexcept { return comparePrecision_; }
    void setComparePrecision(ViInt32 digits) noexcept { comparePrecision_ = digits; }

    // Instances the attribute is restricted to (empty: all of its capability).
    const std::vector<std::string>& restrictedTo() const noexcept { return restrictedTo_; }
    // The last key remembered is forgotten: it may be one refused now.
    void restrictTo(std::vector<std::string> instances) {
        restrictedTo_ = std::move(instances);
        lastKey_ = nullptr;
        lastState_ = nullptr;
    }
    // The last key of stable address that instanceOfName was given (it passed
    // the restriction then); null when none.
    const std::string* lastKey() const noexcept { return lastKey_; }

    // The state of an instance ("" for a plain attribute), made from the
    // default on first use.
    InstanceState& instance(std::string_view key) {
        if (key.empty() && plain_ != nullptr) return *plain_;
        return addedInstance(key);
    }
    // As instance, for a key that keeps its address for the session's life (a
    // capability's name): the last such key is remembered with its state.
    InstanceState& instanceOfName(const std::string& stableKey) {
        if (&stableKey == lastKey_) return *lastState_;
        InstanceState& state = instance(stableKey);
        lastKey_ = &stableKey;
        lastState_ = &state;
        return state;
    }
    const InstanceState* findInstance(std::string_view key) const noexcept {
        if (key.empty()) return plain_;
        const auto found = instances_.find(key);
        return found == instances_.end() ? nullptr : &found->second;
    }
    const std::map<std::string, InstanceState, std::less<>>& instances() const noexcept { return instances_; }

    // Default value back, cache invalid, not set by the user (one instance).
    void reset(const std::string& key);
    void resetAll();
    void invalidate(const std::string& key) noexcept;
    void invalidateAll() noexcept;

  private:
    // The instance of key, made from the default when it is missing.
    InstanceState& addedInstance(std::string_view key);

    ViAttr id_;
    std::string name_;
    Value default_;
    ViInt32 type_;  // of the default, which every value shares
    IviAttrFlags flags_;
    std::string repCap_;
    const RepCapTable* repCapTable_ = nullptr;
    AnyCallback callbacks_[kRangeTable + 1] = {};
    const IviRangeTable* rangeTable_ = nullptr;
    ViInt32 comparePrecision_ = 0;
    std::vector<std::string> restrictedTo_;
    // Instances are never taken out, so pointers to them stay valid.
    std::map<std::string, InstanceState, std::less<>> instances_;
    InstanceState* plain_ = nullptr;  // the "" instance, once made
    const std::string* lastKey_ = nullptr;
    InstanceState* lastState_ = nullptr;
};

}  // namespace ivistandin
