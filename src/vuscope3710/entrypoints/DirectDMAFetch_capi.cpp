// The direct-DMA fetch exports. Their operation is not supported by this
// driver; the exports still check their arguments and, for the graphical
// environment, size the caller's host arrays by the number of waveforms.
#include <new>
#include <vector>

#include "entrypoints/DirectDMAFetch.h"
#include "entrypoints/ExportBodies.h"
#include "entrypoints/Gate.h"
#include "entrypoints/HostArrays.h"
#include "entrypoints/HostWaveformInfo.h"
#include "vuDavuv3710.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvCommon/SessionHelpers.h"

using namespace vuscopecommon;
using vuscopews::HostWaveformInfo;

namespace {

constexpr int kNegativeCountElaboration = 3175;
constexpr int kNullValuesElaboration = 3176;

// Returns the code it records, so that a caller can record an error and set its status in one
// statement.
ViStatus recordElaborated(ViSession vi, ViStatus code, int elaboration) noexcept {
    vumxlDavuvElaborations::setErrorInfo(vi, VI_FALSE, code, 0, elaboration);
    return code;
}

ViStatus record(ViSession vi, ViStatus code) noexcept {
    Ivi_SetErrorInfo(vi, VI_FALSE, code, 0, VI_NULL);
    return code;
}

// A host array handle: a block that starts with an int32 element count.
class HostArray {
  public:
    // Only wraps the caller's handle: nothing is allocated or released here, and copies refer to
    // the same block.
    explicit HostArray(void* handle) noexcept : handle_(static_cast<WsHandle>(handle)) {}
    // Both levels are checked, because a handle that is not null may still point to a null block.
    bool valid() const noexcept { return handle_ != nullptr && *handle_ != nullptr; }
    // Does nothing on an invalid handle, which lets the error path of
    // directDMAMultiFetchIntoHostArrays call it without checking again.
    void setCount(int32_t count) const noexcept {
        if (valid()) *reinterpret_cast<int32_t*>(*handle_) = count;
    }
    // Changes the size of the block but not the count stored in it; the runtime reports success as
    // 0.
    bool resize(const vuscopews::HostRuntime& runtime, size_t bytes) const noexcept {
        return runtime.setHandleSize(handle_, bytes) == 0;
    }
    // Skips offset bytes of header. The address is read from the handle at each call and must not
    // be kept across a resize, which may move the block.
    template <typename T>
    T* elements(size_t offset) const noexcept {
        return reinterpret_cast<T*>(*handle_ + offset);
    }

  private:
    WsHandle handle_;
};

constexpr size_t kClusterArrayHeader = 8;  // count and 4 bytes of alignment
constexpr size_t kValueArrayHeader = 4;    // count

// The number of waveforms a fetch of channelList gives, merged into status.
bool countWaveforms(ViSession vi, ViConstString channelList, ViInt32& count,
                    ViStatus& status) noexcept {
    // Set first so that a failed query leaves 0 rather than an old value.
    count = 0;
    return mergeStatus(status, vuDavuv3710_ActualNumWfms(vi, channelList, &count));
}

// Sizes both host arrays for count waveforms and runs the operation into
// them; the arrays' counts become count only when the operation succeeded.
void fetchIntoHostArrays(const vuscopews::HostRuntime& runtime, ViSession vi,
                         ViConstString channelList, ViReal64 timeout, ViInt32 a, ViInt32 b, void* c,
                         const HostArray& infos, const HostArray& values, ViInt32 count,
                         ViStatus& status) noexcept {
    if (!requireHandleRuntime(runtime, vi, status)) return;
    // The caller comes here only with count above 0, so the conversion to an unsigned size cannot
    // wrap.
    const size_t n = static_cast<size_t>(count);
    // For 3 waveforms the blocks become 8 + 64 * 3 = 200 and 4 + 4 * 3 = 16 bytes. If the first
    // resize fails the second is not tried; if only the second fails, the first block stays
    // resized with its count at 0.
    if (!infos.resize(runtime, kClusterArrayHeader + sizeof(HostWaveformInfo) * n) ||
        !values.resize(runtime, kValueArrayHeader + sizeof(ViInt32) * n)) {
        status = record(vi, kOutOfMemory);
        return;
    }
    infos.setCount(0);
    values.setCount(0);
    // The operation writes into these temporary arrays, so a failed fetch never leaves partial
    // results in the host's elements.
    std::vector<WaveformInfoRecord> records;
    std::vector<ViInt32> fetched;
    // The function is noexcept, so an allocation failure that left it would end the process; it
    // becomes an error status instead.
    try {
        records.assign(n, WaveformInfoRecord{});
        fetched.assign(n, 0);
    } catch (const std::bad_alloc&) {
        status = record(vi, kOutOfMemory);
        return;
    }
    if (!runOperation(vi, status, [&](cvuDavuvBase& d) {
            return d.directDMAFetchBinary(vi, channelList, timeout, a, b, c, records.data(),
                                          fetched.data());
        })) {
        return;
    }
    // Element addresses are taken only now, after both resizes, because resizing may have moved
    // the blocks.
    HostWaveformInfo* clusters = infos.elements<HostWaveformInfo>(kClusterArrayHeader);
    ViInt32* elements = values.elements<ViInt32>(kValueArrayHeader);
    for (size_t i = 0; i < n; ++i) {
        vuscopews::copyToCluster(records[i], clusters[i], false);
        elements[i] = fetched[i];
    }
    // Set last, so the host arrays count as empty until their elements are filled.
    infos.setCount(count);
    values.setCount(count);
}

}  // namespace

