// Every fetch destination over host data the graphical environment could
// hold (empty, short and long arrays, cluster arrays with more or fewer
// clusters and missing sample handles, failing resizes, waveform objects with
// scripted results), driven by a scripted fetch: records with arbitrary
// counts, intervals and initial X values (NaN included). Every sample the
// fetch writes lands in a block (the sanitizers watch), every count left
// fits its block and no handle leaks.
#include <dlfcn.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "entrypoints/ClusterArrayBuffer.h"
#include "entrypoints/WDCBuffer.h"
#include "entrypoints/WDTBuffer.h"
#include "entrypoints/WS1DBuffer.h"
#include "entrypoints/WSMultiBuffer.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/vuscope3710/DriverSessionFuzzing.h"
#include "wsrt_standin.h"

namespace {

using namespace vuscopecommon;

constexpr ViAttr kComponents = 1100122;
// One byte picks an entry modulo 9; the last entry is a bare 3 where the others are named
// constants.
constexpr int32_t kSampleTypes[] = {kSampleInt8,         kSampleInt16,         kSampleInt32,
                                    kSampleReal64,       kSample2ByteElement,  kSampleComplexInt16,
                                    kSample8ByteElement, kSampleComplexReal64, 3};
// One success, one positive code and two with the top bit set, which are negative as ViStatus. A
// caller that draws modulo 3 instead of 4 never picks the last one.
constexpr ViStatus kStatuses[] = {VI_SUCCESS, 0x3FFA0101, static_cast<ViStatus>(0xBFFA7001),
                                  static_cast<ViStatus>(0xBFFF003C)};

// Aborting makes a broken property a crash the fuzzer records, and unlike assert it stays active
// under NDEBUG.
void require(bool condition) {
    if (!condition) std::abort();
}

// Bound once, on first use, and shared by all inputs. RTLD_DEFAULT looks the functions up among
// the images already loaded in the process.
const HostRuntime& runtime() {
    static const HostRuntime bound(RTLD_DEFAULT);
    return bound;
}

// An honest array handle: dimension sizes whose elements fit the block.
WsHandle hostArray(vufuzz::Input& in, int dimensions, size_t header, size_t elementSize) {
    int32_t sizes[3] = {0, 0, 0};
    uint64_t elements = 1;
    for (int i = 0; i < dimensions; ++i) {
        // Each size is 0 to 5, so a single zero dimension leaves the array without elements
        // whatever the other sizes are.
        sizes[i] = in.byte() % 6;
        elements *= static_cast<uint64_t>(sizes[i]);
    }
    // Zero to two spare elements follow the used ones, so a block may be larger than its sizes
    // need. Sizes 3 and 4 with 8-byte elements, a header of 8 and one spare give 8 + 96 + 8 = 112
    // bytes.
    const size_t bytes = header + elements * elementSize + in.byte() % 3 * elementSize;
    WsHandle handle = DSNewHandle(bytes);
    require(handle != nullptr);
    std::memcpy(*handle, sizes, sizeof(int32_t) * static_cast<size_t>(dimensions));
    return handle;
}

// The dimension sizes' elements after header fit the block.
void checkFits(WsHandle handle, int dimensions, size_t header, size_t elementSize) {
    uint64_t bytes = 0;
    // A negative size must be ruled out before the sizes are multiplied into an element count. The
    // block may be larger than the computed bytes, never smaller.
    require(dimensionsOf(handle)[0] >= 0);
    require(blockBytes(elementCountOf(handle, dimensions), elementSize, header, bytes));
    require(bytes <= DSGetHandleSize(handle));
}

WaveformInfoRecord fuzzRecord(vufuzz::Input& in) {
    static constexpr double kValues[] = {0.0,
                                         -0.0,
                                         1e-9,
                                         -2.5,
                                         1e300,
                                         std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity(),
                                         123456.75};
    WaveformInfoRecord r{};
    // The cast to a signed 16-bit value makes negative counts possible as well as counts far above
    // the samples really fetched.
    r.sampleCount = static_cast<int16_t>(in.bytes(2));
    r.sampleInterval = kValues[in.byte() % 8];
    r.relativeStartTime = kValues[in.byte() % 8];
    r.absoluteStartTime = kValues[in.byte() % 8];
    r.gain = 1.0;
    return r;
}

// The scripted fetch: prepare, then every sample of every waveform and every record written.
ViStatus scriptedFetch(vufuzz::Input& in, iFetchDestination& destination, int32_t sampleType) {
    const uint64_t numSamples = in.byte() % 40;
    // Ranges from -1 to 5. For -1 and 0 the loop below does not run, so neither the pointers nor
    // info is touched.
    const int32_t waveforms = static_cast<int32_t>(in.byte() % 7) - 1;
    const int32_t channels = in.byte() % 4;
    // Failures are armed only here, after the callers have built their host arrays, because
    // hostArray aborts when an allocation fails. The scripted failure therefore falls on the
    // destination's own calls.
    WsStandIn_FailNthSetHandleSize(in.byte() % 5);
    WsStandIn_FailNthNewHandle(in.byte() % 5);
    SamplePointers pointers;
    WaveformInfoRecord* info = nullptr;
    ViStatus status = destination.prepare(channels, numSamples, waveforms, 1, pointers, &info);
    // After a failed prepare nothing is written, and its status goes back to the caller, which
    // still hands it to finish.
    if (status >= 0) {
        for (int32_t i = 0; i < waveforms; ++i) {
            const size_t bytes = numSamples * sampleElementSize(sampleType);
            // Fills exactly the requested samples, so a destination that provides one sample too
            // few is caught by the sanitizers. The pointer is left alone when there is nothing to
            // write.
            if (bytes > 0) std::memset(pointers[static_cast<size_t>(i)], 0x5A, bytes);
            info[i] = fuzzRecord(in);
        }
        const ViStatus fetched = kStatuses[in.byte() % 4];
        // A fetch status other than success replaces the one from prepare; otherwise a positive
        // status from prepare survives. Samples and records are already written by then, even when
        // the fetch reports an error.
        if (fetched != VI_SUCCESS) status = fetched;
    }
    return status;
}

// Kinds 0 and 1 are one-dimensional, 2 and 3 have two and three dimensions. The element size
// follows sampleType, not the template argument, so the two need not agree.
void arrays(vufuzz::Input& in, ViSession vi, int kind, int32_t sampleType) {
    const size_t es = sampleElementSize(sampleType);
    HostWaveformInfo info{};
    if (kind <= 1) {
        WsHandle data = hostArray(in, 1, kind == 0 ? 4 : 8, es);
        std::unique_ptr<iFetchDestination> d;
        if (kind == 0)
            d.reset(new tWS1DBuffer<signed char>(runtime(), vi, sampleType, data, &info));
        else
            d.reset(new tWS1DBuffer<double>(runtime(), vi, sampleType, data, &info));
        // The fetch runs as the argument, so prepare comes before finish, and finish is called on
        // failures too.
        d->finish(scriptedFetch(in, *d, sampleType));
        checkFits(data, 1, kind == 0 ? 4 : 8, es);
        DSDisposeHandle(data);
        return;
    }
    const int n = kind == 2 ? 2 : 3;
    // Three 4-byte sizes take 12 bytes, and the elements start at 16, a multiple of 8.
    const size_t offset = n == 2 ? 8 : 16;
    WsHandle data = hostArray(in, n, offset, es);
    // The records have one dimension fewer than the samples, since the last dimension of the data
    // runs over the samples of one waveform.
    WsHandle infos = hostArray(in, n - 1, 8, sizeof(HostWaveformInfo));
    std::unique_ptr<iFetchDestination> d;
    if (n == 2)
        d.reset(new tWSMultiBuffer<2, double>(runtime(), vi, sampleType, data, infos));
    else
        d.reset(new tWSMultiBuffer<3, double>(runtime(), vi, sampleType, data, infos));
    d->finish(scriptedFetch(in, *d, sampleType));
    checkFits(data, n, offset, es);
    checkFits(infos, n - 1, 8, sizeof(HostWaveformInfo));
    DSDisposeHandle(data);
    DSDisposeHandle(infos);
}

void clusters(vufuzz::Input& in, ViSession vi, bool single, int32_t sampleType) {
    const size_t es = sampleElementSize(sampleType);
    if (single) {
        HostWaveformInfo info{};
        HostWaveformCluster waveform{0.0, 0.0, hostArray(in, 1, 8, es)};
        tClusterBuffer d(runtime(), vi, sampleType, &info, &waveform);
        d.finish(scriptedFetch(in, d, sampleType));
        checkFits(waveform.samples, 1, 8, es);
        DSDisposeHandle(waveform.samples);
        return;
    }
    const int32_t count = in.byte() % 6;
    WsHandle array = DSNewHandle(8 + sizeof(HostWaveformCluster) * static_cast<size_t>(count));
    require(array != nullptr);
    dimensionsOf(array)[0] = count;
    auto* slots = reinterpret_cast<HostWaveformCluster*>(*array + 8);
    for (int32_t i = 0; i < count; ++i) {
        // About one cluster in four starts without a sample handle. Every slot is assigned because
        // the new block's contents are not otherwise set.
        slots[i] =
            HostWaveformCluster{0.0, 0.0, in.byte() % 4 == 0 ? nullptr : hostArray(in, 1, 8, es)};
    }
    WsHandle infos = hostArray(in, 1, 8, sizeof(HostWaveformInfo));
    {
        tClusterArrayBuffer d(runtime(), vi, sampleType, array, infos);
        d.finish(scriptedFetch(in, d, sampleType));
    }
    checkFits(array, 1, 8, sizeof(HostWaveformCluster));
    checkFits(infos, 1, 8, sizeof(HostWaveformInfo));
    // The destination may have resized the array, which can move its block, so the slot pointer is
    // taken from the handle again.
    slots = reinterpret_cast<HostWaveformCluster*>(*array + 8);
    for (int32_t i = 0; i < dimensionsOf(array)[0]; ++i) {
        // Clusters that began with a null handle must have one by now, whatever status the fetch
        // gave. Handles of clusters cut off by a shrink are not reached here; the live count at
        // the end covers them.
        require(slots[i].samples != nullptr);
        checkFits(slots[i].samples, 1, 8, es);
        DSDisposeHandle(slots[i].samples);
    }
    DSDisposeHandle(array);
    DSDisposeHandle(infos);
}

void waveforms(vufuzz::Input& in, ViSession vi, bool single, int32_t sampleType) {
    static constexpr int kEntries[] = {WS_ENTRY_RESIZE, WS_ENTRY_DESCRIBE, WS_ENTRY_GET_ELEMENT,
                                       WS_ENTRY_RESIZE_ARRAY};
    WsObject* host =
        single ? WsStandIn_NewWaveform(sampleType == kSampleComplexReal64 ? WS_TYPE_COMPLEX
                                                                          : WS_TYPE_REAL)
               : WsStandIn_NewWaveformArray();
    require(host != nullptr);
    // A third of the inputs make one host entry point answer with a scripted status, which may
    // also be success.
    if (in.byte() % 3 == 0)
        WsStandIn_ScriptStatus(host, kEntries[in.byte() % 4], kStatuses[in.byte() % 3]);
    const int32_t mode = in.byte() % 3;
    if (single) {
        HostWaveformInfo info{};
        tWDTBuffer d(vi, sampleType, mode, host, &info);
        d.finish(scriptedFetch(in, d, sampleType));
    } else {
        WsHandle infos = hostArray(in, 1, 8, sizeof(HostWaveformInfo));
        // The record handle is passed by address, so the checks and the disposal below use
        // whatever handle is left in infos.
        tWDCBuffer d(runtime(), vi, sampleType, mode, host, &infos);
        d.finish(scriptedFetch(in, d, sampleType));
        checkFits(infos, 1, 8, sizeof(HostWaveformInfo));
        DSDisposeHandle(infos);
    }
    WsStandIn_DeleteObject(host);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ViSession vi = fuzzDriverSession(nullptr);
    vufuzz::Input in(data, size);
    // Taken before any host array exists, so it is the level the count must return to.
    const int live = WsStandIn_LiveHandles();
    const int kind = in.byte() % 8;
    const int32_t sampleType = kSampleTypes[in.byte() % 9];
#ifdef VU_IVI_STANDIN
    // Sets -1 to 2. The byte is consumed only in builds with this macro, so the same input decodes
    // differently without it.
    IviStandIn_SetAttributeViInt32(vi, kComponents, static_cast<int32_t>(in.byte() % 4) - 1);
#endif
    if (kind <= 3) {
        arrays(in, vi, kind, sampleType);
    } else if (kind <= 5) {
        clusters(in, vi, kind == 4, sampleType);
    } else {
        waveforms(in, vi, kind == 6, sampleType);
    }
    // A failure armed but not reached would otherwise hit hostArray in the next input and abort
    // there.
    WsStandIn_FailNthSetHandleSize(0);
    WsStandIn_FailNthNewHandle(0);
    Ivi_ClearErrorInfo(vi);
    // Equality catches a leaked handle as well as one disposed of too often.
    require(WsStandIn_LiveHandles() == live);
    return 0;
}
