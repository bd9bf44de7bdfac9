// Where a fetch writes its samples and its waveform information records: the
// fetch asks a destination for one sample pointer per waveform and for the
// records' address, fetches into them, and the destination's creator finishes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ivi.h"
#include "support/vuhtl/Vector.h"
#include "vu3710API.h"

namespace vuscopecommon {

// Sample type codes of the fetches.
inline constexpr int32_t kSampleInt8 = 1;
inline constexpr int32_t kSampleInt16 = 2;
inline constexpr int32_t kSampleInt32 = 4;
inline constexpr int32_t kSampleReal64 = 8;
inline constexpr int32_t kSample2ByteElement = 1000;
inline constexpr int32_t kSampleComplexInt16 = 1001;
inline constexpr int32_t kSample8ByteElement = 1002;
inline constexpr int32_t kSampleComplexReal64 = 1003;

// Bytes of one sample element of a sample type code; 0 for a code outside the
// table (every waveform then starts at the beginning of the sample memory).
constexpr size_t sampleElementSize(int32_t sampleType) noexcept {
    switch (sampleType) {
        case kSampleInt8: return 1;
        case kSampleInt16: return 2;
        case kSampleInt32: return 4;
        case kSampleReal64: return 8;
        case kSample2ByteElement: return 2;
        case kSampleComplexInt16: return 4;
        case kSample8ByteElement: return 8;
        case kSampleComplexReal64: return 16;
        default: return 0;
    }
}

// The 64-byte record a fetch writes per waveform; samples in volts are
// sample * gain + offset.
using WaveformInfoRecord = vu3710API_WaveformInfo;

using SamplePointers = vuhtl::Vector<void*>;

class iFetchDestination {
  public:
    virtual ~iFetchDestination() = default;

    // Sizes the destination for numWaveforms waveforms of numSamples * multiplier
    // samples: pointers gets one sample address per waveform, info the address
    // of numWaveforms contiguous records. 0, a warning or an error; after an
    // error the destination still accepts finish and destruction.
    virtual ViStatus prepare(int32_t numChannels, uint64_t numSamples, int32_t numWaveforms,
                             int32_t multiplier, SamplePointers& pointers,
                             WaveformInfoRecord** info) = 0;
    // Turns what was fetched into its final form; status is the fetch's result.
    virtual void finish(ViStatus status) = 0;
    // True for a destination that takes only the count of the first
    // waveform's samples (its information record's sampleCount): the fetch
    // then asks the device for the size of its window instead of reading.
    virtual bool takesSizesOnly() const { return false; }
    // True for a destination whose fetch leaves every read pointer as it is
    // (a measurement's samples, which come from a window that no read
    // pointer places).
    virtual bool keepsReadPointers() const { return false; }
};

}  // namespace vuscopecommon
