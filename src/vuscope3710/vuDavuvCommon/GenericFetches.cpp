// The driver object's generic fetch and read operations, which return each
// field of the waveform information records through an output of its own:
// parallel arrays (one element per waveform) in the multi forms, single values
// in the others, which refuse a list that selects several waveforms.

#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/APIAttribute.h"
#include "vuDavuvCommon/FetchSteps.h"
#include "vuDavuvCommon/RepCapParser.h"
#include "vuDavuvCommon/ZeroedFieldOutputs.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"

namespace vuscopecommon {

namespace {

// Each fetch checks its outputs, has fetchIntoDestination fill waveform records, and then spreads
// the six fields of each record over the caller's outputs. The multi fetch keeps its records in
// the member fetchRecords_, while the single fetch uses one record on the stack. The two reads
// enable the channels and start an acquisition, then hand over to the matching fetch. A
// StatusSequence gathers the statuses and stops the chain at the first step it does not accept.
constexpr int kNullSamplesMessage = 3065;
constexpr int kBlankListMessage = 3066;
constexpr ViInt32 kAcquisitionTypeDDC = VUSCOPE_VAL_ACQUISITION_TYPE_DDC;

// The six field outputs of a generic fetch.
struct FieldOutputs {
    // The caller owns all six. In the multi fetch each must have room for one element per
    // waveform, in the single fetch for one value.
    ViInt32* actualSamples;
    ViReal64* absoluteInitialX;
    ViReal64* relativeInitialX;
    ViReal64* xIncrement;
    ViReal64* gain;
    ViReal64* offset;

