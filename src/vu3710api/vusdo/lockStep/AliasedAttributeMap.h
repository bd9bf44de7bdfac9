// Translates the attribute identifiers of the external synchronisation
// library into the device's own: the session's Lockstep attribute controller
// looks every identifier up here before it asks the attribute registry.
#pragma once

#include <cstdint>

#include <boost/container/flat_map.hpp>

#include "codes/DeviceStatusCodes.h"

class AliasedAttributeMap {
  public:
    // What an identifier stands for; translate asks for the controller's value
    // conversion in both directions (trigger-type codes, source and timebase
    // source texts) for values read or written through the alias.
    struct Target {
        int32_t identifier;
        bool translate;
    };

    static constexpr int32_t kErrorAliasOfItself = vucodes::kInvalidParameter.code;

    // Holds the synchronisation library's aliases of the scope's settings.
    AliasedAttributeMap();

    // Adds an alias; one already present keeps its target. An alias equal to
    // its target fails with 0xBFFA000F and leaves the table unchanged.
    void add(int32_t alias, int32_t target, bool translate);

    // The target of an alias, or the identifier itself (untranslated) when it
    // is no alias.
    Target lookup(int32_t identifier) const noexcept;

    size_t size() const noexcept { return entries_.size(); }

  private:
    // Sorted by alias, one entry per alias.
    boost::container::flat_map<int32_t, Target> entries_;
};
