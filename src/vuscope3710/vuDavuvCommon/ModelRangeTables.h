// The per-model capability record the auto-setup coerces its trial settings
// through: six IVI coerced range tables and six flags, built once when the
// driver library is loaded and released when it is unloaded.
#pragma once

#include <cstdint>
#include <memory>

#include "ivi.h"

namespace vuscopecommon {

// A null table means the model has no such table.
struct ModelRangeTables {
    IviRangeTable* rangesDefault;     // vertical ranges, coerced upward, with a ceiling row
    IviRangeTable* rangesOther;       // the reduced set of vertical ranges, likewise
    IviRangeTable* sampleRates;       // sample rates, coerced upward
    IviRangeTable* recordLengths;     // the family-wide record-length table
    IviRangeTable* fractionsDefault;  // one (0.05, 0.05, 0.05) row per row of rangesDefault
    IviRangeTable* fractionsOther;    // the same per row of rangesOther
    uint8_t useEdgeTrigger;
    uint8_t impedanceDrivenSetup;
    uint8_t resetInterleaving;
    uint8_t resetMinSampleRate;
    uint8_t resetMinNumPts;
    uint8_t resetTimePerRecord;
};

// The tables of this module's record and the record over them; the tables are
// released in reverse order of construction.
class ModelRangeTableSet {
  public:
    ModelRangeTableSet();
    ~ModelRangeTableSet();
    ModelRangeTableSet(const ModelRangeTableSet&) = delete;
    ModelRangeTableSet& operator=(const ModelRangeTableSet&) = delete;

    // The record of productCode; null for a product code without one.
    const ModelRangeTables* find(int32_t productCode) const noexcept;

  private:
    struct Tables;
    std::unique_ptr<Tables> tables_;
    ModelRangeTables record_{};
};

// The record of productCode in the set built at library load; null when there
// is none (or the set could not be built).
const ModelRangeTables* findModelRangeTables(int32_t productCode) noexcept;

}  // namespace vuscopecommon
