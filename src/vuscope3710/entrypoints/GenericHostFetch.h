// The generic fetch and read entry points of the graphical environment over
// a chosen runtime (the exports pass the process's own): each builds the
// destination over the host's data, runs the fetch core under the session
// lock and completes the destination, so that a failure after it exists
// leaves the data describing an empty or partial result.
#pragma once

#include "entrypoints/HostArrays.h"

namespace vuscopews {

// The parameters every generic entry point begins with.
struct FetchRequest {
    ViSession vi;
    ViConstString channelList;
    ViReal64 timeout;
    ViInt32 numSamples;  // -1: the actual record length
    ViInt32 sampleType;  // bit 0x10000 set: the fetch fails with -1
};

// The per-waveform outputs of the waveform-object forms: one value, or one
// entry per waveform; the reserved ones may be null.
struct WaveformOutputs {
    ViInt32* actualSamples;
    ViReal64* absoluteInitialX;
    ViReal64* relativeInitialX;
    ViReal64* xIncrement;
    ViReal64* offset;
    ViReal64* gain;
    ViReal64* reserved1;
    ViReal64* reserved2;

    bool requiredPresent() const noexcept {
        return actualSamples && absoluteInitialX && relativeInitialX && xIncrement && offset &&
               gain;
    }
};

// Into a one-dimensional array handle (dimensions 1), a two- or a
// three-dimensional one, with the information cluster or array handle.
ViStatus fetchSelfAlloc(const HostRuntime& runtime, const FetchRequest& r, void* info, void* data,
                        int dimensions) noexcept;
// Into a waveform cluster; read: channels enabled and acquisition started first.
ViStatus fetchCluster(const HostRuntime& runtime, const FetchRequest& r, void* info, void* waveform,
                      bool read) noexcept;
// Into an array of waveform clusters.
ViStatus multiFetchCluster(const HostRuntime& runtime, const FetchRequest& r, void* infos,
                           void* clusters, bool read) noexcept;
// Into a waveform object.
ViStatus fetchWaveformInfo(const FetchRequest& r, ViInt32 timestampMode, void* info,
                           void* waveform) noexcept;
ViStatus fetchWaveform(const FetchRequest& r, ViInt32 timestampMode, const WaveformOutputs& out,
                       void* waveform) noexcept;
ViStatus readWaveform(const FetchRequest& r, ViInt32 timestampMode, const WaveformOutputs& out,
                      void* waveform) noexcept;
// Into an array object of waveform objects.
ViStatus multiFetchWaveformInfo(const HostRuntime& runtime, const FetchRequest& r,
                                ViInt32 timestampMode, void* infos, void* waveforms) noexcept;
ViStatus multiFetchWaveform(const HostRuntime& runtime, const FetchRequest& r,
                            ViInt32 timestampMode, const WaveformOutputs& out,
                            void* waveforms) noexcept;
ViStatus multiReadWaveform(const HostRuntime& runtime, const FetchRequest& r, ViInt32 timestampMode,
                           const WaveformOutputs& out, void* waveforms) noexcept;

}  // namespace vuscopews
