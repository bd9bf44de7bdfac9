/*
 * Makes room in handle blocks for the elements a fetch will write, and sums up the records it
 * collected. The dimension sizes give the count already held; the block is resized only when both
 * that count and the block's real size fall short of what is needed. A sized array is left with
 * dimensions of 0, so it reads as empty until sizes are written again.
 */
#include "entrypoints/HostArrays.h"

#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/SessionHelpers.h"

namespace vuscopecommon {

uint64_t elementCountOf(WsHandle handle, int dimensions) noexcept {
    uint64_t product = 1;
    const int32_t* sizes = dimensionsOf(handle);
    for (int i = 0; i < dimensions; ++i) {
        const auto size = static_cast<uint64_t>(static_cast<int64_t>(sizes[i]));
        if (__builtin_mul_overflow(product, size, &product)) return UINT64_MAX;
    }
    return product;
}

bool blockBytes(uint64_t elements, uint64_t elementSize, uint64_t header,
                uint64_t& bytes) noexcept {
    // Ten clusters of 64 bytes behind an 8-byte header give 648. On false, bytes may hold a
    // wrapped value and must not be used.
    return !__builtin_mul_overflow(elements, elementSize, &bytes) &&
           !__builtin_add_overflow(bytes, header, &bytes);
}

ViStatus growArrayBlock(const HostRuntime& runtime, WsHandle handle, uint64_t held, uint64_t needed,
                        uint64_t elementSize, uint64_t header) noexcept {
    if (held >= needed) return VI_SUCCESS;
    uint64_t bytes = 0;
    if (!blockBytes(needed, elementSize, header, bytes)) return kOutOfMemory;
    // The ensure functions leave dimensions of 0, so an array reused before its sizes are written
    // again arrives with held 0 although its block is still large; asking for the real size spares
    // it a resize.
    if (runtime.getHandleSize(handle) >= bytes) return VI_SUCCESS;
    return runtime.setHandleSize(handle, static_cast<size_t>(bytes)) == 0 ? VI_SUCCESS
                                                                          : kOutOfMemory;
}

ViStatus ensureArray1D(const HostRuntime& runtime, WsHandle handle, uint64_t count,
                       size_t elementSize, uint8_t** data) noexcept {
    const ViStatus grown = growArrayBlock(runtime, handle, elementCountOf(handle, 1), count,
                                          elementSize, kHostArrayHeader);
    if (grown < 0) return grown;
    // Cleared only once the growth has succeeded, so a failure leaves the old count standing.
    // *handle is read afterwards because a resize may move the block.
    dimensionsOf(handle)[0] = 0;
    *data = *handle + kHostArrayHeader;
    return VI_SUCCESS;
}

ViStatus ensureInfoArray1D(const HostRuntime& runtime, WsHandle handle, uint64_t count,
                           HostWaveformInfo** data) noexcept {
    uint8_t* elements = nullptr;
    const ViStatus status =
        ensureArray1D(runtime, handle, count, sizeof(HostWaveformInfo), &elements);
    if (status >= 0) *data = reinterpret_cast<HostWaveformInfo*>(elements);
    return status;
}

ViStatus ensureInfoArray2D(const HostRuntime& runtime, WsHandle handle, uint64_t count,
                           HostWaveformInfo** data) noexcept {
    const ViStatus grown = growArrayBlock(runtime, handle, elementCountOf(handle, 2), count,
                                          sizeof(HostWaveformInfo), kHostArrayHeader);
    if (grown < 0) return grown;
    dimensionsOf(handle)[0] = 0;
    dimensionsOf(handle)[1] = 0;
    *data = reinterpret_cast<HostWaveformInfo*>(*handle + kHostArrayHeader);
    return VI_SUCCESS;
}

bool resizeRecords(WaveformRecords& records, size_t count) noexcept {
    vuerr::Status status;
    records.resize(count, status);
    const bool grown = !status.isError();
    status.release();
    return grown;
}

ValidWaveforms scanRecords(const WaveformRecords& records, uint64_t numSamples,
                           HostWaveformInfo* clusters) noexcept {
    ValidWaveforms found;
    for (size_t i = 0; i < records.size(); ++i) {
        const WaveformInfoRecord& record = records[i];
        // Later hits overwrite earlier ones, so gaps stay inside the range: sample counts of 100,
        // 0 and 50 give lastValid 2 and maxSamples 100. Invalid records are copied too, so
        // clusters needs room for every record.
        if (isValidWaveform(record, numSamples)) found.lastValid = static_cast<int64_t>(i);
        if (clusters != nullptr) vuscopews::copyToCluster(record, clusters[i]);
        if (record.sampleCount > found.maxSamples) found.maxSamples = record.sampleCount;
    }
    return found;
}

bool requireHandleRuntime(const HostRuntime& runtime, ViSession vi, ViStatus& status) noexcept {
    vuerr::Status missing;
    runtime.requireHandleFunctions(missing);
    if (!missing.isError()) return true;
    ViStatus code = missing.code;
    // The call gets the address of code, and status takes whatever value is there afterwards.
    setErrorInfoFromStatus(vi, missing, 0, &code);
    missing.release();
    status = code;
    return false;
}

ViStatus recordError(ViSession session, ViStatus code) noexcept {
    Ivi_SetErrorInfo(session, VI_FALSE, code, 0, VI_NULL);
    return code;
}

}  // namespace vuscopecommon
