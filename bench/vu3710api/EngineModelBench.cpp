// The acquisition engine's data path on the acquisition engine model: status
// processing of scripted record messages, the fetch of a long record through
// the fetch FIFO into a consumer's buffer (against memcpy of the same bytes),
// and the register traffic of settings commits. Library calls and heap
// allocations are counted alongside.
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "BusRig.h"
#include "vufpgamodel/AcquisitionModel.h"
#include "vuifw/SubsystemMap.h"
#include "vuisl/FifoFpgaHw.h"
#include "vumrecacq/AcquisitionStatusProcessor.h"
#include "vumrecacq/CommandControl.h"
#include "vumrecacq/FetchFifo.h"

namespace {

using vufpgamodel::AcquisitionModel;
using namespace vumrecacq;

// The bus rig with the engine model on the board, the engine's command
// control and status processor over the board's FIFOs, as the engine core
// builds them.
struct EngineRig : vubench::BusRig {
    explicit EngineRig(AcquisitionModel::Mode mode = AcquisitionModel::Mode::kRunning,
                       AcquisitionModel::Traits traits = AcquisitionModel::Traits{}) {
        model = AcquisitionModel::install(board, traits, mode);
        map = std::make_unique<vuifw::SubsystemMap>(*bus, status);
        vuifw::Context* engine = map->getContext(0, status)
                                     ->findSubsystem(2000, 0, status)
                                     ->findSubsystem(AcquisitionModel::kSubsystem, 0, status);
        control = std::make_unique<CommandControl>(*engine, *bus, status, 0);
        control->getHardwareTraits(traits_, false, status);
        statusFifo = std::make_unique<vuisl::FifoFpgaHw<unsigned long>>(
            session, bitfile->findResource(model->statusFifoName().c_str(), 44));
        fetchFifo = std::make_unique<vuisl::FifoFpgaHw<unsigned char>>(
            session, bitfile->findResource(model->fetchFifoName().c_str(), 38));
        processor = std::make_unique<AcquisitionStatusProcessor>(*control, *statusFifo, pending,
                                                                 table, timestamps, 2);
        processor->receiveHardwareTraits(traits_);
    }

    // Commits the settings, sizes the tables and starts the acquisition.
    void start(const HWSettings& hw) {
        control->setSettings(hw, status);
        control->commitAll(false, status);
        HWSettingsExtended extended;
        static_cast<HWSettings&>(extended) = hw;
        processor->receiveSettingsExtended(extended);
        processor->configureStatusFifo();
        table.assign(hw.recordSettings.recordSlots, RecordStatusEntry{});
        timestamps.assign(hw.recordSettings.recordSlots,
                          std::vector<uint64_t>(hw.recordSettings.timestampWordsPerRecord));
        processor->prepare();
        control->startAcquisition(status);
        processor->initiate();
    }

    static HWSettings records(uint64_t count, uint64_t slots, uint64_t slotWords, uint64_t samples,
                              bool finiteRecords = true) {
        HWSettings hw;
        hw.recordSettings.recordSlots = slots;
        hw.recordSettings.recordSlotSize = slotWords;
        hw.recordSettings.numberOfRecords = finiteRecords ? count : 0;
        hw.recordSettings.finiteSamples = true;
        hw.recordSettings.finiteRecords = finiteRecords;
        hw.recordSettings.timestampWordsPerRecord = 4;
        hw.sampleCounts.posttriggerSamples = samples;
        hw.readGrantTime = hw.writeGrantTime = 100;
        return hw;
    }

