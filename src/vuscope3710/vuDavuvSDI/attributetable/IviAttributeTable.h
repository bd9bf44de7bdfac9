// The driver session's IVI attribute rows in definition order, with lookups
// used by the registration and its tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "vuDavuvSDI/attributetable/IviAttributeRow.h"

namespace vuscopesdi::attributetable {

// Every row: the bitfile path, table rows 1 to 219, the measurement
// attributes, then rows 220 to 225.
std::span<const IviAttributeRow> iviAttributeRows();

// The rows of one section, in order.
std::span<const IviAttributeRow> iviAttributeRows(Section section);

// The row with this identifier, or null.
const IviAttributeRow* findIviAttributeRow(std::uint32_t id);

}  // namespace vuscopesdi::attributetable
