// The table set of one kind of device: the capability record of its model
// (vertical ranges, signal fractions, sample rates, record lengths and the
// auto-setup flags), looked up by the product code at every run.
#pragma once

#include <cstdint>

#include "vuDavuvCommon/ModelRangeTables.h"

namespace vuscopeautosetup {

using TableSet = vuscopecommon::ModelRangeTables;

// The table set of productCode, null when the driver knows none.
using TableSetLookup = const TableSet* (*)(int32_t productCode);

// Whether devices of productCode keep their maximum input frequency and get
// the one-megaohm retry of the vertical search: none that this driver serves.
constexpr bool impedanceRetry(int32_t productCode) noexcept {
    (void)productCode;
    return false;
}

}  // namespace vuscopeautosetup
