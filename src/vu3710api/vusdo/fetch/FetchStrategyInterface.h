// How a fetch is split into units of work: prepare turns the fetch parameters
// and the caller's tables into fetch contexts, endFetch closes the fetch. The
// session keeps one concrete strategy and destroys it as that concrete type.
#pragma once

#include <vector>

#include "vusdo/fetch/FetchContext.h"

namespace vusdo {

class FetchStrategyInterface {
  public:
    // buffers and infos hold one entry per record and enabled channel: records
    // from the first requested upward, channels ascending within a record. The
    // contexts refer to both tables and stay the strategy's until the next prepare.
    virtual std::vector<FetchContext>& prepare(
        const FetchParameters& parameters, ReadPointerCache& cache,
        const std::vector<ScalingCoefficients>& coefficients, void* const* buffers,
        WaveformInfo* const* infos) = 0;
    virtual void endFetch() = 0;

  protected:
    ~FetchStrategyInterface() = default;
};

}  // namespace vusdo
