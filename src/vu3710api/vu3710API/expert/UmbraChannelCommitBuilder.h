// The commit builder of one channel's front end: hands the channel's coerced
// front-end settings to the hardware's bandwidth-limit commit. It also depends
// on the interleaving engine's committed state, so a change of the freeze
// commits every channel again.
#pragma once

#include <cstdint>

#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "vusdo/builders/ChannelFrontEndReaders.h"

namespace vu3710API {

class UmbraHardwareInterface;

class UmbraChannelCommitBuilder : public midt::BuilderBase {
  public:
    // The hardware is not owned and must outlive the builder.
    UmbraChannelCommitBuilder(
        midt::Dependency& root, int32_t channel, UmbraHardwareInterface& hardware,
        vusdo::ChannelAcquisitionNodes& settings,
        midt::CoercedReaderRecruiterInterface<bool>& skipOffsetSettling,
        midt::CoercedReaderRecruiterInterface<bool>& interleavingEngineFrozen);

    // Calls setBandwidthLimit with the channel and its settings; hardware
    // errors pass on unchanged.
    void resolve() override;

  private:
    int32_t channel;
    UmbraHardwareInterface* hardware;
    vusdo::ChannelFrontEndReaders frontEnd;
    midt::CoercedReaderAccessor<bool> skipOffsetSettling;
    // Never read: only links the builder to the engine's committed state.
    midt::CoercedReaderAccessor<bool> interleavingEngineFrozen;
};

}  // namespace vu3710API
