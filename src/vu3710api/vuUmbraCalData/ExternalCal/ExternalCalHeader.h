// The head of the external calibration record.
#pragma once

#include "vuUmbraCalData/types/AdjustmentInfo.h"
#include "vuUmbraCalData/types/ReservedField.h"
#include "vuUmbraCalData/types/RevisionInfo.h"
#include "vuUmbraCalData/types/VerificationInfo.h"

namespace vuUmbraCalData {

// Carries the revision, verification and adjustment data that open the external record. serialize
// passes the members to the archive in one fixed order, and that order is the stored layout.
class ExternalCalHeader {
  public:
    ExternalCalHeader() = default;
    ExternalCalHeader(const RevisionInfo& revision, const VerificationInfo& verificationInfo,
                      const AdjustmentInfo& adjustmentInfo, const ReservedField& reservedField)
        : revisionInfo(revision),
          verification(verificationInfo),
          adjustment(adjustmentInfo),
          reserved(reservedField) {}
    virtual ~ExternalCalHeader() = default;
    ExternalCalHeader(const ExternalCalHeader&) = default;
    ExternalCalHeader& operator=(const ExternalCalHeader&) = default;

    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        // The archive stores no member names, so swapping two members here would shift every later
        // read.
        ar& revisionInfo& verification& adjustment& reserved;
    }

    // fallbackExternal() in UmbraCalData.cpp passes the same three numbers; keep both places in
    // step.
    RevisionInfo revisionInfo{102, 5, 5};
    VerificationInfo verification;
    AdjustmentInfo adjustment;
    ReservedField reserved;
};

}  // namespace vuUmbraCalData
