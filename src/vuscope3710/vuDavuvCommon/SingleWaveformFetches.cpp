// The oscilloscope class's single-waveform fetch and read operations and their
// offset, binary and multi-record variants: one waveform's samples, actual
// point count, relative initial X and X increment (and, binary, gain and
// offset) through the generic multi fetch or read. A channel whose fetch
// attributes select more than one waveform is refused with 0xBFFA402B before
// anything is fetched: the single outputs hold one waveform only. A failed
// call sets the count and the waveform's outputs to 0 and leaves the samples.
#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/APIAttribute.h"
#include "vuDavuvCommon/FetchSteps.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"

namespace vuscopecommon {

namespace {

// A maximum time in milliseconds as the fetch's timeout in seconds: -1 keeps
// its meaning (wait without limit), other negative times do not wait.
ViReal64 timeoutOfMilliseconds(ViInt32 milliseconds) noexcept {
    if (milliseconds == -1) return -1.0;
    if (milliseconds < 0) return 0.0;
    return milliseconds / 1000.0;
}

// Where the offset and multi-record forms point the fetch first.
struct FetchPosition {
    ViInt32 offset;
    bool oneRecord;        // also the record number and one record
    ViInt32 recordNumber;  // when oneRecord
};

// Writes the fetch offset, then (oneRecord) the record number and a number of
// records of 1; the first failing write ends it.
ViStatus writeFetchPosition(ViSession vi, const FetchPosition& position) {
    StatusSequence sequence;
    if (sequence.add(
            Ivi_SetAttributeViInt32(vi, VI_NULL, VUSCOPE_ATTR_FETCH_OFFSET, 0, position.offset)) &&
        position.oneRecord &&
        sequence.add(Ivi_SetAttributeViInt32(vi, VI_NULL, VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 0,
                                             position.recordNumber)))
        sequence.add(Ivi_SetAttributeViInt32(vi, VI_NULL, VUSCOPE_ATTR_FETCH_NUM_RECORDS, 0, 1));
    return sequence.result;
}

// One waveform's request: its samples and the single outputs; gain and
// scaleOffset are given by the binary forms only.
struct OneWaveform {
    ViConstString channel;
    ViInt32 numSamples;
    ViInt32 sampleType;
    void* samples;
    ViInt32* actualPoints;
    ViReal64* initialX;
    ViReal64* xIncrement;
    bool binary = false;
    ViReal64* gain = nullptr;
    ViReal64* scaleOffset = nullptr;
};

// A failed fetch delivers no waveform: its count and the outputs that
// describe the waveform read 0; the samples stay as they were.
ViStatus clearedOnFailure(const OneWaveform& request, ViStatus status) noexcept {
    if (status >= 0) return status;
    for (ViReal64* output : {request.initialX, request.xIncrement, request.gain,
                             request.scaleOffset}) {
        if (output != nullptr) *output = 0.0;
    }
    if (request.actualPoints != nullptr) *request.actualPoints = 0;
    return status;
}

// Fetches (read: enables, starts and then fetches with timeout) one waveform.
ViStatus fetchOneWaveform(cvuDavuvBasicImpl& driver, ViSession vi, const OneWaveform& request,
                          bool read, ViReal64 timeout) {
    StatusSequence sequence;
    ViInt32 waveforms = 0;
    if (!sequence.add(driver.actualNumWfms(vi, request.channel, &waveforms)))
        return sequence.result;
    if (waveforms > 1) return refuseFetch(vi, kTooManyWaveforms);

    ViReal64 absoluteInitialX = 0.0;
    ViReal64 unusedGain = 0.0;
    ViReal64 unusedOffset = 0.0;
    ViReal64* gain = request.binary ? request.gain : &unusedGain;
    ViReal64* offset = request.binary ? request.scaleOffset : &unusedOffset;
    if (read)
        sequence.add(driver.wsGenericMultiRead(vi, request.channel, timeout, request.numSamples,
                                               request.sampleType, request.actualPoints,
                                               &absoluteInitialX, request.initialX,
                                               request.xIncrement, gain, offset, request.samples));
    else
        sequence.add(driver.wsGenericMultiFetch(
            vi, request.channel, timeout, request.numSamples, request.sampleType,
            request.actualPoints, &absoluteInitialX, request.initialX, request.xIncrement, gain,
            offset, request.samples, nullptr));
    return sequence.result;
}

ViStatus fetchOne(cvuDavuvBasicImpl& driver, ViSession vi, const OneWaveform& request,
                  bool read = false, ViReal64 timeout = 0.0) {
    return clearedOnFailure(request, fetchOneWaveform(driver, vi, request, read, timeout));
}

ViStatus fetchOneAt(cvuDavuvBasicImpl& driver, ViSession vi, const FetchPosition& position,
                    const OneWaveform& request) {
    StatusSequence sequence;
    if (sequence.add(writeFetchPosition(vi, position))) sequence.add(fetchOne(driver, vi, request));
    return clearedOnFailure(request, sequence.result);
}

}  // namespace

ViStatus cvuDavuvBasicImpl::fetchWaveform(ViSession vi, ViConstString channel, ViInt32 waveformSize,
                                          ViReal64* waveform, ViInt32* actualPoints,
                                          ViReal64* initialX, ViReal64* xIncrement) {
    return fetchOne(
        *this, vi,
        {channel, waveformSize, kSampleReal64, waveform, actualPoints, initialX, xIncrement});
}

ViStatus cvuDavuvBasicImpl::readWaveform(ViSession vi, ViConstString channel, ViInt32 waveformSize,
                                         ViInt32 maxTimeMilliseconds, ViReal64* waveform,
                                         ViInt32* actualPoints, ViReal64* initialX,
                                         ViReal64* xIncrement) {
    return fetchOne(
        *this, vi,
        {channel, waveformSize, kSampleReal64, waveform, actualPoints, initialX, xIncrement}, true,
        timeoutOfMilliseconds(maxTimeMilliseconds));
}

ViStatus cvuDavuvBasicImpl::fetchWaveformFromOffset(ViSession vi, ViConstString channel,
                                                    ViInt32 offset, ViInt32 waveformSize,
                                                    ViReal64* waveform, ViInt32* actualPoints,
                                                    ViReal64* initialX, ViReal64* xIncrement) {
    return fetchOneAt(
        *this, vi, {offset, false, 0},
        {channel, waveformSize, kSampleReal64, waveform, actualPoints, initialX, xIncrement});
}

ViStatus cvuDavuvBasicImpl::fetchMultiWaveform(ViSession vi, ViConstString channel,
                                               ViInt32 recordNumber, ViInt32 offset,
                                               ViInt32 waveformSize, ViReal64* waveform,
                                               ViInt32* actualPoints, ViReal64* initialX,
                                               ViReal64* xIncrement) {
    return fetchOneAt(
        *this, vi, {offset, true, recordNumber},
        {channel, waveformSize, kSampleReal64, waveform, actualPoints, initialX, xIncrement});
}

// The binary forms: the offset forms and the multi-record forms of 8-, 16- and
// 32-bit samples.
#define VU_BINARY_WAVEFORM_FETCHES(bits, SampleType, sampleCode)                               \
    ViStatus cvuDavuvBasicImpl::fetchBinary##bits##Waveform(                                   \
        ViSession vi, ViConstString channel, ViInt32 offset, ViInt32 numSamples,               \
        SampleType* waveform, ViInt32* actualPoints, ViReal64* initialX, ViReal64* xIncrement, \
        ViReal64* gain, ViReal64* scaleOffset) {                                               \
        return fetchOneAt(*this, vi, {offset, false, 0},                                       \
                          {channel, numSamples, sampleCode, waveform, actualPoints, initialX,  \
                           xIncrement, true, gain, scaleOffset});                              \
    }                                                                                          \
    ViStatus cvuDavuvBasicImpl::fetchMultiBinary##bits##Waveform(                              \
        ViSession vi, ViConstString channel, ViInt32 recordNumber, ViInt32 offset,             \
        ViInt32 numSamples, SampleType* waveform, ViInt32* actualPoints, ViReal64* initialX,   \
        ViReal64* xIncrement, ViReal64* gain, ViReal64* scaleOffset) {                         \
        return fetchOneAt(*this, vi, {offset, true, recordNumber},                             \
                          {channel, numSamples, sampleCode, waveform, actualPoints, initialX,  \
                           xIncrement, true, gain, scaleOffset});                              \
    }
VU_BINARY_WAVEFORM_FETCHES(8, ViInt8, kSampleInt8)
VU_BINARY_WAVEFORM_FETCHES(16, ViInt16, kSampleInt16)
VU_BINARY_WAVEFORM_FETCHES(32, ViInt32, kSampleInt32)
#undef VU_BINARY_WAVEFORM_FETCHES

}  // namespace vuscopecommon
