/*
 * Gives a fetch one host sample array per waveform, then trims the host's cluster and information
 * arrays to what was fetched. prepare makes or reuses the sample handles, sizes them and hands out
 * their element addresses with a contiguous block of records; finish reads those records to fill
 * in the clusters. heldClusters_ links the two: finish looks for surplus sample handles up to that
 * bound, so it must not fall below the clusters that may own one.
 */
#include "entrypoints/ClusterArrayBuffer.h"

#include "entrypoints/WSNDBuffer.h"
#include "vuDavuvCommon/DriverStatusCodes.h"

namespace vuscopecommon {

namespace {

constexpr size_t kNewSampleArrayBytes = 16;

}  // namespace

WsHandle newSampleArray(const HostRuntime& runtime) noexcept {
    WsHandle handle = runtime.newHandle(kNewSampleArrayBytes);
    if (handle != nullptr) dimensionsOf(handle)[0] = 0;
    return handle;
}

tClusterArrayBuffer::tClusterArrayBuffer(const HostRuntime& runtime, ViSession session,
                                         int32_t sampleType, WsHandle clusters,
                                         WsHandle infos) noexcept
    : runtime_(runtime),
      clusters_(clusters),
      infos_(infos),
      session_(session),
      sampleType_(sampleType),
      heldClusters_(dimensionsOf(clusters)[0]) {}

// Clearing the pointer after disposal keeps a later pass over the same cluster from disposing its
// handle twice. A negative from starts at 0, and an empty range does nothing.
void tClusterArrayBuffer::disposeSamples(int64_t from, int64_t to) noexcept {
    for (int64_t i = from < 0 ? 0 : from; i < to; ++i) {
        HostWaveformCluster* c = cluster(static_cast<size_t>(i));
        if (c->samples != nullptr) runtime_.disposeHandle(c->samples);
        c->samples = nullptr;
    }
}

ViStatus tClusterArrayBuffer::rebuildClusters(size_t count) noexcept {
    disposeSamples(0, dimensionsOf(clusters_)[0]);
    heldClusters_ = 0;
    uint8_t* elements = nullptr;
    if (ensureArray1D(runtime_, clusters_, count, sizeof(HostWaveformCluster), &elements) < 0)
        return kOutOfMemory;
    // The pointers are all cleared before the first handle is made, so a failure midway leaves
    // null in the clusters not reached. If the third of four handles fails, heldClusters_ is 2.
    for (size_t i = 0; i < count; ++i) cluster(i)->samples = nullptr;
    for (size_t i = 0; i < count; ++i) {
        cluster(i)->samples = newSampleArray(runtime_);
        if (cluster(i)->samples == nullptr) return recordError(session_, kOutOfMemory);
        ++heldClusters_;
    }
    return VI_SUCCESS;
}

ViStatus tClusterArrayBuffer::prepare(int32_t, uint64_t numSamples, int32_t numWaveforms,
                                      int32_t multiplier, SamplePointers& pointers,
                                      WaveformInfoRecord** info) {
    numSamples_ = numSamples;
    multiplier_ = multiplier;
    uint64_t perWaveform = 0;
    if (!samplesPerWaveform(numSamples, multiplier, perWaveform)) return kOutOfMemory;
    const size_t count = numWaveforms > 0 ? static_cast<size_t>(numWaveforms) : 0;
    // An array that is already long enough is kept: with 5 clusters for 3 waveforms heldClusters_
    // stays 5, and finish disposes the surplus handles.
    if (dimensionsOf(clusters_)[0] < numWaveforms) {
        if (const ViStatus rebuilt = rebuildClusters(count); rebuilt < 0) return rebuilt;
    }
    if (!pointRows(session_, pointers, count, nullptr, 0)) return kOutOfMemory;
    const size_t elementSize = sampleElementSize(sampleType_);
    for (size_t i = 0; i < count; ++i) {
        HostWaveformCluster* c = cluster(i);
        if (c->samples == nullptr) c->samples = newSampleArray(runtime_);
        if (c->samples == nullptr) return recordError(session_, kOutOfMemory);
        uint8_t* elements = nullptr;
        if (const ViStatus sized =
                ensureArray1D(runtime_, c->samples, perWaveform, elementSize, &elements);
            sized < 0) {
            return recordError(session_, sized);
        }
        pointers[i] = elements;
    }
    // Sized last, so that when a first prepare fails earlier, records_ is still empty and finish
    // fills no cluster.
    if (!resizeRecords(records_, count)) return recordError(session_, kOutOfMemory);
    *info = records_.data();
    capacity_ = perWaveform;
    return VI_SUCCESS;
}

void tClusterArrayBuffer::finish(ViStatus) {
    const size_t count = records_.size();
    HostWaveformInfo* infos = nullptr;
    int64_t valid = 0;
    if (ensureInfoArray1D(runtime_, infos_, count, &infos) >= 0) {
        const ValidWaveforms found = scanRecords(records_, numSamples_, infos);
        // The cut follows the last valid waveform, not the number of valid ones: with indexes 0
        // and 2 valid out of 4, valid is 3 and the cluster at index 1 stays.
        valid = found.lastValid + 1;
        for (size_t i = 0; i < count; ++i) {
            HostWaveformCluster* c = cluster(i);
            c->t0 = records_[i].relativeStartTime;
            c->dt = records_[i].sampleInterval;
            dimensionsOf(c->samples)[0] =
                limitedCount(records_[i].sampleCount, multiplier_, capacity_);
        }
    }
    dimensionsOf(infos_)[0] = static_cast<int32_t>(valid);
    disposeSamples(valid, heldClusters_);
    dimensionsOf(clusters_)[0] = static_cast<int32_t>(valid);
}

}  // namespace vuscopecommon
