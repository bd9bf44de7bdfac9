/*
 * Records attribute values before an import changes them and writes them back if it fails. The
 * constructor fills taken_ in walk order and builds positions_, a pointer-sorted index into it.
 * keep() has to run before an instance's first set, since it adds values the constructor left out.
 * Both get values through read(), which picks the value type at run time, and restore() goes
 * through taken_ from front to back. An empty value (monostate) means there is nothing to write
 * back.
 */
#include "impexp/importexport/SettingsSnapshot.h"

#include <algorithm>
#include <functional>

#include "impexp/importexport/IviValueTypes.h"

namespace impexp {

SettingsSnapshot::SettingsSnapshot(const Instances& instances, Values values,
                                   std::vector<boost::shared_ptr<IviAttributeBaseInterface>> owned)
    : owned_(std::move(owned)) {
    taken_.reserve(instances.size());
    positions_.reserve(instances.size());
    for (IviAttributeBaseInterface* instance : instances) {
        const bool setByUser =
            values == Values::OfNamedUserSettings || instance->wasSetByUser();
        positions_.emplace_back(instance, taken_.size());
        Value value;
        if (setByUser) {
            // An exception from this read leaves the constructor: a user's value that cannot be
            // read means no snapshot at all.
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
    std::stable_sort(positions_.begin(), positions_.end(),
                     [](const Position& a, const Position& b) {
                         // std::less orders pointers to unrelated objects, which the built-in <
                         // does not promise; positionOf() must search with the same order.
                         return std::less<>()(a.first, b.first);
                     });
}

std::vector<SettingsSnapshot::Position>::iterator SettingsSnapshot::positionOf(
    const IviAttributeBaseInterface* instance) {
    return std::lower_bound(positions_.begin(), positions_.end(), instance,
                            [](const Position& position, const IviAttributeBaseInterface* key) {
                                return std::less<>()(position.first, key);
                            });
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
    auto found = positionOf(&instance);
    if (found == positions_.end() || found->first != &instance) {
        const bool setByUser = instance.wasSetByUser();
        // Space comes first, so that the push_back below cannot run out of memory after the insert
        // and leave a position pointing past the end of taken_.
        taken_.reserve(taken_.size() + 1);
        found = positions_.insert(found, Position{&instance, taken_.size()});
        taken_.push_back(Taken{&instance, setByUser, {}});
    }
    Taken& taken = taken_[found->second];
    // A value already held stays: a second keep() after the import's set would otherwise replace
    // the 5 that was found with the 7 just written.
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
    // The mark goes before the comparison below, which then sees what the instance reads as
    // without the user's setting.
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
        // Equal values are not enough for a user's setting: if 5 was taken and 5 is read but the
        // mark is gone, restoreValue still runs, with same true.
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
