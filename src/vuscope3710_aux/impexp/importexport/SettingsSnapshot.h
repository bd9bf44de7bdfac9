// The settings of a session's attribute instances as an import found them,
// and their return when the import fails: an import is all or nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

#include "impexp/importexport/IviAttributeInterface.h"

namespace impexp {

class SettingsSnapshot : private boost::noncopyable {
  public:
    // The instances of the snapshot, in walk order; borrowed, they outlive it.
    using Instances = std::vector<IviAttributeBaseInterface*>;

    // What is taken of the instances' values: those of the instances the user
    // set (enough where nothing but the import's own sets and a reset of
    // what the user set comes before the restore), or of every instance (a
    // caller's step before the sets may write any), or those of the
    // instances a caller's step before the sets names as all it will change,
    // each of them set by the user (the walk of a reset of the user's
    // settings, which is handed over beside the reset).
    enum class Values { OfUserSettings, OfEveryInstance, OfNamedUserSettings };

    // What an import takes before its step before the sets: values, and for
    // OfNamedUserSettings the step's own walk, which adds the keys of the
    // instances it will change to named, in walk order (or raises).
    struct Taking {
        Values values = Values::OfUserSettings;
        std::function<void(std::vector<AttributeKey>& named)> walk;
    };

    // Takes, for each instance, whether the user set it and, where values
    // says so, its value; for OfNamedUserSettings each instance is taken as
    // set by the user, with its value. owned keeps alive the facades made
    // for instances outside the caller's own.
    explicit SettingsSnapshot(const Instances& instances,
                              Values values = Values::OfUserSettings,
                              std::vector<boost::shared_ptr<IviAttributeBaseInterface>> owned = {});

    // Takes the value of an instance the user had not set, before its first
    // set by the import (one whose value cannot be read is left); an
    // instance outside the snapshot joins it, as the user had set it or not.
    void keep(IviAttributeBaseInterface& instance);

    // Puts back every instance that differs from what was taken: a value set
    // by the user is written again (only into the engine's cache where the
    // device still holds it, as after a reset refused by the device); an
    // instance the user had not set is given back to the engine where it is
    // now marked as set by the user and, where its value was taken and it
    // then reads otherwise, written with that value unmarked. Every instance
    // is tried: one that cannot be put back is passed over and counted.
    // Returns the number of instances that could not be put back.
    size_t restore() noexcept;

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

    // The position in taken_ of each instance, ordered by instance (the
    // first taken of an instance listed twice comes first): one block that
    // a lookup reads a few entries of.
    using Position = std::pair<const IviAttributeBaseInterface*, size_t>;
    std::vector<Position>::iterator positionOf(const IviAttributeBaseInterface* instance);

    std::vector<Taken> taken_;
    std::vector<boost::shared_ptr<IviAttributeBaseInterface>> owned_;
    std::vector<Position> positions_;
};

}  // namespace impexp
