// The graphical environment's generic fetch and read exports: each hands its
// parameters to its body over the process's graphical runtime (the
// declarations in vuDavuv3710.h give the parameters one by one).
#include "entrypoints/ExportBodies.h"
#include "entrypoints/GenericHostFetch.h"
#include "vuDavuv3710.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/NoSessionError.h"

// The parameters every generic entry point begins with, and their request.
#define VU_FETCH_PARAMETERS                                                        \
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 numSamples, \
        ViInt32 sampleType
// The order must match both the exports' parameters and the fields of FetchRequest, which is
// filled by position; numSamples and sampleType have the same type, so swapping them would still
// compile.
#define VU_FETCH_ARGUMENTS vi, channelList, timeout, numSamples, sampleType
#define VU_REQUEST            \
    vuscopews::FetchRequest { \
        VU_FETCH_ARGUMENTS    \
    }
// The information outputs of the waveform-object forms: pointers (*) of the
// single forms; the multi forms' arrays decay to the same pointers.
#define VU_OUTPUTS(p)                                                                    \
    ViInt32 p actualSamples, ViReal64 p absoluteInitialX, ViReal64 p relativeInitialX,   \
        ViReal64 p xIncrement, ViReal64 p offset, ViReal64 p gain, ViReal64 p reserved1, \
        ViReal64 p reserved2
// Same order as the fields of WaveformOutputs. Seven of the eight are ViReal64 pointers, so an
// exchange among them would go unnoticed by the compiler.
#define VU_OUTPUT_ARGUMENTS                                                                 \
    actualSamples, absoluteInitialX, relativeInitialX, xIncrement, offset, gain, reserved1, \
        reserved2
#define VU_OUTPUT_STRUCT         \
    vuscopews::WaveformOutputs { \
        VU_OUTPUT_ARGUMENTS      \
    }

// The final 1 is the number of dimensions: info is then one information cluster and data a handle
// to a one-dimensional array.
ViStatus vuexportbodies::WSGenericFetchSelfAlloc(VU_FETCH_PARAMETERS, void* info, void* data) {
    return vuscopews::fetchSelfAlloc(vuscopews::hostRuntime(), VU_REQUEST, info, data, 1);
}

// With 2 dimensions infos must be a handle with a non-null block; a plain cluster pointer as in
// the single form does not fit.
ViStatus vuexportbodies::WSGenericMultiFetchSelfAlloc(VU_FETCH_PARAMETERS, void* infos,
                                                      void* data) {
    return vuscopews::fetchSelfAlloc(vuscopews::hostRuntime(), VU_REQUEST, infos, data, 2);
}

// Differs from the two-dimensional form only in the 3, which selects the tWSMultiBuffer<3, T>
// destinations.
ViStatus vuexportbodies::WSGenericMultiFetchSelfAlloc3D(VU_FETCH_PARAMETERS, void* infos,
                                                        void* data) {
    return vuscopews::fetchSelfAlloc(vuscopews::hostRuntime(), VU_REQUEST, infos, data, 3);
}

// The unnamed ViInt32 is accepted and ignored. false skips the read prefix, so this call neither
// enables channels nor starts an acquisition.
ViStatus vuexportbodies::WSGenericFetchCluster(VU_FETCH_PARAMETERS, ViInt32, void* info,
                                               void* waveform) {
    return vuscopews::fetchCluster(vuscopews::hostRuntime(), VU_REQUEST, info, waveform, false);
}

// true enables the listed channels, resolves numSamples and starts the acquisition before the
// fetch, all under one session lock.
ViStatus vuexportbodies::WSGenericReadCluster(VU_FETCH_PARAMETERS, ViInt32, void* info,
                                              void* waveform) {
    return vuscopews::fetchCluster(vuscopews::hostRuntime(), VU_REQUEST, info, waveform, true);
}

// The unnamed ViInt32 has no effect here either; infos and clusters must both be usable handles,
// or the result is kNullPointer once the session is entered.
ViStatus vuexportbodies::WSGenericMultiFetchCluster(VU_FETCH_PARAMETERS, ViInt32, void* infos,
                                                    void* clusters) {
    return vuscopews::multiFetchCluster(vuscopews::hostRuntime(), VU_REQUEST, infos, clusters,
                                        false);
}

// Unlike in the single read, a numSamples of -1 is resolved only after the acquisition has been
// started.
ViStatus vuexportbodies::WSGenericMultiReadCluster(VU_FETCH_PARAMETERS, ViInt32, void* infos,
                                                   void* clusters) {
    return vuscopews::multiFetchCluster(vuscopews::hostRuntime(), VU_REQUEST, infos, clusters,
                                        true);
}

