// Fetch destinations over the graphical environment's waveform objects: the
// objects are sized and described before the fetch (their sample storage
// receives the samples), and after it trimmed and given t0 and dt.
#pragma once

#include "entrypoints/Fixed128.h"
#include "entrypoints/HostArrays.h"

namespace vuscopecommon {

// The acquisition's start time (w0 .. w3, least significant first) and the
// absolute initial X it corresponds to.
struct StartTimestamp {
    unsigned __int128 time = 0;
    double startX = 0.0;
};
// Reads it through vuDavuv3710_GetStartTimestampInformation (outputs preset to
// 0, result ignored).
StartTimestamp readStartTimestamp(ViSession session) noexcept;

template <int N>
class tWDTNBuffer : public iFetchDestination {
    static_assert(N == 1 || N == 2);

  public:
    // Only sample types 8 and 1003 are accepted (checked by bindWaveforms).
    tWDTNBuffer(ViSession session, int32_t sampleType, int32_t timestampMode, WsObject* host,
                void* infoTarget) noexcept
        : session_(session),
          sampleType_(sampleType),
          timestampMode_(timestampMode),
          host_(host),
          infoTarget_(infoTarget) {}

    // N = 1 refuses more than one waveform (0xBFFA402B, recorded); vectors
    // that cannot grow give 0xBFFF003C (recorded); then bindWaveforms.
    ViStatus prepare(int32_t numChannels, uint64_t numSamples, int32_t numWaveforms,
                     int32_t multiplier, SamplePointers& pointers,
                     WaveformInfoRecord** info) override;
    // Binds count host waveforms of samples samples each to the elements and
    // headers and stores their sample storage in pointers (already count long).
    virtual ViStatus bindWaveforms(int32_t samples, size_t count, SamplePointers& pointers) = 0;

    bool bound() const noexcept { return bound_; }
    const WaveformRecords& records() const noexcept { return records_; }

  protected:
    // Trims w to the record's samples (when numSamples is not 0 and they
    // differ) and computes the header's t0 (timestamp mode 0 relative, 1
    // absolute against start, else unchanged) and dt.
    void timeWaveform(const WaveformInfoRecord& record, WsWaveformHeader& header, WsObject* w,
                      const StartTimestamp& start) const noexcept;
    // A host status after a bind step: an error is recorded and ends the bind
    // (false); the first warning is recorded and kept in warning.
    bool bindStep(ViStatus s, ViStatus& warning) const noexcept;

    ViSession session_;
    uint64_t numSamples_ = 0;
    int32_t sampleType_;
    int32_t multiplier_ = 1;
    WaveformRecords records_;
    int32_t timestampMode_;
    vuhtl::Vector<WsWaveformHeader> headers_;
    vuhtl::Vector<WsObject*> elements_;
    bool bound_ = false;
    WsObject* host_;
    void* infoTarget_;
};

extern template class tWDTNBuffer<1>;
extern template class tWDTNBuffer<2>;

// The sample types a waveform object holds: 8 (type code 6) and 1003 (19).
inline bool isWaveformSampleType(int32_t sampleType) noexcept {
    return sampleType == kSampleReal64 || sampleType == kSampleComplexReal64;
}

}  // namespace vuscopecommon
