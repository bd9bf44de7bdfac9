/*
 * Prepares the array block that a fetch writes its samples into. The prepare method works out the
 * elements needed, grows the block behind the handle, zeroes its dimension sizes and points one
 * row per waveform into it, then sizes the information records. The elements per waveform are kept
 * as the capacity, and rowCount later limits delivered counts to it.
 */
#include "entrypoints/WSNDBuffer.h"

#include <algorithm>

#include "entrypoints/WaveformPointers.h"
#include "vuDavuvCommon/DriverStatusCodes.h"

namespace vuscopecommon {

// The sizes are 4 bytes each and the offset rounds up to the element's alignment: three sizes take
// 12 bytes, which stays 12 for signed char but becomes 16 for double.
static_assert(tWSNDBuffer<1, signed char>::kDataOffset == 4 &&
              tWSNDBuffer<1, double>::kDataOffset == 8);
static_assert(tWSNDBuffer<2, signed char>::kDataOffset == 8 &&
              tWSNDBuffer<2, double>::kDataOffset == 8);
static_assert(tWSNDBuffer<3, signed char>::kDataOffset == 12 &&
              tWSNDBuffer<3, double>::kDataOffset == 16);

bool pointRows(ViSession session, SamplePointers& pointers, size_t count, uint8_t* start,
               uint64_t stride) noexcept {
    if (pointWaveforms(pointers, count, reinterpret_cast<uintptr_t>(start), stride)) return true;
    recordError(session, kOutOfMemory);
    return false;
}

int32_t limitedCount(int64_t count, int32_t multiplier, uint64_t capacity) noexcept {
    const int64_t elements = count * static_cast<int64_t>(multiplier);  // both 32-bit: no overflow
    // Leaves before the unsigned cast below, where a negative product would turn huge and come out
    // as the full capacity.
    if (elements <= 0) return 0;
    return static_cast<int32_t>(std::min<uint64_t>(
        {static_cast<uint64_t>(elements), capacity, static_cast<uint64_t>(INT32_MAX)}));
}

template <int N, typename T>
ViStatus tWSNDBuffer<N, T>::prepare(int32_t numChannels, uint64_t numSamples, int32_t numWaveforms,
                                    int32_t multiplier, SamplePointers& pointers,
                                    WaveformInfoRecord** info) {
    numSamples_ = numSamples;
    multiplier_ = multiplier;
    numChannels_ = numChannels;
    if (N == 1 && numWaveforms > 1) return recordError(session_, kTooManyWaveforms);
    const size_t count = numWaveforms > 0 ? static_cast<size_t>(numWaveforms) : 0;
    const uint64_t elementSize = sampleElementSize(sampleType_);
    uint64_t perWaveform = 0;
    uint64_t need = 0;
    uint64_t stride = 0;
    // The need counts elements over all waveforms, the stride bytes per waveform: 1000 samples,
    // multiplier 2, 3 waveforms and 8-byte elements give 6000 and 16000.
    if (!samplesPerWaveform(numSamples, multiplier, perWaveform) ||
        __builtin_mul_overflow(perWaveform, count, &need) ||
        __builtin_mul_overflow(perWaveform, elementSize, &stride)) {
        return kOutOfMemory;
    }
    const ViStatus grown =
        growArrayBlock(runtime_, data_, elementCountOf(data_, N), need, elementSize, kDataOffset);
    if (grown < 0) return grown;
    clearDimensions(data_, N);
    // The handle is dereferenced only after growth, so the rows start in the block as it now
    // stands.
    if (!pointRows(session_, pointers, count, *data_ + kDataOffset, stride)) return kOutOfMemory;
    if (!resizeRecords(records_, count)) return recordError(session_, kOutOfMemory);
    *info = records_.data();
    // Set last, so a failed step never installs the new limit.
    capacity_ = perWaveform;
    return VI_SUCCESS;
}

template <int N, typename T>
int32_t tWSNDBuffer<N, T>::rowCount(int64_t count) const noexcept {
    return limitedCount(count, multiplier_, capacity_);
}

template <int N, typename T>
void tWSNDBuffer<N, T>::clearDimensions(WsHandle handle, int dimensions) const noexcept {
    for (int i = 0; i < dimensions; ++i) dimensionsOf(handle)[i] = 0;
}

template class tWSNDBuffer<1, signed char>;
template class tWSNDBuffer<1, double>;
template class tWSNDBuffer<2, signed char>;
template class tWSNDBuffer<2, double>;
template class tWSNDBuffer<3, signed char>;
template class tWSNDBuffer<3, double>;

}  // namespace vuscopecommon