// No runtime is passed, because the destination for a single waveform object is built without one.
ViStatus vuexportbodies::WSGenericFetchWDT_Info(VU_FETCH_PARAMETERS, ViInt32 timestampMode,
                                                void* info, void* waveform) {
    return vuscopews::fetchWaveformInfo(VU_REQUEST, timestampMode, info, waveform);
}

// The outputs are copied from a local information cluster; reserved1 and reserved2, where given,
// become 0.0.
ViStatus vuexportbodies::WSGenericFetchWDT_TS(VU_FETCH_PARAMETERS, ViInt32 timestampMode,
                                              VU_OUTPUTS(*), void* waveform) {
    return vuscopews::fetchWaveform(VU_REQUEST, timestampMode, VU_OUTPUT_STRUCT, waveform);
}

// Fixes timestampMode to 1 and goes through the exported TS form, so that both share one path.
ViStatus vuexportbodies::WSGenericFetchWDT(VU_FETCH_PARAMETERS, VU_OUTPUTS(*), void* waveform) {
    return vuDavuv3710_WSGenericFetchWDT_TS(VU_FETCH_ARGUMENTS, 1, VU_OUTPUT_ARGUMENTS, waveform);
}

// A channel list that yields more than one waveform is refused with kTooManyWaveforms before the
// acquisition starts.
ViStatus vuexportbodies::WSGenericReadWDT_TS(VU_FETCH_PARAMETERS, ViInt32 timestampMode,
                                             VU_OUTPUTS(*), void* waveform) {
    return vuscopews::readWaveform(VU_REQUEST, timestampMode, VU_OUTPUT_STRUCT, waveform);
}

ViStatus vuexportbodies::WSGenericReadWDT(VU_FETCH_PARAMETERS, VU_OUTPUTS(*), void* waveform) {
    return vuDavuv3710_WSGenericReadWDT_TS(VU_FETCH_ARGUMENTS, 1, VU_OUTPUT_ARGUMENTS, waveform);
}

// infos must be a usable handle and waveforms non-null; the information stays in that array and is
// not spread over separate outputs.
ViStatus vuexportbodies::WSGenericMultiFetchWDT_Info(VU_FETCH_PARAMETERS, ViInt32 timestampMode,
                                                     void* infos, void* waveforms) {
    return vuscopews::multiFetchWaveformInfo(vuscopews::hostRuntime(), VU_REQUEST, timestampMode,
                                             infos, waveforms);
}

// The output arrays need an entry for each waveform that vuDavuv3710_ActualNumWfms counts for the
// list; their length is not passed and so cannot be checked.
ViStatus vuexportbodies::WSGenericMultiFetchWDT_TS(VU_FETCH_PARAMETERS, ViInt32 timestampMode,
                                                   VU_OUTPUTS(*), void* waveforms) {
    return vuscopews::multiFetchWaveform(vuscopews::hostRuntime(), VU_REQUEST, timestampMode,
                                         VU_OUTPUT_STRUCT, waveforms);
}

ViStatus vuexportbodies::WSGenericMultiFetchWDT(VU_FETCH_PARAMETERS, VU_OUTPUTS(*),
                                                void* waveforms) {
    return vuDavuv3710_WSGenericMultiFetchWDT_TS(VU_FETCH_ARGUMENTS, 1, VU_OUTPUT_ARGUMENTS,
                                                 waveforms);
}

// Enables the channels and starts the acquisition first; the output arrays need the same room as
// in the fetch form.
ViStatus vuexportbodies::WSGenericMultiReadWDT_TS(VU_FETCH_PARAMETERS, ViInt32 timestampMode,
                                                  VU_OUTPUTS(*), void* waveforms) {
    return vuscopews::multiReadWaveform(vuscopews::hostRuntime(), VU_REQUEST, timestampMode,
                                        VU_OUTPUT_STRUCT, waveforms);
}

// Adds only the timestampMode of 1 to the parameters it passes on.
ViStatus vuexportbodies::WSGenericMultiReadWDT(VU_FETCH_PARAMETERS, VU_OUTPUTS(*),
                                               void* waveforms) {
    return vuDavuv3710_WSGenericMultiReadWDT_TS(VU_FETCH_ARGUMENTS, 1, VU_OUTPUT_ARGUMENTS,
                                                waveforms);
}

// Not supported; the refusal is recorded on the session, or as the error of
// no session for a handle that names none.
ViStatus vuexportbodies::FetchMultiMinMaxWaveform(ViSession vi, ViConstString, ViReal64, ViInt32,
                                                  void*, void*) {
    return vuscopecommon::recordOnSessionOrNone(vi, vuscopecommon::kFunctionNotSupported);
}
