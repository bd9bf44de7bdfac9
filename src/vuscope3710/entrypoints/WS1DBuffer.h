// Fetch destinations for one waveform: a one-dimensional sample array handle
// with the caller's information cluster, and the environment's waveform
// cluster (start time, interval, sample array) built on it.
#pragma once

#include "entrypoints/WSNDBuffer.h"

namespace vuscopecommon {

template <typename T>
class tWS1DBuffer : public tWSNDBuffer<1, T> {
  public:
    tWS1DBuffer(const HostRuntime& runtime, ViSession session, int32_t sampleType, WsHandle data,
                HostWaveformInfo* info) noexcept
        : tWSNDBuffer<1, T>(runtime, session, sampleType, data, info) {}

    // The information cluster receives record 0, or zeros after a failure or a
    // fetch of no waveform; the array's count its samples (limited to what
    // prepare made room for).
    void finish(ViStatus status) override;

    HostWaveformInfo& info() const noexcept {
        return *static_cast<HostWaveformInfo*>(this->infoTarget_);
    }
};

extern template class tWS1DBuffer<signed char>;
extern template class tWS1DBuffer<double>;

class tClusterBuffer final : public tWS1DBuffer<double> {
  public:
    // data is the waveform cluster's sample array handle.
    tClusterBuffer(const HostRuntime& runtime, ViSession session, int32_t sampleType,
                   HostWaveformInfo* info, HostWaveformCluster* waveform) noexcept
        : tWS1DBuffer<double>(runtime, session, sampleType, waveform->samples, info),
          waveform_(waveform) {}

    // As tWS1DBuffer, then t0 = relative initial X and dt = X increment.
    void finish(ViStatus status) override;

  private:
    HostWaveformCluster* waveform_;
};

}  // namespace vuscopecommon
