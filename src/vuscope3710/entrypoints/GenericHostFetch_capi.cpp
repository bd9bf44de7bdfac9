// The graphical environment's generic fetch and read exports: each hands its
// parameters to its body over the process's graphical runtime.
#include "entrypoints/GenericHostFetch.h"
#include "vuDavuv3710.h"
#include "vuDavuvCommon/DriverStatusCodes.h"

extern "C" {

VU_EXPORT ViStatus vuDavuv3710_WSGenericFetchSelfAlloc(ViSession vi, ViConstString channelList,
                                                       ViReal64 timeout, ViInt32 numSamples,
                                                       ViInt32 sampleType, void* info, void* data) {
    return vuscopews::fetchSelfAlloc(
        vuscopews::hostRuntime(),
        vuscopews::FetchRequest{vi, channelList, timeout, numSamples, sampleType}, info, data, 1);
}

VU_EXPORT ViStatus vuDavuv3710_WSGenericMultiFetchSelfAlloc(ViSession vi, ViConstString channelList,
                                                            ViReal64 timeout, ViInt32 numSamples,
                                                            ViInt32 sampleType, void* infos,
                                                            void* data) {
    return vuscopews::fetchSelfAlloc(
        vuscopews::hostRuntime(),
        vuscopews::FetchRequest{vi, channelList, timeout, numSamples, sampleType}, infos, data, 2);
}

VU_EXPORT ViStatus vuDavuv3710_WSGenericMultiFetchSelfAlloc3D(ViSession vi,
                                                              ViConstString channelList,
                                                              ViReal64 timeout, ViInt32 numSamples,
                                                              ViInt32 sampleType, void* infos,
                                                              void* data) {
    return vuscopews::fetchSelfAlloc(
        vuscopews::hostRuntime(),
        vuscopews::FetchRequest{vi, channelList, timeout, numSamples, sampleType}, infos, data, 3);
}

VU_EXPORT ViStatus vuDavuv3710_WSGenericFetchCluster(ViSession vi, ViConstString channelList,
                                                     ViReal64 timeout, ViInt32 numSamples,
                                                     ViInt32 sampleType, ViInt32, void* info,
                                                     void* waveform) {
    return vuscopews::fetchCluster(
        vuscopews::hostRuntime(),
        vuscopews::FetchRequest{vi, channelList, timeout, numSamples, sampleType}, info, waveform,
        false);
}

VU_EXPORT ViStatus vuDavuv3710_WSGenericReadCluster(ViSession vi, ViConstString channelList,
                                                    ViReal64 timeout, ViInt32 numSamples,
                                                    ViInt32 sampleType, ViInt32, void* info,
                                                    void* waveform) {
    return vuscopews::fetchCluster(
        vuscopews::hostRuntime(),
        vuscopews::FetchRequest{vi, channelList, timeout, numSamples, sampleType}, info, waveform,
        true);
}

VU_EXPORT ViStatus vuDavuv3710_WSGenericMultiFetchCluster(ViSession vi, ViConstString channelList,
                                                          ViReal64 timeout, ViInt32 numSamples,
                                                          ViInt32 sampleType, ViInt32, void* infos,
                                                          void* clusters) {
    return vuscopews::multiFetchCluster(
        vuscopews::hostRuntime(),
        vuscopews::FetchRequest{vi, channelList, timeout, numSamples, sampleType}, infos, clusters,
        false);
}

VU_EXPORT ViStatus vuDavuv3710_WSGenericMultiReadCluster(ViSession vi, ViConstString channelList,
                                                         ViReal64 timeout, ViInt32 numSamples,
                                                         ViInt32 sampleType, ViInt32, void* infos,
                                                         void* clusters) {
    return vuscopews::multiFetchCluster(
        vuscopews::hostRuntime(),
        vuscopews::FetchRequest{vi, channelList, timeout, numSamples, sampleType}, infos, clusters,
        true);
}

VU_EXPORT ViStatus vuDavuv3710_WSGenericFetchWDT_Info(ViSession vi, ViConstString channelList,
                                                      ViReal64 timeout, ViInt32 numSamples,
                                                      ViInt32 sampleType, ViInt32 timestampMode,
                                                      void* info, void* waveform) {
    return vuscopews::fetchWaveformInfo(
        vuscopews::FetchRequest{vi, channelList, timeout, numSamples, sampleType}, timestampMode,
        info, waveform);
}

VU_EXPORT ViStatus vuDavuv3710_WSGenericFetchWDT_TS(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 numSamples,
    ViInt32 sampleType, ViInt32 timestampMode, ViInt32* actualSamples, ViReal64* absoluteInitialX,
    ViReal64* relativeInitialX, ViReal64* xIncrement, ViReal64* offset, ViReal64* gain,
    ViReal64* reserved1, ViReal64* reserved2, void* waveform) {
    return vuscopews::fetchWaveform(
        vuscopews::FetchRequest{vi, channelList, timeout, numSamples, sampleType}, timestampMode,
        vuscopews::WaveformOutputs{actualSamples, absoluteInitialX, relativeInitialX, xIncrement,
                                   offset, gain, reserved1, reserved2},
        waveform);
}

VU_EXPORT ViStatus vuDavuv3710_WSGenericFetchWDT(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 numSamples,
    ViInt32 sampleType, ViInt32* actualSamples, ViReal64* absoluteInitialX,
    ViReal64* relativeInitialX, ViReal64* xIncrement, ViReal64* offset, ViReal64* gain,
    ViReal64* reserved1, ViReal64* reserved2, void* waveform) {
    return vuDavuv3710_WSGenericFetchWDT_TS(
        vi, channelList, timeout, numSamples, sampleType, 1, actualSamples, absoluteInitialX,
        relativeInitialX, xIncrement, offset, gain, reserved1, reserved2, waveform);
}

VU_EXPORT ViStatus vuDavuv3710_WSGenericReadWDT_TS(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 numSamples,
    ViInt32 sampleType, ViInt32 timestampMode, ViInt32* actualSamples, ViReal64* absoluteInitialX,
    ViReal64* relativeInitialX, ViReal64* xIncrement, ViReal64* offset, ViReal64* gain,
    ViReal64* reserved1, ViReal64* reserved2, void* waveform) {
    return vuscopews::readWaveform(
        vuscopews::FetchRequest{vi, channelList, timeout, numSamples, sampleType}, timestampMode,
        vuscopews::WaveformOutputs{actualSamples, absoluteInitialX, relativeInitialX, xIncrement,
                                   offset, gain, reserved1, reserved2},
        waveform);
}

VU_EXPORT ViStatus vuDavuv3710_WSGenericReadWDT(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 numSamples,
    ViInt32 sampleType, ViInt32* actualSamples, ViReal64* absoluteInitialX,
    ViReal64* relativeInitialX, ViReal64* xIncrement, ViReal64* offset, ViReal64* gain,
    ViReal64* reserved1, ViReal64* reserved2, void* waveform) {
    return vuDavuv3710_WSGenericReadWDT_TS(
        vi, channelList, timeout, numSamples, sampleType, 1, actualSamples, absoluteInitialX,
        relativeInitialX, xIncrement, offset, gain, reserved1, reserved2, waveform);
}

VU_EXPORT ViStatus vuDavuv3710_WSGenericMultiFetchWDT_Info(ViSession vi, ViConstString channelList,
                                                           ViReal64 timeout, ViInt32 numSamples,
                                                           ViInt32 sampleType,
                                                           ViInt32 timestampMode, void* infos,
                                                           void* waveforms) {
    return vuscopews::multiFetchWaveformInfo(
        vuscopews::hostRuntime(),
        vuscopews::FetchRequest{vi, channelList, timeout, numSamples, sampleType}, timestampMode,
        infos, waveforms);
}

VU_EXPORT ViStatus vuDavuv3710_WSGenericMultiFetchWDT_TS(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 numSamples,
    ViInt32 sampleType, ViInt32 timestampMode, ViInt32 actualSamples[], ViReal64 absoluteInitialX[],
    ViReal64 relativeInitialX[], ViReal64 xIncrement[], ViReal64 offset[], ViReal64 gain[],
    ViReal64 reserved1[], ViReal64 reserved2[], void* waveforms) {
    return vuscopews::multiFetchWaveform(
        vuscopews::hostRuntime(),
        vuscopews::FetchRequest{vi, channelList, timeout, numSamples, sampleType}, timestampMode,
        vuscopews::WaveformOutputs{actualSamples, absoluteInitialX, relativeInitialX, xIncrement,
                                   offset, gain, reserved1, reserved2},
        waveforms);
}

VU_EXPORT ViStatus vuDavuv3710_WSGenericMultiFetchWDT(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 numSamples,
    ViInt32 sampleType, ViInt32 actualSamples[], ViReal64 absoluteInitialX[],
    ViReal64 relativeInitialX[], ViReal64 xIncrement[], ViReal64 offset[], ViReal64 gain[],
    ViReal64 reserved1[], ViReal64 reserved2[], void* waveforms) {
    return vuDavuv3710_WSGenericMultiFetchWDT_TS(
        vi, channelList, timeout, numSamples, sampleType, 1, actualSamples, absoluteInitialX,
        relativeInitialX, xIncrement, offset, gain, reserved1, reserved2, waveforms);
}

VU_EXPORT ViStatus vuDavuv3710_WSGenericMultiReadWDT_TS(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 numSamples,
    ViInt32 sampleType, ViInt32 timestampMode, ViInt32 actualSamples[], ViReal64 absoluteInitialX[],
    ViReal64 relativeInitialX[], ViReal64 xIncrement[], ViReal64 offset[], ViReal64 gain[],
    ViReal64 reserved1[], ViReal64 reserved2[], void* waveforms) {
    return vuscopews::multiReadWaveform(
        vuscopews::hostRuntime(),
        vuscopews::FetchRequest{vi, channelList, timeout, numSamples, sampleType}, timestampMode,
        vuscopews::WaveformOutputs{actualSamples, absoluteInitialX, relativeInitialX, xIncrement,
                                   offset, gain, reserved1, reserved2},
        waveforms);
}

VU_EXPORT ViStatus vuDavuv3710_WSGenericMultiReadWDT(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 numSamples,
    ViInt32 sampleType, ViInt32 actualSamples[], ViReal64 absoluteInitialX[],
    ViReal64 relativeInitialX[], ViReal64 xIncrement[], ViReal64 offset[], ViReal64 gain[],
    ViReal64 reserved1[], ViReal64 reserved2[], void* waveforms) {
    return vuDavuv3710_WSGenericMultiReadWDT_TS(
        vi, channelList, timeout, numSamples, sampleType, 1, actualSamples, absoluteInitialX,
        relativeInitialX, xIncrement, offset, gain, reserved1, reserved2, waveforms);
}

VU_EXPORT ViStatus vuDavuv3710_FetchMultiMinMaxWaveform(ViSession vi, ViConstString, ViReal64,
                                                        ViInt32, void*, void*) {
    return vuscopecommon::recordError(vi, vuscopecommon::kFunctionNotSupported);
}

}  // extern "C"
