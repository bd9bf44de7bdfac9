// Reads one calibration record from a whole blob: the archive header, then
// the record as the archive's top-level object. Bytes after it are ignored.
// Format errors leave as archive exceptions, revision errors as vuerr ones.
#pragma once

#include <cstdint>
#include <span>

#include "vuUmbraCalData/ExternalCal/ExternalCalData.h"
#include "vuUmbraCalData/FactoryCal/FactoryCalData.h"
#include "vuUmbraCalData/SelfCal/SelfCalData.h"

namespace vuUmbraCalData {

using CalBlob = std::span<const uint8_t>;

template <typename Record>
void loadRecordFromBlob(CalBlob blob, Record& record);

extern template void loadRecordFromBlob<FactoryCalData>(CalBlob, FactoryCalData&);
extern template void loadRecordFromBlob<ExternalCalData>(CalBlob, ExternalCalData&);
extern template void loadRecordFromBlob<SelfCalData>(CalBlob, SelfCalData&);

}  // namespace vuUmbraCalData