    // The message of the first null output in the order of the parameters;
    // 0 when every output is given.
    int firstNullMessage() const noexcept {
        // The first null decides the message: with gain and offset both null the caller gets 3063,
        // the one for gain.
        if (actualSamples == nullptr) return 3059;
        if (absoluteInitialX == nullptr) return 3060;
        if (relativeInitialX == nullptr) return 3061;
        if (xIncrement == nullptr) return 3062;
        if (gain == nullptr) return 3063;
        if (offset == nullptr) return 3064;
        return 0;
    }
    // Writes without checking for null, so firstNullMessage must have returned 0 before. The
    // single fetch passes k as 0.
    void copy(size_t k, const WaveformInfoRecord& record) const noexcept {
        actualSamples[k] = record.sampleCount;
        absoluteInitialX[k] = record.absoluteStartTime;
        relativeInitialX[k] = record.relativeStartTime;
        xIncrement[k] = record.sampleInterval;
        gain[k] = record.gain;
        offset[k] = record.offset;
    }
};

}  // namespace

ViStatus cvuDavuvBasicImpl::wsGenericMultiFetch(ViSession vi, ViConstString channelList,
                                                ViReal64 timeout, ViInt32 numSamples,
                                                ViInt32 sampleType, ViInt32* actualSamples,
                                                ViReal64* absoluteInitialX,
                                                ViReal64* relativeInitialX, ViReal64* xIncrement,
                                                ViReal64* gain, ViReal64* offset, void* samples,
                                                void* reserved) {
    // Cleared before any step can fail, so a refused call still shows a count of 0 in the first
    // element. The pointer is tested here because the check of all outputs comes later.
    if (actualSamples != nullptr) actualSamples[0] = 0;
    StatusSequence sequence;
    ViInt32 waveforms = 0;
    // This path leaves before the null check below, so the outputs handed to zeroFieldOutputs can
    // still be null.
    if (!sequence.add(actualNumWfms(vi, channelList, &waveforms))) {
        // No waveform: per waveform the request names, a count and fields of 0.
        zeroFieldOutputs(waveformsAsked(vi, channelList), actualSamples,
                         {absoluteInitialX, relativeInitialX, xIncrement, gain, offset});
        return sequence.result;
    }
    // A negative count becomes 0 before the cast; -1 cast directly to size_t would ask for an
    // enormous array.
    const size_t count = waveforms > 0 ? static_cast<size_t>(waveforms) : 0;
    // Value-initialised: a record the fetch does not reach reads 0 samples.
    vuhtl::Vector<WaveformInfoRecord>& records = fetchRecords_;
    WaveformInfoRecord noRecord{};  // stands for the records when there are none
    // The member still holds the records of the previous call. Without clearing, a fetch of 2
    // waveforms after one of 4 would start with two old records instead of zeroed ones.
    records.clear();
    {
        // The outcome is read into ok before the status is released, and the release comes before
        // the return so that both paths pass through it.
        vuerr::Status grown;
        records.resize(count, grown);
        const bool ok = !grown.isError();
        grown.release();
        if (!ok) return refuseFetch(vi, kOutOfMemory);
    }

    const FieldOutputs outputs{actualSamples, absoluteInitialX, relativeInitialX, xIncrement, gain,
                               offset};
    // Comes after the waveform count, so a channel list that cannot be counted is reported ahead
    // of a null output.
    if (const int message = outputs.firstNullMessage(); message != 0)
        return refuseFetch(vi, kNullPointer, message);
    // A null samples pointer is accepted when numSamples is 0, which asks for the fields alone.
    // With 1000 samples and both pointers null, message 3065 is given.
    if (samples == nullptr && reserved == nullptr && numSamples != 0)
        return refuseFetch(vi, kNullPointer, kNullSamplesMessage);

    // With a count of 0 the address of noRecord is passed, since data() of an empty vector need
    // not be a usable address.
    sequence.add(fetchIntoDestination(vi, channelList, numSamples, sampleType, samples, timeout,
                                      count > 0 ? records.data() : &noRecord, nullptr));
    // Runs whatever status the fetch gave, so the caller also gets the records filled before a
    // failure, and zeros for the others.
    for (size_t k = 0; k < count; ++k) outputs.copy(k, records[k]);
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::wsGenericFetch(ViSession vi, ViConstString channelList,
                                           ViReal64 timeout, ViInt32 numSamples, ViInt32 sampleType,
                                           ViInt32* actualSamples, ViReal64* absoluteInitialX,
                                           ViReal64* relativeInitialX, ViReal64* xIncrement,
                                           ViReal64* gain, ViReal64* offset, void* samples) {
    // Starts zeroed, so a call refused further down hands back zeros in all six outputs.
    WaveformInfoRecord record{};
    const FieldOutputs outputs{actualSamples, absoluteInitialX, relativeInitialX, xIncrement, gain,
                               offset};
    // Must return at once rather than join the sequence, because the copy at the end writes
    // through all six pointers.
    if (const int message = outputs.firstNullMessage(); message != 0)
        return refuseFetch(vi, kNullPointer, message);

    StatusSequence sequence;
    ViInt32 waveforms = 0;
    ViInt32 acquisitionType = 0;
    // From here on a refusal is added to the sequence instead of returned, so control reaches the
    // final copy. Exactly one branch runs.
    if (samples == nullptr && numSamples != 0) {
        sequence.add(refuseFetch(vi, kNullPointer, kNullSamplesMessage));
    } else if (tRepCapParser::isBlankList(channelList)) {
        sequence.add(refuseFetch(vi, kUnknownChannelName, kBlankListMessage));
    } else if (sequence.add(actualNumWfms(vi, channelList, &waveforms)) &&
               sequence.add(Ivi_GetAttributeViInt32(vi, VI_NULL, VUSCOPE_ATTR_ACQUISITION_TYPE, 0,
                                                    &acquisitionType))) {
        // Zero or one waveform goes on to the fetch. With 2 waveforms nothing is fetched, and the
        // acquisition type read above only selects the error code.
        if (waveforms <= 1)
            sequence.add(fetchIntoDestination(vi, channelList, numSamples, sampleType, samples,
                                              timeout, &record, nullptr));
        else
            sequence.add(refuseFetch(vi, acquisitionType == kAcquisitionTypeDDC
                                             ? kTooManyWaveforms
                                             : kSingleFetchOfSeveralWaveforms));
    }
    outputs.copy(0, record);
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::wsGenericMultiRead(ViSession vi, ViConstString channelList,
                                               ViReal64 timeout, ViInt32 numSamples,
                                               ViInt32 sampleType, ViInt32* actualSamples,
                                               ViReal64* absoluteInitialX,
                                               ViReal64* relativeInitialX, ViReal64* xIncrement,
                                               ViReal64* gain, ViReal64* offset, void* samples) {
    // If enabling or initiating fails, the fetch that would clear the count is never reached, so
    // it is cleared here.
    if (actualSamples != nullptr) actualSamples[0] = 0;
    StatusSequence sequence;
    // The order matters: channels are enabled before the acquisition starts, and the fetch runs
    // only when both steps passed. Null outputs are refused in the fetch, not here.
    if (sequence.add(enableChannels(vi, channelList)) && sequence.add(initiateAcquisition(vi)))
        sequence.add(wsGenericMultiFetch(vi, channelList, timeout, numSamples, sampleType,
                                         actualSamples, absoluteInitialX, relativeInitialX,
                                         xIncrement, gain, offset, samples, nullptr));
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::wsGenericRead(ViSession vi, ViConstString channelList, ViReal64 timeout,
                                          ViInt32 numSamples, ViInt32 sampleType,
                                          ViInt32* actualSamples, ViReal64* absoluteInitialX,
                                          ViReal64* relativeInitialX, ViReal64* xIncrement,
                                          ViReal64* gain, ViReal64* offset, void* samples) {
    if (actualSamples != nullptr) *actualSamples = 0;
    StatusSequence sequence;
    ViInt32 waveforms = 0;
    // Counted before anything is changed, so a list that fails here or selects several waveforms
    // enables no channel and starts no acquisition.
    if (!sequence.add(actualNumWfms(vi, channelList, &waveforms))) return sequence.result;
    // Gives this code for every acquisition type, unlike wsGenericFetch, which tells DDC from the
    // others.
    if (waveforms > 1) return refuseFetch(vi, kTooManyWaveforms);
    // The list as given names the channel to enable.
    if (sequence.add(
            Ivi_SetAttributeViBoolean(vi, channelList, VUSCOPE_ATTR_CHANNEL_ENABLED, 0, VI_TRUE)) &&
        sequence.add(initiateAcquisition(vi)))
        sequence.add(wsGenericFetch(vi, channelList, timeout, numSamples, sampleType, actualSamples,
                                    absoluteInitialX, relativeInitialX, xIncrement, gain, offset,
                                    samples));
    return sequence.result;
}

}  // namespace vuscopecommon
