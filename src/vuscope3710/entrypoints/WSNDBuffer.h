// Fetch destination over an N-dimensional array handle of the graphical
// environment: prepare grows the block for the fetch and hands out one row of
// it per waveform; the records are collected here for finish, which the
// one-waveform and multi-waveform forms implement.
#pragma once

#include "entrypoints/HostArrays.h"

namespace vuscopecommon {

template <int N, typename T>
class tWSNDBuffer : public iFetchDestination {
    static_assert(N >= 1 && N <= 3);

  public:
    // Offset of the elements in the data array: after the N dimension sizes,
    // aligned for T.
    static constexpr size_t kDataOffset =
        (N * sizeof(int32_t) + alignof(T) - 1) / alignof(T) * alignof(T);

    // infoTarget: the information cluster (N = 1) or the handle of the array
    // of information clusters (N = 2, 3). Nothing is touched until prepare.
    tWSNDBuffer(const HostRuntime& runtime, ViSession session, int32_t sampleType, WsHandle data,
                void* infoTarget) noexcept
        : runtime_(runtime),
          session_(session),
          sampleType_(sampleType),
          data_(data),
          infoTarget_(infoTarget) {}

    // N = 1 refuses more than one waveform (0xBFFA402B, recorded) before the
    // handle is touched. The block grows only when its dimension sizes and its
    // block size are both short (0xBFFF003C, not recorded, when it cannot);
    // the dimension sizes become 0. A vector that cannot grow: 0xBFFF003C, recorded.
    ViStatus prepare(int32_t numChannels, uint64_t numSamples, int32_t numWaveforms,
                     int32_t multiplier, SamplePointers& pointers,
                     WaveformInfoRecord** info) override;

    const WaveformRecords& records() const noexcept { return records_; }
    WsHandle data() const noexcept { return data_; }

  protected:
    // Elements per waveform the block holds: numSamples * multiplier after a
    // successful prepare, else 0. Counts written to the environment never exceed it.
    uint64_t capacity() const noexcept { return capacity_; }
    // count * multiplier limited to 0 .. capacity().
    int32_t rowCount(int64_t count) const noexcept;
    void clearDimensions(WsHandle handle, int dimensions) const noexcept;

    const HostRuntime& runtime_;
    ViSession session_;
    uint64_t numSamples_ = 0;
    int32_t numChannels_ = 0;
    int32_t sampleType_;
    int32_t multiplier_ = 1;
    WsHandle data_;
    WaveformRecords records_;
    void* infoTarget_;

  private:
    uint64_t capacity_ = 0;
};

extern template class tWSNDBuffer<1, signed char>;
extern template class tWSNDBuffer<1, double>;
extern template class tWSNDBuffer<2, signed char>;
extern template class tWSNDBuffer<2, double>;
extern template class tWSNDBuffer<3, signed char>;
extern template class tWSNDBuffer<3, double>;

// numSamples * multiplier in 64 bits; false on overflow (a negative
// multiplier counts as a huge one).
inline bool samplesPerWaveform(uint64_t numSamples, int32_t multiplier,
                               uint64_t& perWaveform) noexcept {
    return !__builtin_mul_overflow(
        numSamples, static_cast<uint64_t>(static_cast<int64_t>(multiplier)), &perWaveform);
}

// Sets pointers[i] = start + i * stride for count waveforms; false (with the
// session's error information) when the vector cannot grow.
bool pointRows(ViSession session, SamplePointers& pointers, size_t count, uint8_t* start,
               uint64_t stride) noexcept;

// count * multiplier limited to 0 .. capacity.
int32_t limitedCount(int64_t count, int32_t multiplier, uint64_t capacity) noexcept;

}  // namespace vuscopecommon
