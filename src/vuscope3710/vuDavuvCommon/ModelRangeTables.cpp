// The capability record of this module, built at library load.
#include "vuDavuvCommon/ModelRangeTables.h"

#include <new>
#include <vector>

#include "vuDavuvCommon/CoercedRangeTable.h"
#include "vuDavuvCommon/ModelTable.h"
#include "vuDavuvCommon/RangeLists.h"

namespace vuscopecommon {

namespace {

// The vertical ranges of this module (volts peak-to-peak).
const std::vector<double> kVerticalRanges = {0.25, 0.5, 1, 2.5, 5, 10, 25, 50, 100};
constexpr double kRangesDefaultLimit = 100.0;
constexpr double kRangesOtherLimit = 5.0;
constexpr double kMaxDecimation = 65535.0;
constexpr double kBaseSampleRate = 1e9;
constexpr RangeTriple kSignalFraction{0.05, 0.05, 0.05};
// The record lengths every model of the family shares.
constexpr RangeTriple kRecordLengths[] = {{0, 75, 50},       {75, 150, 100},    {150, 250, 200},
                                          {250, 750, 500},   {750, 1250, 1000}, {1250, 1750, 1500},
                                          {1750, 2250, 2000}};

}  // namespace

// Members in order of construction (destroyed in reverse).
struct ModelRangeTableSet::Tables {
    CoercedRangeTable rangesDefault;
    CoercedRangeTable rangesOther;
    CoercedRangeTable fractionsDefault;
    CoercedRangeTable fractionsOther;
    CoercedRangeTable sampleRates;
    CoercedRangeTable recordLengths;
};

ModelRangeTableSet::ModelRangeTableSet() : tables_(std::make_unique<Tables>()) {
    Tables& t = *tables_;
    const std::vector<double> defaultRanges = valuesUpTo(kVerticalRanges, kRangesDefaultLimit);
    const std::vector<double> otherRanges = valuesUpTo(kVerticalRanges, kRangesOtherLimit);
    t.rangesDefault.build(makeRoundUpRangesWithCeiling(defaultRanges));
    t.rangesOther.build(makeRoundUpRangesWithCeiling(otherRanges));
    t.fractionsDefault.build(repeatedTriples(defaultRanges.size() + 1, kSignalFraction));
    t.fractionsOther.build(repeatedTriples(otherRanges.size() + 1, kSignalFraction));
    t.sampleRates.build(makeRoundUpRanges(makeDecimatedRates(kMaxDecimation, kBaseSampleRate)));
    t.recordLengths.build(kRecordLengths);
    record_ = ModelRangeTables{t.rangesDefault.table(),
                               t.rangesOther.table(),
                               t.sampleRates.table(),
                               t.recordLengths.table(),
                               t.fractionsDefault.table(),
                               t.fractionsOther.table(),
                               1,
                               0,
                               0,
                               0,
                               0,
                               0};
}

ModelRangeTableSet::~ModelRangeTableSet() = default;

const ModelRangeTables* ModelRangeTableSet::find(int32_t productCode) const noexcept {
    return productCode == kProductCode3710 ? &record_ : nullptr;
}

namespace {

// Built before the library's first call and never destroyed: the sessions'
// attributes point into its tables, also while the process ends. Memory
// running out while the library loads leaves the set absent.
const ModelRangeTableSet* buildLoadTimeSet() noexcept {
    try {
        return new ModelRangeTableSet();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
const ModelRangeTableSet* const gLoadTimeSet = buildLoadTimeSet();

}  // namespace

const ModelRangeTables* findModelRangeTables(int32_t productCode) noexcept {
    return gLoadTimeSet != nullptr ? gLoadTimeSet->find(productCode) : nullptr;
}

}  // namespace vuscopecommon
