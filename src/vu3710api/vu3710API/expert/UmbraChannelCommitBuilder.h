// The commit builder of one channel's front end: hands the channel's coerced
// vertical settings to the hardware's bandwidth-limit commit. It also depends
// on the interleaving engine's committed state, so a change of the freeze
// commits every channel again.
#pragma once

#include <cstdint>

#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vu3710API {

class UmbraHardwareInterface;

class UmbraChannelCommitBuilder : public midt::BuilderBase {
  public:
    struct Wiring {
        midt::CoercedReaderRecruiterInterface<double>& impedance;
        midt::CoercedReaderRecruiterInterface<double>& verticalRange;
        midt::CoercedReaderRecruiterInterface<double>& verticalOffset;
        midt::CoercedReaderRecruiterInterface<double>& bandwidth;
        midt::CoercedReaderRecruiterInterface<vusdo::VerticalCoupling>& coupling;
        midt::CoercedReaderRecruiterInterface<bool>& digitalCorrectionEnabled;
        midt::CoercedReaderRecruiterInterface<double>& digitalRangeAdjust;
        midt::CoercedReaderRecruiterInterface<bool>& skipOffsetSettling;
        midt::CoercedReaderRecruiterInterface<bool>& interleavingEngineFrozen;
    };

    // The hardware is not owned and must outlive the builder.
    UmbraChannelCommitBuilder(midt::Dependency& root, int32_t channel,
                              UmbraHardwareInterface& hardware, const Wiring& wiring);

    // Calls setBandwidthLimit with the channel and its settings; hardware
    // errors pass on unchanged.
    void resolve() override;

  private:
    int32_t channel;
    UmbraHardwareInterface* hardware;
    midt::CoercedReaderAccessor<double> impedance;
    midt::CoercedReaderAccessor<double> verticalRange;
    midt::CoercedReaderAccessor<double> verticalOffset;
    midt::CoercedReaderAccessor<double> bandwidth;
    midt::CoercedReaderAccessor<vusdo::VerticalCoupling> coupling;
    midt::CoercedReaderAccessor<bool> digitalCorrectionEnabled;
    midt::CoercedReaderAccessor<double> digitalRangeAdjust;
    midt::CoercedReaderAccessor<bool> skipOffsetSettling;
    // Never read: only links the builder to the engine's committed state.
    midt::CoercedReaderAccessor<bool> interleavingEngineFrozen;
};

}  // namespace vu3710API
