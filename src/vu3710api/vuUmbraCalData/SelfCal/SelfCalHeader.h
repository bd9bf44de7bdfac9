// The head of the self calibration record.
#pragma once

#include "vuUmbraCalData/types/AdjustmentInfo.h"
#include "vuUmbraCalData/types/ReservedField.h"
#include "vuUmbraCalData/types/RevisionInfo.h"

namespace vuUmbraCalData {

// Carries the revision and adjustment data that open the self calibration record, and streams them
// in a fixed order.
class SelfCalHeader {
  public:
    SelfCalHeader() = default;
    SelfCalHeader(const RevisionInfo& revision, const AdjustmentInfo& adjustmentInfo,
                  const ReservedField& reservedField)
        : revisionInfo(revision), adjustment(adjustmentInfo), reserved(reservedField) {}
    virtual ~SelfCalHeader() = default;
    SelfCalHeader(const SelfCalHeader&) = default;
    SelfCalHeader& operator=(const SelfCalHeader&) = default;

    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        // The revision has to stay in this header, since SelfCalData checks it before reading
        // anything further.
        ar& revisionInfo& adjustment& reserved;
    }

    // fallbackSelf() in UmbraCalData.cpp passes the same three numbers; change them together.
    RevisionInfo revisionInfo{103, 3, 3};
    AdjustmentInfo adjustment;
    ReservedField reserved;
};

}  // namespace vuUmbraCalData
