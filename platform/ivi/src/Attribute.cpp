/*
 * Makes, resets and invalidates the per-instance states of an attribute, overwriting entries in
 * place so that the pointers plain_ and lastState_ stay valid.
 */
#include "Attribute.h"

namespace ivistandin {

// type_ is read from default_, not from the moved-from parameter, so default_ must stay declared
// before type_.
Attribute::Attribute(ViAttr id, std::string name, Value defaultValue, IviAttrFlags flags,
                     std::string repCap)
    : id_(id), name_(std::move(name)), default_(std::move(defaultValue)), type_(typeCodeOf(default_)), flags_(flags),
      repCap_(std::move(repCap)) {}

InstanceState& Attribute::addedInstance(std::string_view key) {
    auto found = instances_.find(key);
    if (found == instances_.end()) found = instances_.emplace(std::string(key), InstanceState{default_}).first;
    if (key.empty()) plain_ = &found->second;
    return found->second;
}

void Attribute::reset(const std::string& key) {
    auto& state = instance(key);
    // Only this mark outlives the reset; cached and setByUser return to false.
    const bool ever = state.everSetByUser;
    state = InstanceState{default_};
    state.everSetByUser = ever;
}

void Attribute::resetAll() {
    for (auto& [key, state] : instances_) reset(key);
}

void Attribute::invalidate(const std::string& key) noexcept {
    // A missing instance is not created, since a new one starts uncached anyway.
    const auto found = instances_.find(key);
    if (found != instances_.end()) found->second.cached = false;
}

void Attribute::invalidateAll() noexcept {
    for (auto& [key, state] : instances_) state.cached = false;
}

}  // namespace ivistandin
