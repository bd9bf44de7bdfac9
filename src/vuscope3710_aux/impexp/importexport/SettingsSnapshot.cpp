#include "impexp/importexport/SettingsSnapshot.h"

#include "impexp/importexport/IviValueTypes.h"

namespace impexp {

SettingsSnapshot::SettingsSnapshot(const Instances& instances) {
    taken_.reserve(instances.size());
    for (IviAttributeBaseInterface* instance : instances) {
        const bool setByUser = instance->wasSetByUser();
        positions_.emplace(instance, taken_.size());
        taken_.push_back(Taken{instance, setByUser, setByUser ? read(*instance) : Value{}});
    }
}

SettingsSnapshot::Value SettingsSnapshot::read(const IviAttributeBaseInterface& instance) {
    Value value;
    visitValueType(instance.getType(), [&](auto tag) {
        using T = typename decltype(tag)::type;
        value = dynamic_cast<const IviAttributeInterface<T>&>(instance).getValue();
    });
    return value;
}

void SettingsSnapshot::keep(const IviAttributeBaseInterface& instance) {
    const auto found = positions_.find(&instance);
    if (found == positions_.end()) return;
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
    if (!taken.setByUser) {
        if (!instance.wasSetByUser() && !kept) return;
        instance.forgetUserSetting();
    }
    if (!kept) return;
    visitValueType(instance.getType(), [&](auto tag) {
        using T = typename decltype(tag)::type;
        auto& typed = dynamic_cast<IviAttributeInterface<T>&>(instance);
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

void SettingsSnapshot::restore() noexcept {
    for (Taken& taken : taken_) {
        try {
            restore(taken);
        } catch (...) {
            // The next instance is still put back.
        }
    }
}

}  // namespace impexp
