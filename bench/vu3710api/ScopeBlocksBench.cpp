// The scope FPGA blocks on the fetch and record paths: per fetch, the enabled
// mask and an unchanged channel selection (no bus operation) against the bare
// slot computation in the same run; per record, timestamp decoding of four
// words against a loop that only sums them, with allocations counted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "BusRig.h"
#include "vu3710API/hardware/UmbraDavuvDefaultFpgaResources.h"
#include "vuDavuvFPGA_cpp/TimestampUtilities.h"
#include "vuifw/SubsystemMap.h"

namespace {

// Shared by the rig and the bare computation, so both work on the same slot count.
constexpr uint32_t kSlots = 2;
constexpr size_t kRecords = 100000;

// The constructor makes the selection that the fetch benchmark later repeats: two slots, channels
// 0b11 enabled, channel mask 0b01 fetched. If these arguments differed from the benchmark's, its
// first call would be a changed selection.
struct ScopeRig : vubench::BusRig {
    ScopeRig() {
        map = std::make_unique<vuifw::SubsystemMap>(*bus, status);
        vuifw::Context* boardContext = map->getContext(0, status)->findSubsystem(2000, 0, status);
        blocks = std::make_unique<vu3710API::UmbraDavuvDefaultFpgaResources>(session, *bus,
                                                                             *boardContext);
        blocks->getDatapathControl().setEnabledChannels(0b11);
        blocks->getFetchChannelSelect().selectChannels(kSlots, 0b11, 0b01);
    }
    // Declared before the blocks so that it is destroyed after them, since they were built on one
    // of its contexts.
    std::unique_ptr<vuifw::SubsystemMap> map;
    std::unique_ptr<vu3710API::UmbraDavuvDefaultFpgaResources> blocks;
};

void BM_FetchBareSlotComputation(benchmark::State& state) {
    uint32_t fetch = 0b01;
    for (auto _ : state) {
        // Makes the compiler treat the mask as unknown, otherwise the settings could be computed
        // at compile time.
        benchmark::DoNotOptimize(fetch);
        const vuDavuvFPGA::FetchChannelSelectSettings settings(kSlots, 0b11, fetch);
        benchmark::DoNotOptimize(settings.slotSelectMask);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FetchBareSlotComputation);

void BM_FetchUnchangedSelection(benchmark::State& state) {
    ScopeRig rig;
    auto& datapath = rig.blocks->getDatapathControl();
    auto& select = rig.blocks->getFetchChannelSelect();
    // Taken after the rig is built, so the calls of its setup are not charged to the fetches.
    const uint64_t calls = rig.board.totalCalls();
    uint32_t fetch = 0b01;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fetch);
        const uint32_t enabled = datapath.getEnabledChannelMask();
        benchmark::DoNotOptimize(select.selectChannels(kSlots, enabled, fetch));
    }
    // library_calls per fetch: 0 when nothing changed.
    rig.report(state, calls);
}
BENCHMARK(BM_FetchUnchangedSelection);

// kRecords records of four words: start, reference, sub-sample offset and
// synchronized reference.
std::vector<std::vector<uint64_t>> records() {
    std::vector<std::vector<uint64_t>> result(kRecords);
    for (size_t i = 0; i < kRecords; ++i) {
        // The top three bits number the words 1 to 4 and the rest carries the value. Record 5
        // holds the values 5, 12, 0x08000000 and 14; indices below 100000 never reach the number
        // bits.
        result[i] = {(uint64_t{1} << 61) | i, (uint64_t{2} << 61) | (i + 7),
                     (uint64_t{3} << 61) | 0x08000000u, (uint64_t{4} << 61) | (i + 9)};
    }
    return result;
}

// Runs either per-record function over the same words, so the sum and the decoding differ only in
// the work per record.
template <typename PerRecord>
void recordLoop(benchmark::State& state, PerRecord perRecord) {
    const auto words = records();
    // Read once the records exist, because each of them allocates its own vector.
    const long allocations = vubench::allocationCount();
    for (auto _ : state) {
        for (const auto& record : words) perRecord(record);
    }
    // One iteration walks all records, so 3 iterations count as 300000.
    const double records = static_cast<double>(state.iterations()) * kRecords;
    state.counters["allocations_per_record"] =
        static_cast<double>(vubench::allocationCount() - allocations) / records;
    state.SetItemsProcessed(static_cast<int64_t>(records));
}

void BM_RecordWordSum(benchmark::State& state) {
    recordLoop(state, [](const std::vector<uint64_t>& record) {
        uint64_t sum = 0;
        for (const uint64_t word : record) sum += word;
        // Keeps the otherwise unused sum from being removed together with its loop.
        benchmark::DoNotOptimize(sum);
    });
}
BENCHMARK(BM_RecordWordSum);

void BM_DecodeRecordTimestamps(benchmark::State& state) {
    recordLoop(state, [](const std::vector<uint64_t>& record) {
        benchmark::DoNotOptimize(vuDavuvFPGA::decodeRecordTimestamps(record));
    });
}
BENCHMARK(BM_DecodeRecordTimestamps);

}  // namespace
