// The settings of a session's exportable attribute instances as an import
// found them, and their return when the import fails: an import is all or
// nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <boost/noncopyable.hpp>

#include "impexp/importexport/IviAttributeInterface.h"

namespace impexp {

class SettingsSnapshot : private boost::noncopyable {
  public:
    // The instances of the snapshot, in walk order; borrowed, they outlive it.
    using Instances = std::vector<IviAttributeBaseInterface*>;

    // Takes, for each instance, whether the user set it and, where so, its value.
    explicit SettingsSnapshot(const Instances& instances);

    // Takes the value of an instance the user had not set, before its first
    // set by the import (an instance outside the snapshot, or one whose value
    // cannot be read, is left).
    void keep(const IviAttributeBaseInterface& instance);

    // Puts back every instance that differs from what was taken: a value set
    // by the user is written again (only into the engine's cache where the
    // device still holds it, as after a reset refused by the device), an
    // instance the user had not set is given back to the engine and, where it
    // then reads otherwise, written with its value unmarked. Every instance is
    // tried: a failure to put one back is passed over.
    void restore() noexcept;

  private:
    using Value = std::variant<std::monostate, void*, unsigned short, int, long, double,
                               unsigned int, std::string>;
    struct Taken {
        IviAttributeBaseInterface* instance;
        bool setByUser;
        Value value;
    };

    static Value read(const IviAttributeBaseInterface& instance);
    static void restore(Taken& taken);

    std::vector<Taken> taken_;
    std::unordered_map<const IviAttributeBaseInterface*, size_t> positions_;
};

}  // namespace impexp
