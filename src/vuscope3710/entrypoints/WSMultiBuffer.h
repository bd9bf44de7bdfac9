// Fetch destination for many waveforms into a two-dimensional array handle
// (waveform, sample) or a three-dimensional one (record, channel, sample),
// with an array handle of information clusters of one or two dimensions.
#pragma once

#include "entrypoints/WSNDBuffer.h"

namespace vuscopecommon {

template <int N, typename T>
class tWSMultiBuffer final : public tWSNDBuffer<N, T> {
    static_assert(N == 2 || N == 3);

  public:
    tWSMultiBuffer(const HostRuntime& runtime, ViSession session, int32_t sampleType, WsHandle data,
                   WsHandle infos) noexcept
        : tWSNDBuffer<N, T>(runtime, session, sampleType, data, infos) {}

    // 0xBFFF003C empties both arrays. Otherwise the information array gets
    // every record, and both arrays are cut after the last valid waveform:
    // rows as long as the longest waveform, moved together. An information
    // array that cannot be sized, or (N = 3) a record of no channel, empties both.
    void finish(ViStatus status) override;

  private:
    WsHandle infos() const noexcept { return static_cast<WsHandle>(this->infoTarget_); }
    void clearBoth() const noexcept;
    // Moves rows 1 .. rows - 1 from the requested stride to rowLength.
    void compactRows(int64_t rows, uint64_t rowLength) const noexcept;
};

extern template class tWSMultiBuffer<2, signed char>;
extern template class tWSMultiBuffer<2, double>;
extern template class tWSMultiBuffer<3, signed char>;
extern template class tWSMultiBuffer<3, double>;

// Records per channel group of a three-dimensional fetch: valid / perRecord
// in single precision, rounded half up; never more than count holds.
int32_t recordGroups(int64_t valid, int64_t perRecord, size_t count) noexcept;

}  // namespace vuscopecommon