namespace vuscopews {

ViStatus directDMAMultiFetchIntoHostArrays(const HostRuntime& runtime, ViSession vi,
                                           ViConstString channelList, ViReal64 timeout, ViInt32 a,
                                           ViInt32 b, void* c, void* wfmInfoArray,
                                           void* valueArray) noexcept {
    const HostArray infos(wfmInfoArray);
    const HostArray values(valueArray);
    ViStatus status = VI_SUCCESS;
    ViInt32 count = 0;
    // The checks run in a fixed order and the first failure decides the status: session, handles,
    // then a. A negative a shares its code with a null handle and differs by its elaboration.
    if (!enterSession(vi, status)) {
        // the lock's or the check's error ends the call
    } else if (!infos.valid() || !values.valid()) {
        status = record(vi, kNullPointer);
    } else if (a < 0) {
        status = recordElaborated(vi, kNullPointer, kNegativeCountElaboration);
    } else {
        infos.setCount(0);
        values.setCount(0);
        // With no waveforms the arrays are neither resized nor fetched into; both stay at count 0
        // and the status is that of the counting.
        if (countWaveforms(vi, channelList, count, status) && count > 0) {
            fetchIntoHostArrays(runtime, vi, channelList, timeout, a, b, c, infos, values, count,
                                status);
        }
    }
    // Covers the errors found before the counts were cleared above: with a = -1, for example, this
    // is what empties the arrays. It also runs when the session could not be entered.
    if (status < 0) {
        infos.setCount(0);
        values.setCount(0);
    }
    // Called whether or not enterSession succeeded, as in the other exports here.
    leaveSession(vi);
    return status;
}

}  // namespace vuscopews

ViStatus vuexportbodies::DirectDMAFetchBinary(ViSession vi, ViConstString channelList,
                                              ViReal64 timeout, ViInt32 a, ViInt32 b, void* c,
                                              vu3710API_WaveformInfo wfmInfo[], ViInt32 d[]) {
    ViStatus status = VI_SUCCESS;
    if (enterSession(vi, status)) {
        if (d == nullptr) {
            status = recordElaborated(vi, kNullPointer, kNullValuesElaboration);
        } else {
            // The operation writes straight into the caller's arrays, so no sizing or copying
            // follows.
            runOperation(vi, status, [&](cvuDavuvBase& object) {
                return object.directDMAFetchBinary(vi, channelList, timeout, a, b, c, wfmInfo, d);
            });
        }
    }
    leaveSession(vi);
    return status;
}

ViStatus vuexportbodies::WSDirectDMAFetchBinary(ViSession vi, ViConstString channelList,
                                                ViReal64 timeout, ViInt32 a, ViInt32 b, void* c,
                                                void* wfmInfoCluster, ViInt32 d[]) {
    ViStatus status = VI_SUCCESS;
    ViInt32 count = 0;
    if (enterSession(vi, status) && countWaveforms(vi, channelList, count, status)) {
        // The caller supplies a single information cluster, so a channelList that gives 2
        // waveforms is refused before anything is fetched.
        if (count > 1) {
            status = record(vi, kTooManyWaveforms);
        } else if (a < 0) {
            status = recordElaborated(vi, kNullPointer, kNegativeCountElaboration);
        } else if (wfmInfoCluster == nullptr) {
            status = record(vi, kNullPointer);
        } else {
            // A local record takes the result and is copied only after success, so an error leaves
            // the caller's cluster as it was.
            WaveformInfoRecord info{};
            if (runOperation(vi, status, [&](cvuDavuvBase& object) {
                    return object.directDMAFetchBinary(vi, channelList, timeout, a, b, c, &info, d);
                })) {
                vuscopews::copyToCluster(info, *static_cast<HostWaveformInfo*>(wfmInfoCluster));
            }
        }
    }
    leaveSession(vi);
    return status;
}

ViStatus vuexportbodies::WSDirectDMAMultiFetchBinary(ViSession vi, ViConstString channelList,
                                                     ViReal64 timeout, ViInt32 a, ViInt32 b,
                                                     void* c, void* wfmInfoArray,
                                                     void* valueArray) {
    return vuscopews::directDMAMultiFetchIntoHostArrays(vuscopews::hostRuntime(), vi, channelList,
                                                        timeout, a, b, c, wfmInfoArray, valueArray);
}
