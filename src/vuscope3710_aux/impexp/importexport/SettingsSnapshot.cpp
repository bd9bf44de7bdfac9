#include "impexp/importexport/SettingsSnapshot.h"

#include "impexp/importexport/IviValueTypes.h"

namespace impexp {

SettingsSnapshot::SettingsSnapshot(const Instances& instances, Values values,
                                   std::vector<boost::shared_ptr<IviAttributeBaseInterface>> owned)
    : owned_(std::move(owned)) {
    taken_.reserve(instances.size());
    for (IviAttributeBaseInterface* instance : instances) {
        const bool setByUser =
            values == Values::OfNamedUserSettings || instance->wasSetByUser();
        positions_.emplace(instance, taken_.size());
        Value value;
        if (setByUser) {
            value = read(*instance);
        } else if (values == Values::OfEveryInstance) {
            try {
                value = read(*instance);
            } catch (...) {
                // Not readable now: given back to the engine only.
            }
        }
        taken_.push_back(Taken{instance, setByUser, std::move(value)});
    }
}

SettingsSnapshot::Value SettingsSnapshot::read(const IviAttributeBaseInterface& instance) {
    Value value;
    visitValueType(instance.getType(), [&](auto tag) {
        using T = typename decltype(tag)::type;
        value = valueInterface<T>(instance).getValue();
    });
    return value;
}

void SettingsSnapshot::keep(IviAttributeBaseInterface& instance) {
    auto found = positions_.find(&instance);
    if (found == positions_.end()) {
        const bool setByUser = instance.wasSetByUser();
        taken_.reserve(taken_.size() + 1);
        found = positions_.emplace(&instance, taken_.size()).first;
        taken_.push_back(Taken{&instance, setByUser, {}});
    }
    Taken& taken = taken_[found->second];
    if (taken.setByUser || !std::holds_alternative<std::monostate>(taken.value)) return;
    try {
        taken.value = read(instance);
    } catch (...) {
        // Not readable now: given back to the engine only.
    }
}

void SettingsSnapshot::restore(Taken& taken) {
    IviAttributeBaseInterface& instance = *taken.instance;
    const bool kept = !std::holds_alternative<std::monostate>(taken.value);
    if (!taken.setByUser && instance.wasSetByUser()) instance.forgetUserSetting();
    if (!kept) return;
    visitValueType(instance.getType(), [&](auto tag) {
        using T = typename decltype(tag)::type;
        auto& typed = valueInterface<T>(instance);
        const T& value = std::get<T>(taken.value);
        bool same = false;
        try {
            same = typed.getValue() == value;
        } catch (...) {
            // Unreadable now: written again.
        }
        if (same && (!taken.setByUser || instance.wasSetByUser())) return;
        typed.restoreValue(value, same, taken.setByUser);
    });
}

size_t SettingsSnapshot::restore() noexcept {
    size_t notPutBack = 0;
    for (Taken& taken : taken_) {
        try {
            restore(taken);
        } catch (...) {
            // The next instance is still put back.
            ++notPutBack;
        }
    }
    return notPutBack;
}

}  // namespace impexp
