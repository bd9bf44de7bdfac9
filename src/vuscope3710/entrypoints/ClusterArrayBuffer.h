// Fetch destination over the environment's array of waveform clusters (each
// with its own sample array handle) and its array of information clusters:
// the only host destination that creates and disposes handles.
#pragma once

#include "entrypoints/HostArrays.h"

namespace vuscopecommon {

class tClusterArrayBuffer final : public iFetchDestination {
  public:
    tClusterArrayBuffer(const HostRuntime& runtime, ViSession session, int32_t sampleType,
                        WsHandle clusters, WsHandle infos) noexcept;

    // Too few clusters: their sample handles are disposed and the array is
    // rebuilt with a new sample handle per waveform (a handle the runtime cannot
    // make: 0xBFFF003C, recorded). Every waveform's sample array is then sized
    // (a cluster without a sample handle gets one); a failure is recorded.
    ViStatus prepare(int32_t numChannels, uint64_t numSamples, int32_t numWaveforms,
                     int32_t multiplier, SamplePointers& pointers,
                     WaveformInfoRecord** info) override;
    // Information clusters, start times, intervals and sample counts of every
    // record; the clusters after the last valid waveform lose their sample
    // handles and both arrays are cut there. An information array that cannot
    // be sized leaves both arrays empty.
    void finish(ViStatus status) override;

    const WaveformRecords& records() const noexcept { return records_; }
    int64_t heldClusters() const noexcept { return heldClusters_; }

  private:
    HostWaveformCluster* cluster(size_t index) const noexcept {
        return reinterpret_cast<HostWaveformCluster*>(*clusters_ + kHostArrayHeader) + index;
    }
    ViStatus rebuildClusters(size_t count) noexcept;
    void disposeSamples(int64_t from, int64_t to) noexcept;

    const HostRuntime& runtime_;
    WsHandle clusters_;
    WsHandle infos_;
    ViSession session_;
    uint64_t numSamples_ = 0;
    int32_t sampleType_;
    int32_t multiplier_ = 1;
    int64_t heldClusters_;
    uint64_t capacity_ = 0;
    WaveformRecords records_;
};

// A new sample array handle holding no sample; null when the runtime has no memory.
WsHandle newSampleArray(const HostRuntime& runtime) noexcept;

}  // namespace vuscopecommon
