// The driver object's fetches into a caller's sample block and record array
// (scaled and 8-, 16- and 32-bit binary), the read that enables the channels
// and starts the acquisition first, and the fetch into a destination that
// provides its own memory. Each ends in fetchIntoDestination.
#include "vuDavuvCommon/APIAttribute.h"
#include "vuDavuvCommon/FetchSteps.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"

namespace vuscopecommon {

// Scaled and 8-, 16- and 32-bit binary samples into the caller's block.
#define VU_FETCH_INTO_CALLER(name, SampleType, sampleCode)                                      \
    ViStatus cvuDavuvBasicImpl::name(ViSession vi, ViConstString channelList, ViReal64 timeout, \
                                     ViInt32 numSamples, SampleType* waveform,                  \
                                     WaveformInfoRecord* records) {                             \
        return fetchIntoDestination(vi, channelList, numSamples, sampleCode, waveform, timeout, \
                                    records, nullptr);                                          \
    }
VU_FETCH_INTO_CALLER(fetch, ViReal64, kSampleReal64)
VU_FETCH_INTO_CALLER(fetchBinary8, ViInt8, kSampleInt8)
VU_FETCH_INTO_CALLER(fetchBinary16, ViInt16, kSampleInt16)
VU_FETCH_INTO_CALLER(fetchBinary32, ViInt32, kSampleInt32)
#undef VU_FETCH_INTO_CALLER

// No wait between the start and the fetch: the fetch's timeout bounds the wait
// for the data.
ViStatus cvuDavuvBasicImpl::readIntoDestination(ViSession vi, ViConstString channelList,
                                                ViReal64 timeout, ViInt32 numSamples,
                                                ViInt32 sampleType, void* samples,
                                                WaveformInfoRecord* records) {
    StatusSequence sequence;
    if (sequence.add(enableChannels(vi, channelList)) && sequence.add(initiateAcquisition(vi)))
        sequence.add(fetchIntoDestination(vi, channelList, numSamples, sampleType, samples, timeout,
                                          records, nullptr));
    return sequence.result;
}

ViStatus cvuDavuvBasicImpl::read(ViSession vi, ViConstString channelList, ViReal64 timeout,
                                 ViInt32 numSamples, ViReal64* waveform,
                                 WaveformInfoRecord* records) {
    return readIntoDestination(vi, channelList, timeout, numSamples, kSampleReal64, waveform,
                               records);
}

ViStatus cvuDavuvBasicImpl::wsGenericFetchSelfAlloc(ViSession vi, ViConstString channelList,
                                                    ViReal64 timeout, ViInt32 numSamples,
                                                    ViInt32 sampleType,
                                                    iFetchDestination* destination) {
    // Without a destination the fetch would write through null pointers.
    if (destination == nullptr) return refuseFetch(vi, kNullPointer);
    return fetchIntoDestination(vi, channelList, numSamples, sampleType, nullptr, timeout, nullptr,
                                destination);
}

ViStatus cvuDavuvBasicImpl::wsGenericFetchSelfAlloc2(ViSession, ViConstString, ViReal64, ViInt32,
                                                     ViInt32) {
    return VI_SUCCESS;
}

}  // namespace vuscopecommon
