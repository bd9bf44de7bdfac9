// A measurement request as the driver object decides it before anything is
// measured: its waveforms (the records from the start record, each with the
// list's channels in list order), the window each channel's samples come
// from and the other channel a two-channel result reads, each waveform's
// size where it is asked or staged, and whether its results are staged. The
// driver object decides it, measures it and ends it (MeasurementRequest.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "entrypoints/FetchDestination.h"
#include "support/vuhtl/Vector.h"

namespace vuscopecommon {

// The sample type of a measurement's fetch: doubles, in volts.
inline constexpr ViInt32 kMeasurementSampleType = 8;

// Where the samples a channel's first measurement library measures came
// from. A new entry equals no real fetch position.
struct tMeasFetchSignature {
    int32_t channelIndex = -1;
    int32_t recordNumber = -1;
    int32_t fetchRelativeTo = -1;
    int32_t fetchOffset = -1;
    int32_t sampleCount = -1;
    // The samples the fetch delivered (not part of the position).
    uint32_t delivered = 0;

    bool equals(const tMeasFetchSignature& other) const noexcept {
        return channelIndex == other.channelIndex && recordNumber == other.recordNumber &&
               fetchRelativeTo == other.fetchRelativeTo && fetchOffset == other.fetchOffset &&
               sampleCount == other.sampleCount;
    }
    bool differs(const tMeasFetchSignature& other) const noexcept { return !equals(other); }
};

// What one channel is to the request.
struct tRequestChannel {
    bool listed = false;
    // Its results read the other channel's record (a two-channel
    // measurement or step), channel other.
    bool readsOther = false;
    ViInt32 other = -1;
    // Read by a listed channel's two-channel result.
    bool read = false;
    // Samples its window delivers of each record, once asked.
    bool windowKnown = false;
    uint32_t delivered = 0;
    // The request fetched for the channel: its own samples hold fetched's
    // record (none after a fetch that failed), which its libraries measure.
    bool fetchedOwn = false;
    tMeasFetchSignature fetched;
};

struct tMeasurementRequest {
    // A scalar or statistical request stages its values itself; an array
    // request writes into the caller's array unless staged; a size question
    // measures nothing.
    enum class Kind { Scalar, Statistics, Array, Sizes };
    Kind kind = Kind::Array;
    ViInt32 function = 0;
    ViReal64 timeout = 0.0;
    ViInt64 start = 0;
    ViInt64 records = 0;
    // The waveforms the device counts (actualNumWfms).
    ViInt32 waveforms = 0;
    vuhtl::Vector<uint32_t> indices;
    // VUSCOPE_ATTR_FETCH_NUM_RECORDS as the caller left it.
    ViInt64 savedRecords = 1;
    // The window: FETCH_MEAS_NUM_SAMPLES samples (at most the record, 0 for
    // none) from the offset after the point relative-to names, at the rate.
    ViInt32 relativeTo = 0;
    ViInt64 offset = 0;
    ViInt64 samples = 0;
    ViReal64 rate = 0.0;
    // The acquisition the records belong to (the driver's count): the one
    // the driver holds, or the next when the session may hold another
    // (the request's commit then moves the driver to it).
    uint64_t acquisition = 0;
    // The libraries are in the request (begun while deciding, before its
    // first fetch): the records it fetches become current only when it
    // succeeds. Measuring ends it, or else the end does, as a failure.
    bool librariesInRequest = false;
    std::vector<tRequestChannel> channels;  // by channel index
    // Whether the results may fail after the first is computed (a refusal
    // on the samples' values, a record overwritten while read): they are
    // then staged, and a failure lets go what the request entered.
    bool staged = false;
    // Each waveform's size, where the request is a size question or staged.
    std::vector<uint32_t> sizes;
    // A library's refusal: its status and the steps it names.
    int32_t libraryStatus = 0;
    uint32_t failedStep = 0;
    uint32_t partnerFailedStep = 0;
    bool partnerSettings = false;
    // The fetch position as the request last wrote it (as the caller left it
    // before), which its end writes back.
    ViInt64 positionRecord = 0;
    ViInt64 positionRecords = 1;
    // The last record, fetched first to know it arrived while the
    // acquisition was still running: its samples are the request's own for
    // the channel when the request comes to it (held), or none (a size
    // question's).
    struct Arrived {
        bool held = false;
        ViInt32 channel = -1;
        ViInt64 record = -1;
        WaveformInfoRecord info{};
    };
    Arrived arrived;

    // The waveforms the request measures: records times the list's channels.
    ViInt64 waveformCount() const { return records * static_cast<ViInt64>(indices.size()); }
};

// What measures a waveform of a request once its samples are prepared: the
// measurement library's status of waveform j (channel c).
class tWaveformMeasure {
  public:
    virtual int32_t measure(ViInt32 c, ViInt32 j) = 0;

  protected:
    ~tWaveformMeasure() = default;
};

}  // namespace vuscopecommon
