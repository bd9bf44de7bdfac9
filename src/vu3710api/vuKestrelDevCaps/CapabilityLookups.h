// The two helpers every capability coercion uses: the closeness test of two
// values (absolute tolerance 1e-8) and the table lookup that rejects a
// missing key with 0xBFFA8306.
#pragma once

#include <cstdint>
#include <map>

#include "codes/DeviceStatusCodes.h"
#include "vuKestrelDevCaps/CapabilityError.h"

namespace hsaiKestrel {

// Two infinite values are close only when equal; otherwise a and b are close
// when |a - b| <= 1e-8. A NaN is close to nothing.
bool approximatelyEqual(double a, double b) noexcept;

// The error context of the lookups.
inline constexpr const char* kLookupSource = "vuKestrelDevCaps/KestrelDevCaps";

template <typename Value>
Value lookupOrThrow(const std::map<int32_t, Value>& table, int32_t key) {
    const auto entry = table.find(key);
    if (entry == table.end()) {
        raiseCapabilityError(vucodes::kConfigInvalidValue, {kLookupSource, __LINE__}, "");
    }
    return entry->second;
}

}  // namespace hsaiKestrel