    std::shared_ptr<AcquisitionModel> model;
    std::unique_ptr<vuifw::SubsystemMap> map;
    std::unique_ptr<CommandControl> control;
    HWTraits traits_;
    std::unique_ptr<vuisl::FifoFpgaHw<unsigned long>> statusFifo;
    std::unique_ptr<vuisl::FifoFpgaHw<unsigned char>> fetchFifo;
    std::deque<RecordRequest> pending;
    std::vector<RecordStatusEntry> table;
    std::vector<std::vector<uint64_t>> timestamps;
    std::unique_ptr<AcquisitionStatusProcessor> processor;
};

// Status processing: batches of scripted record messages (start, size,
// trigger, four timestamps, correction, write address, end: 10 messages a
// record) read and interpreted by the status processor.
void BM_StatusProcessing(benchmark::State& state) {
    EngineRig rig(AcquisitionModel::Mode::kScripted);
    const uint64_t recordsPerBatch = static_cast<uint64_t>(state.range(0));
    rig.start(EngineRig::records(0, 1024, 100, 1000, false));
    const uint64_t slotBytes = 100 * 64;
    std::vector<uint64_t> batch;
    for (uint64_t r = 0; r < recordsPerBatch; ++r) {
        const uint64_t start = (r % 1024) * slotBytes;
        const uint64_t messages[][2] = {
            {kRecordStart, start},  {kRecordSize, uint64_t{1000} << 32},
            {kTriggerAddress, start}, {kTimestampWord, 1}, {kTimestampWord, 2},
            {kTimestampWord, 3},    {kTimestampWord, 4},  {kTriggerCorrection, 7},
            {kWriteAddress, start + 4000}, {kRecordEnd, 0}};
        for (const auto& m : messages) batch.insert(batch.end(), {m[0], m[1]});
    }
    auto queue = rig.model->statusQueue();
    queue->reserve(batch.size());
    long allocations = 0;
    uint64_t calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        queue->append(batch.data(), batch.size());
        const long before = vubench::allocationCount();
        const uint64_t callsBefore = rig.board.totalCalls();
        state.ResumeTiming();
        while (queue->size() > 0) rig.processor->processStatusFifo();
        allocations += vubench::allocationCount() - before;
        calls += rig.board.totalCalls() - callsBefore;
    }
    const double records = static_cast<double>(state.iterations() * recordsPerBatch);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * recordsPerBatch * 10));
    state.counters["messages/s"] = benchmark::Counter(records * 10, benchmark::Counter::kIsRate);
    state.counters["allocs/record"] = static_cast<double>(allocations) / records;
    state.counters["calls/batch"] =
        static_cast<double>(calls) / static_cast<double>(state.iterations());
    if (rig.status.isError()) state.SkipWithError("engine error");
}
BENCHMARK(BM_StatusProcessing)->Arg(100000)->Unit(benchmark::kMillisecond);

// Fetch of one long record: the record data request, the chunks of the fetch
// FIFO copied into the consumer's buffer and released, and the engine's answer.
void BM_FetchLongRecord(benchmark::State& state) {
    EngineRig rig;
    const uint64_t samples = static_cast<uint64_t>(state.range(0));
    const uint64_t pointSize = rig.traits_.pointSize;
    const uint64_t slotWords = samples * pointSize / 64 + 2;
    rig.start(EngineRig::records(1, 1, slotWords, samples));
    AcquisitionStatus acquisition;
    rig.processor->getStatus(false, acquisition);
    FetchFifo fetch(*rig.fetchFifo);
    fetch.receiveHardwareTraits(rig.traits_);
    fetch.configure();
    const uint64_t bytes = samples * rig.traits_.bytesPerSample * rig.traits_.traitWord33;
    std::vector<uint8_t> destination(bytes);
    long allocations = 0;
    uint64_t calls = 0;
    for (auto _ : state) {
        const long before = vubench::allocationCount();
        const uint64_t callsBefore = rig.board.totalCalls();
        RecordDataRequest request;
        request.length = samples * pointSize;
        rig.control->requestRecordData(request, rig.status);
        ActiveRecordRequest active;
        active.request.sampleCount = active.chunkSamples = samples;
        active.request.byteCount = active.chunkBytesLeft = bytes;
        active.request.paddingBytes = (8 - samples % 8) % 8 * pointSize;
        active.isActive = true;
        rig.pending.push_back(active.request);
        while (active.chunkBytesLeft > 0) {
            const uint8_t* data = nullptr;
            uint64_t count = 0;
            RecordDataInfo info;
            uint32_t wordBytes = 0;
            const uint64_t offset = active.bytesRead;
            fetch.readChunk(active, 10000, data, count, info, wordBytes);
            std::memcpy(destination.data() + offset, data, count);
            fetch.release(count, active.chunkBytesLeft == 0);
        }
        rig.processor->waitForRequestStatus(true, false);
        allocations += vubench::allocationCount() - before;
        calls += rig.board.totalCalls() - callsBefore;
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["allocs/record"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["calls/record"] =
        static_cast<double>(calls) / static_cast<double>(state.iterations());
    if (rig.status.isError()) state.SkipWithError("engine error");
}
BENCHMARK(BM_FetchLongRecord)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The same bytes copied by memcpy: the bound the fetch path is measured against.
void BM_MemcpyLongRecord(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0)) * 4;
    std::vector<uint8_t> source(bytes, 1), destination(bytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_MemcpyLongRecord)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// Register traffic of CommandControl::commitAll: library calls of a commit
// without force when nothing changed, and of a forced commit.
void BM_CommitAll(benchmark::State& state) {
    EngineRig rig;
    const bool force = state.range(0) != 0;
    rig.control->setSettings(EngineRig::records(3, 3, 100, 1000), rig.status);
    rig.control->commitAll(false, rig.status);
    const uint64_t before = rig.board.totalCalls();
    for (auto _ : state) rig.control->commitAll(force, rig.status);
    state.counters["library_calls"] =
        static_cast<double>(rig.board.totalCalls() - before) /
        static_cast<double>(state.iterations());
    if (rig.status.isError()) state.SkipWithError("engine error");
}
BENCHMARK(BM_CommitAll)->Arg(0)->Arg(1);

}  // namespace
