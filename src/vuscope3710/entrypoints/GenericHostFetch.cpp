/*
 * Brings waveform data from the driver object into the host's array handles, clusters and waveform
 * objects. An entry point checks the host's pointers, builds a destination on its stack, has
 * fetchCore fill it and completes it with finish before leaving the session. One status runs
 * through the steps by reference: an error ends the work, a warning is carried along. Several
 * entry points call another with the session already locked, so the code relies on a lock that the
 * same thread can take again.
 */
#include "entrypoints/GenericHostFetch.h"

#include <optional>
#include <variant>

#include "entrypoints/ClusterArrayBuffer.h"
#include "entrypoints/Gate.h"
#include "entrypoints/WDCBuffer.h"
#include "entrypoints/WDTBuffer.h"
#include "entrypoints/WS1DBuffer.h"
#include "entrypoints/WSMultiBuffer.h"
#include "vuDavuv3710.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/Elaborations.h"

namespace vuscopews {

namespace {

using namespace vuscopecommon;

constexpr ViInt32 kFailingSampleTypeBit = 0x10000;
constexpr ViStatus kFailingSampleTypeStatus = -1;
constexpr int kNegativeCountElaboration = 3175;
constexpr ViAttr kChannelEnabled = 1250005;
constexpr size_t kOneInfoClusterBytes = kHostArrayHeader + sizeof(HostWaveformInfo);

// A handle points to a pointer to its block, so both levels must be non-null before the block may
// be read.
bool usableHandle(void* handle) noexcept {
    return handle != nullptr && *static_cast<WsHandle>(handle) != nullptr;
}

// Locks and checks the session only to report code there (so that a call on
// no session fails in the lock like every other).
ViStatus refused(ViSession vi, ViStatus code) noexcept {
    ViStatus status = VI_SUCCESS;
    if (enterSession(vi, status)) status = recordError(vi, code);
    // Also needed when enterSession returned false: the remote-session check may have failed after
    // the lock was taken, and the lock would stay held.
    leaveSession(vi);
    return status;
}

// numSamples -1 becomes the actual record length; a negative one is refused
// with elaboration 3175. False when status became an error.
bool resolveNumSamples(ViSession vi, ViInt32& numSamples, ViStatus& status) noexcept {
    // The query writes straight into numSamples: -1 with a record of 1000 samples becomes 1000. A
    // value of -5 skips the query and is refused below.
    if (numSamples == -1 && !mergeStatus(status, vuDavuv3710_ActualRecordLength(vi, &numSamples)))
        return false;
    if (numSamples >= 0) return true;
    vumxlDavuvElaborations::setErrorInfo(vi, VI_FALSE, kNullPointer, 0, kNegativeCountElaboration);
    status = kNullPointer;
    return false;
}

// The fetch core: the driver object fetches into destination.
void fetchCore(const FetchRequest& r, iFetchDestination& destination, ViStatus& status) noexcept {
    // Tested before the driver object is looked up, so neither fetch operation runs for such a
    // request.
    if ((r.sampleType & kFailingSampleTypeBit) != 0) {
        status = kFailingSampleTypeStatus;
        return;
    }
    // The first operation gets numSamples as requested, possibly still -1; the second gets the
    // resolved count and the destination. An error in the first skips the second.
    if (!runOperation(r.vi, status, [&](cvuDavuvBase& d) {
            return d.wsGenericFetchSelfAlloc2(r.vi, r.channelList, r.timeout, r.numSamples,
                                              r.sampleType);
        })) {
        return;
    }
    ViInt32 numSamples = r.numSamples;
    if (!resolveNumSamples(r.vi, numSamples, status)) return;
    runOperation(r.vi, status, [&](cvuDavuvBase& d) {
        return d.wsGenericFetchSelfAlloc(r.vi, r.channelList, r.timeout, numSamples, r.sampleType,
                                         &destination);
    });
}

// The read prefix: the listed channels enabled, numSamples resolved (when
// given) and the acquisition started. False when status became an error.
bool readPrefix(ViSession vi, ViConstString channelList, ViInt32* numSamples,
                ViStatus& status) noexcept {
    // The chain stops at the first error, so no acquisition starts on channels that could not be
    // enabled or with a refused numSamples. A null numSamples leaves that check to fetchCore,
    // after the start.
    return runOperation(vi, status,
                        [&](cvuDavuvBase& d) { return d.enableChannels(vi, channelList); }) &&
           (numSamples == nullptr || resolveNumSamples(vi, *numSamples, status)) &&
           runOperation(vi, status, [&](cvuDavuvBase& d) { return d.initiateAcquisition(vi); });
}

// Lock, check, prefix (read) and fetch core into destination (absent:
// 0xBFFA000F, the host's data unusable); destination is completed whatever
// happened, then the session unlocked.
ViStatus completedFetch(const HostRuntime* runtime, FetchRequest r, iFetchDestination* destination,
                        bool read) noexcept {
    ViStatus status = VI_SUCCESS;
    if (enterSession(r.vi, status)) {
        // Tested only under the lock, so a bad session is reported in preference to bad host data.
        // A null runtime skips the handle check below.
        if (destination == nullptr) {
            status = recordError(r.vi, kNullPointer);
        } else if ((runtime == nullptr || requireHandleRuntime(*runtime, r.vi, status)) &&
                   (!read || readPrefix(r.vi, r.channelList, &r.numSamples, status))) {
            // r is this function's own copy, so the numSamples that readPrefix resolved is used
            // here and the caller's request stays unchanged.
            fetchCore(r, *destination, status);
        }
    }
    // Runs even if the session could not be entered, and before leaveSession, so that after a
    // successful lock the host's data is completed under it.
    if (destination != nullptr) destination->finish(status);
    leaveSession(r.vi);
    return status;
}

// Sample types of the self-allocating forms: 1 integer variant, 2 double, 0 none.
int sampleVariant(ViInt32 sampleType) noexcept {
    switch (sampleType) {
        case kSampleInt8:
        case kSampleInt16:
        case kSampleInt32:
        case kSample2ByteElement:
        case kSampleComplexInt16:
        case kSample8ByteElement:
            return 1;
        case kSampleReal64:
        case kSampleComplexReal64:
            return 2;
        default:
            return 0;
    }
}

// The destination of a self-allocating form, made in place by makeArrayDestination.
using ArrayDestination =
    std::variant<std::monostate, tWS1DBuffer<double>, tWS1DBuffer<signed char>,
                 tWSMultiBuffer<2, double>, tWSMultiBuffer<2, signed char>,
                 tWSMultiBuffer<3, double>, tWSMultiBuffer<3, signed char>>;

// The returned reference points into the variant and is valid only until that is destroyed or
// given another value. For N = 1 info is the cluster itself, otherwise a handle; if constexpr is
// needed because the variant has no tWSMultiBuffer<1, T> to emplace.
template <int N, typename T>
iFetchDestination& emplaceArray(ArrayDestination& destination, const HostRuntime& runtime,
                                const FetchRequest& r, void* info, WsHandle data) noexcept {
    if constexpr (N == 1) {
        return destination.emplace<tWS1DBuffer<T>>(runtime, r.vi, r.sampleType, data,
                                                   static_cast<HostWaveformInfo*>(info));
    } else {
        return destination.emplace<tWSMultiBuffer<N, T>>(runtime, r.vi, r.sampleType, data,
                                                         static_cast<WsHandle>(info));
    }
}

// Turns the run-time choice of element type into a template argument. signed char stands for all
// the integer sample types; the actual one travels in r.sampleType.
template <int N>
iFetchDestination& makeArrayDestination(ArrayDestination& destination, const HostRuntime& runtime,
                                        const FetchRequest& r, bool real, void* info,
                                        WsHandle data) noexcept {
    return real ? emplaceArray<N, double>(destination, runtime, r, info, data)
                : emplaceArray<N, signed char>(destination, runtime, r, info, data);
}

// Writes entry i of the output arrays. The six required pointers are used unchecked, so callers
// must have seen requiredPresent() return true, and the arrays need at least i + 1 entries.
void writeOutputs(const WaveformOutputs& out, size_t i, const HostWaveformInfo& c) noexcept {
    out.actualSamples[i] = c.actualSamples;
    out.absoluteInitialX[i] = c.absoluteInitialX;
    out.relativeInitialX[i] = c.relativeInitialX;
    out.xIncrement[i] = c.xIncrement;
    out.offset[i] = c.offset;
    out.gain[i] = c.gain;
    if (out.reserved1 != nullptr) out.reserved1[i] = c.reserved1;
    if (out.reserved2 != nullptr) out.reserved2[i] = c.reserved2;
}

void clearReserved(const WaveformOutputs& out) noexcept {
    if (out.reserved1 != nullptr) *out.reserved1 = 0.0;
    if (out.reserved2 != nullptr) *out.reserved2 = 0.0;
}

}  // namespace

ViStatus fetchSelfAlloc(const HostRuntime& runtime, const FetchRequest& r, void* info, void* data,
                        int dimensions) noexcept {
    ViStatus status = VI_SUCCESS;
    if (enterSession(r.vi, status)) {
        const int variant = sampleVariant(r.sampleType);
        // With one dimension info is a single cluster and a non-null pointer is enough; otherwise
        // it is a handle and both of its levels are tested.
        const bool infoPresent = dimensions == 1 ? info != nullptr : usableHandle(info);
        if (variant == 0) {
            status = recordError(r.vi, kInternalError);
        } else if (!infoPresent || !usableHandle(data)) {
            status = recordError(r.vi, kNullPointer);
        } else if (requireHandleRuntime(runtime, r.vi, status)) {
            const bool real = variant == 2;
            const auto handle = static_cast<WsHandle>(data);
            ArrayDestination made;
            iFetchDestination& destination =
                dimensions == 1   ? makeArrayDestination<1>(made, runtime, r, real, info, handle)
                : dimensions == 2 ? makeArrayDestination<2>(made, runtime, r, real, info, handle)
                                  : makeArrayDestination<3>(made, runtime, r, real, info, handle);
            fetchCore(r, destination, status);
            // Runs after a failed fetch as well; the refusals above happen before a destination
            // exists and skip it.
            destination.finish(status);
        }
    }
    leaveSession(r.vi);
    return status;
}

ViStatus fetchCluster(const HostRuntime& runtime, const FetchRequest& r, void* info, void* waveform,
                      bool read) noexcept {
    auto* cluster = static_cast<HostWaveformCluster*>(waveform);
    std::optional<tClusterBuffer> destination;
    // An unusable pointer leaves destination empty; completedFetch then receives null and records
    // kNullPointer. cluster is tested before its samples handle is read.
    if (info != nullptr && cluster != nullptr && usableHandle(cluster->samples)) {
        destination.emplace(runtime, r.vi, r.sampleType, static_cast<HostWaveformInfo*>(info),
                            cluster);
    }
    return completedFetch(&runtime, r, destination ? &*destination : nullptr, read);
}

ViStatus multiFetchCluster(const HostRuntime& runtime, const FetchRequest& r, void* infos,
                           void* clusters, bool read) noexcept {
    ViStatus status = VI_SUCCESS;
    if (enterSession(r.vi, status)) {
        if (!usableHandle(infos) || !usableHandle(clusters)) {
            status = recordError(r.vi, kNullPointer);
        } else if (requireHandleRuntime(runtime, r.vi, status) &&
                   (!read || readPrefix(r.vi, r.channelList, nullptr, status))) {
            // For a read the acquisition has been started by now, with numSamples still
            // unresolved; fetchCore settles a -1.
            tClusterArrayBuffer destination(runtime, r.vi, r.sampleType,
                                            static_cast<WsHandle>(clusters),
                                            static_cast<WsHandle>(infos));
            // Enters the session again inside the outer lock. The null runtime and false avoid
            // repeating the runtime check and the read prefix; merging keeps an earlier warning
            // when the fetch succeeds.
            mergeStatus(status, completedFetch(nullptr, r, &destination, false));
        }
    }
    leaveSession(r.vi);
    return status;
}

ViStatus fetchWaveformInfo(const FetchRequest& r, ViInt32 timestampMode, void* info,
                           void* waveform) noexcept {
    auto* cluster = static_cast<HostWaveformInfo*>(info);
    // Cleared before anything can fail, so a call that is refused later does not show a stale
    // count.
    if (cluster != nullptr) cluster->actualSamples = 0;
    std::optional<tWDTBuffer> destination;
    if (cluster != nullptr && waveform != nullptr) {
        destination.emplace(r.vi, r.sampleType, timestampMode, static_cast<WsObject*>(waveform),
                            cluster);
    }
    return completedFetch(nullptr, r, destination ? &*destination : nullptr, false);
}

ViStatus fetchWaveform(const FetchRequest& r, ViInt32 timestampMode, const WaveformOutputs& out,
                       void* waveform) noexcept {
    clearReserved(out);
    if (!out.requiredPresent()) return refused(r.vi, kNullPointer);
    // Starts zeroed because it is copied out whatever the status: a fetch that fails before
    // filling it gives zeros in the six required outputs.
    HostWaveformInfo local{};
    const ViStatus status = fetchWaveformInfo(r, timestampMode, &local, waveform);
    // The null reserved pointers keep writeOutputs from replacing the 0.0 set above.
    writeOutputs(WaveformOutputs{out.actualSamples, out.absoluteInitialX, out.relativeInitialX,
                                 out.xIncrement, out.offset, out.gain, nullptr, nullptr},
                 0, local);
    return status;
}

ViStatus readWaveform(const FetchRequest& r, ViInt32 timestampMode, const WaveformOutputs& out,
                      void* waveform) noexcept {
    clearReserved(out);
    ViStatus status = VI_SUCCESS;
    if (enterSession(r.vi, status)) {
        if (out.actualSamples != nullptr) *out.actualSamples = 0;
        ViInt32 waveforms = 0;
        if (!out.requiredPresent() || waveform == nullptr) {
            status = recordError(r.vi, kNullPointer);
        } else if (mergeStatus(status,
                               vuDavuv3710_ActualNumWfms(r.vi, r.channelList, &waveforms))) {
            // A list that yields 2 waveforms is refused here, before a channel is enabled or an
            // acquisition started, since the outputs hold just one.
            if (waveforms > 1) {
                status = recordError(r.vi, kTooManyWaveforms);
            } else if (mergeStatus(status, Ivi_SetAttributeViBoolean(
                                               r.vi, r.channelList, kChannelEnabled, 0, VI_TRUE)) &&
                       mergeStatus(status, vuDavuv3710_InitiateAcquisition(r.vi))) {
                // fetchWaveform enters the session again under this lock; merging its status lets
                // an earlier warning survive a success.
                mergeStatus(status, fetchWaveform(r, timestampMode, out, waveform));
            }
        }
    }
    leaveSession(r.vi);
    return status;
}

ViStatus multiFetchWaveformInfo(const HostRuntime& runtime, const FetchRequest& r,
                                ViInt32 timestampMode, void* infos, void* waveforms) noexcept {
    // A local copy, because the buffer takes the address of the handle variable; declared before
    // destination so that it outlives it.
    WsHandle localInfos = static_cast<WsHandle>(infos);
    std::optional<tWDCBuffer> destination;
    if (usableHandle(infos) && waveforms != nullptr) {
        destination.emplace(runtime, r.vi, r.sampleType, timestampMode,
                            static_cast<WsObject*>(waveforms), &localInfos);
    }
    return completedFetch(&runtime, r, destination ? &*destination : nullptr, false);
}

ViStatus multiFetchWaveform(const HostRuntime& runtime, const FetchRequest& r,
                            ViInt32 timestampMode, const WaveformOutputs& out,
                            void* waveforms) noexcept {
    if (!out.requiredPresent()) return refused(r.vi, kNullPointer);
    ViStatus status = VI_SUCCESS;
    // Entered just to check the runtime before newHandle is called on it; the returned bool is
    // dropped because status holds the result.
    if (enterSession(r.vi, status)) requireHandleRuntime(runtime, r.vi, status);
    leaveSession(r.vi);
    if (status < 0) return status;
    WsHandle infos = runtime.newHandle(kOneInfoClusterBytes);
    if (infos == nullptr) return refused(r.vi, kOutOfMemory);
    dimensionsOf(infos)[0] = 0;
    status = multiFetchWaveformInfo(runtime, r, timestampMode, infos, waveforms);
    if (status >= 0) {
        ViInt32 count = 0;
        const ViStatus counted = vuDavuv3710_ActualNumWfms(r.vi, r.channelList, &count);
        if (mergeStatus(status, counted)) {
            const int32_t held = dimensionsOf(infos)[0];
            const auto* clusters =
                reinterpret_cast<const HostWaveformInfo*>(*infos + kHostArrayHeader);
            // Each waveform counted gets an entry: with count 4 and held 3, entries 0 to 2 come
            // from the array and entry 3 is all zeros.
            for (ViInt32 i = 0; i < count; ++i) {
                writeOutputs(out, static_cast<size_t>(i),
                             i < held ? clusters[i] : HostWaveformInfo{});
            }
        }
    }
    // Must follow the loop, because clusters points into this block.
    runtime.disposeHandle(infos);
    return status;
}

ViStatus multiReadWaveform(const HostRuntime& runtime, const FetchRequest& r, ViInt32 timestampMode,
                           const WaveformOutputs& out, void* waveforms) noexcept {
    ViStatus status = VI_SUCCESS;
    if (enterSession(r.vi, status)) {
        // Done only once the session is entered, so a failed lock leaves the reserved outputs as
        // they were.
        clearReserved(out);
        if (!out.requiredPresent() || waveforms == nullptr) {
            status = recordError(r.vi, kNullPointer);
        } else if (readPrefix(r.vi, r.channelList, nullptr, status)) {
            mergeStatus(status, multiFetchWaveform(runtime, r, timestampMode, out, waveforms));
        }
    }
    leaveSession(r.vi);
    return status;
}

}  // namespace vuscopews
