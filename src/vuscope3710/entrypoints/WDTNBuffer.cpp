/*
 * Holds what the single-waveform and array destinations share. prepare sizes the vectors, works
 * out the samples per waveform and calls the derived bindWaveforms; after the fetch the derived
 * finish calls timeWaveform. Entry i of records_, headers_ and elements_ belongs to the same
 * waveform throughout.
 */
#include "entrypoints/WDTNBuffer.h"

#include "entrypoints/WSNDBuffer.h"
#include "vuDavuv3710.h"
#include "vuDavuvCommon/DriverStatusCodes.h"

namespace vuscopecommon {

namespace {

template <typename T>
bool resizeVector(vuhtl::Vector<T>& vector, size_t count) noexcept {
    vuerr::Status status;
    vector.resize(count, status);
    const bool grown = !status.isError();
    status.release();
    return grown;
}

}  // namespace

StartTimestamp readStartTimestamp(ViSession session) noexcept {
    ViUInt32 w[4] = {0, 0, 0, 0};
    StartTimestamp start;
    vuDavuv3710_GetStartTimestampInformation(session, &w[0], &w[1], &w[2], &w[3], &start.startX);
    // Starts with the most significant word, so each shift makes room for the next lower one:
    // words 1, 2, 0, 0 give 2 * 2^32 + 1 = 8589934593.
    for (int i = 3; i >= 0; --i) start.time = start.time << 32 | w[i];
    return start;
}

template <int N>
ViStatus tWDTNBuffer<N>::prepare(int32_t, uint64_t numSamples, int32_t numWaveforms,
                                 int32_t multiplier, SamplePointers& pointers,
                                 WaveformInfoRecord** info) {
    numSamples_ = numSamples;
    multiplier_ = multiplier;
    if (N == 1 && numWaveforms > 1) return recordError(session_, kTooManyWaveforms);
    const size_t count = numWaveforms > 0 ? static_cast<size_t>(numWaveforms) : 0;
    // No sample block is passed, so pointers only gets its length here; bindWaveforms puts in the
    // addresses.
    if (!pointRows(session_, pointers, count, nullptr, 0)) return kOutOfMemory;
    if (!resizeVector(elements_, count) || !resizeVector(headers_, count) ||
        !resizeRecords(records_, count)) {
        return recordError(session_, kOutOfMemory);
    }
    uint64_t samples = 0;
    // A waveform object counts its samples in 32 bits.
    if (!samplesPerWaveform(numSamples, multiplier, samples) || samples > INT32_MAX) {
        return recordError(session_, kOutOfMemory);
    }
    const ViStatus bound = bindWaveforms(static_cast<int32_t>(samples), count, pointers);
    if (bound < 0) return bound;
    // Set only after a complete bind, since finish relies on it to know that the headers are
    // filled. A warning counts as bound and is passed on.
    bound_ = true;
    *info = records_.data();
    return bound;
}

template <int N>
bool tWDTNBuffer<N>::bindStep(ViStatus s, ViStatus& warning) const noexcept {
    if (s < 0) {
        recordError(session_, s);
        return false;
    }
    if (s > 0 && warning == VI_SUCCESS) warning = recordError(session_, s);
    return true;
}

template <int N>
void tWDTNBuffer<N>::timeWaveform(const WaveformInfoRecord& record, WsWaveformHeader& header,
                                  WsObject* w, const StartTimestamp& start) const noexcept {
    // For example, 1000 samples requested, 800 recorded and a multiplier of 2 resize the object to
    // 1600. The product is formed in 64 bits and clamped to what resize accepts.
    if (numSamples_ != 0 &&
        static_cast<int64_t>(record.sampleCount) != static_cast<int64_t>(numSamples_)) {
        const int64_t samples = static_cast<int64_t>(record.sampleCount) * multiplier_;
        w->table->resize(w, samples > INT32_MAX   ? INT32_MAX
                            : samples < INT32_MIN ? INT32_MIN
                                                  : static_cast<int32_t>(samples));
    }
    Fixed128 t0{header.t0Fraction, header.t0Seconds};
    if (timestampMode_ == 0) {
        secondsToFixed128(record.relativeStartTime, t0);
    } else if (timestampMode_ == 1) {
        Fixed128 absolute{};
        // Only the offset from the start is converted from double; the sum is done on 128-bit
        // integers, which keeps the fine digits of the start time. With startX 5.0 and an absolute
        // time of 7.5, 2.5 seconds are added.
        secondsToFixed128(record.absoluteStartTime - start.startX, absolute);
        t0 = Fixed128::fromBits(start.time + absolute.bits());
    }
    header.t0Fraction = t0.fraction;
    header.t0Seconds = t0.seconds;
    header.dt = record.sampleInterval;
}

// The header declares both instantiations extern, so their code has to be generated here.
template class tWDTNBuffer<1>;
template class tWDTNBuffer<2>;

}  // namespace vuscopecommon
