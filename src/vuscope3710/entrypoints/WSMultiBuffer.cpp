/*
 * Ends a fetch of many waveforms into one sample block. finish sizes the information array, lets
 * scanRecords fill it and find the last valid and the longest waveform, sets the dimensions of
 * both arrays and has compactRows close the gaps between rows. Until then the rows lie at the
 * requested stride.
 */
#include "entrypoints/WSMultiBuffer.h"

#include <cstring>

#include "vuDavuvCommon/DriverStatusCodes.h"

namespace vuscopecommon {

namespace {

constexpr ViAttr kActualNumComponents = 1100122;

}  // namespace

// With 5 valid waveforms and 2 per record, 2.5 rounds up to 3; a count of 6 allows that, while a
// count of 5 holds only 2 whole records and limits the result to 2. perRecord must not be 0, which
// finish checks beforehand.
int32_t recordGroups(int64_t valid, int64_t perRecord, size_t count) noexcept {
    const double quotient =
        static_cast<double>(static_cast<float>(valid) / static_cast<float>(perRecord));
    auto groups = static_cast<int64_t>(quotient + 0.5);
    // Rounding up must not describe rows the block was not sized for.
    const auto whole = static_cast<int64_t>(count) / perRecord;
    if (groups > whole) groups = whole;
    return static_cast<int32_t>(groups < 0 ? 0 : groups);
}

template <int N, typename T>
void tWSMultiBuffer<N, T>::clearBoth() const noexcept {
    this->clearDimensions(this->data_, N);
    this->clearDimensions(infos(), N - 1);
}

template <int N, typename T>
void tWSMultiBuffer<N, T>::compactRows(int64_t rows, uint64_t rowLength) const noexcept {
    const uint64_t requested = this->capacity();
    if (rowLength == requested || rows <= 1) return;
    const size_t elementSize = sampleElementSize(this->sampleType_);
    uint8_t* elements = *this->data_ + tWSNDBuffer<N, T>::kDataOffset;
    const size_t rowBytes = rowLength * elementSize;
    // Rows move in ascending order, so a row is read before a later move can overwrite it. With
    // stride 10 and length 8, row 1 goes from element 10 to 8 and row 2 from 20 to 16. Source and
    // target may overlap, hence memmove.
    for (int64_t r = 1; r < rows; ++r) {
        const auto row = static_cast<uint64_t>(r);
        std::memmove(elements + row * rowLength * elementSize,
                     elements + row * requested * elementSize, rowBytes);
    }
}

template <int N, typename T>
void tWSMultiBuffer<N, T>::finish(ViStatus status) {
    // Other errors go on, so the waveforms that did arrive are still delivered.
    if (status == kOutOfMemory) {
        clearBoth();
        return;
    }
    const size_t count = this->records_.size();
    HostWaveformInfo* clusters = nullptr;
    const ViStatus sized = N == 2 ? ensureInfoArray1D(this->runtime_, infos(), count, &clusters)
                                  : ensureInfoArray2D(this->runtime_, infos(), count, &clusters);
    if (sized < 0) {
        clearBoth();
        return;
    }
    const ValidWaveforms found = scanRecords(this->records_, this->numSamples_, clusters);
    const int64_t valid = found.lastValid + 1;
    const int32_t rowLength = this->rowCount(found.maxSamples);
    int32_t* dimensions = dimensionsOf(this->data_);
    if constexpr (N == 2) {
        dimensions[0] = static_cast<int32_t>(valid);
        dimensions[1] = rowLength;
        dimensionsOf(infos())[0] = static_cast<int32_t>(valid);
    } else {
        // The result of the read is ignored; if it leaves the preset 0 in place, the range check
        // below empties both arrays.
        ViInt32 components = 0;
        Ivi_GetAttributeViInt32(this->session_, VI_NULL, kActualNumComponents, 0, &components);
        const int64_t perRecord = static_cast<int64_t>(components) * this->numChannels_;
        if (perRecord <= 0 || perRecord > INT32_MAX) {
            clearBoth();
            return;
        }
        // For example, 2 components on 3 channels make 6 waveforms per record, so 12 valid ones
        // give dimensions 2, 6 and the row length.
        const int32_t groups = recordGroups(valid, perRecord, count);
        dimensions[0] = groups;
        dimensions[1] = static_cast<int32_t>(perRecord);
        dimensions[2] = rowLength;
        dimensionsOf(infos())[0] = groups;
        dimensionsOf(infos())[1] = static_cast<int32_t>(perRecord);
    }
    compactRows(valid, static_cast<uint64_t>(rowLength));
}

template class tWSMultiBuffer<2, signed char>;
template class tWSMultiBuffer<2, double>;
template class tWSMultiBuffer<3, signed char>;
template class tWSMultiBuffer<3, double>;

}  // namespace vuscopecommon
