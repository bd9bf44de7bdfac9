// A read-only attribute whose value is the address of a coerced range table
// in the IVI engine's layout. The instrument driver reads the address through
// the pointer-sized getter and hands the table to the engine, which coerces
// settings with it for as long as the session exists.
#pragma once

#include <cstdint>
#include <vector>

#include <ivi.h>

#include "atat/attributes/Attribute.h"
#include "atat/attributes/AttributeRegistration.h"
#include "atat/attributes/AttributeRegistry.h"
#include "atat/attributes/NotSettable.h"
#include "codes/DeviceStatusCodes.h"

namespace vusdo {

// One row of a coerced table: values in [low, high] become value.
struct RangeTableEntry {
    double low;
    double high;
    double value;
};

class RangeTableAttribute {
  public:
    static constexpr int32_t kErrorNotSettable = vucodes::kAttributeNotSettable.code;

    // Builds the table from the rows (closed by the engine's end entry) and
    // registers the attribute under (identifier, ""); a registered identifier
    // fails with the registry's add status. The registry must outlive this.
    RangeTableAttribute(int32_t identifier, atat::AttributeRegistry& registry,
                        const std::vector<RangeTableEntry>& rows);
    RangeTableAttribute(const RangeTableAttribute&) = delete;
    RangeTableAttribute& operator=(const RangeTableAttribute&) = delete;
    // Leaves the registry, then frees the table.
    ~RangeTableAttribute() = default;

    const IviRangeTable& table() const noexcept { return header_; }
    atat::Attribute<unsigned long>& attribute() noexcept { return attribute_; }

  private:
    static std::vector<IviRangeTableEntry> makeEntries(const std::vector<RangeTableEntry>& rows);

    std::vector<IviRangeTableEntry> entries_;
    IviRangeTable header_;
    atat::NotSettable<unsigned long> notSettable_;
    atat::Attribute<unsigned long> attribute_;
    atat::AttributeRegistration registration_;
};

}  // namespace vusdo
