// The acquisition engine's data path on the acquisition engine model: status
// processing of scripted record messages, the fetch of records through the
// facade into an int16 consumer (against memcpy of the same bytes), and the
// register traffic of settings commits. Library calls and heap allocations
// are counted alongside.
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "hsaiMrecacq/MultirecordAcquisition.h"
#include "BusRig.h"
#include "vufpgamodel/AcquisitionModel.h"
#include "vuifw/SubsystemMap.h"
#include "vuisl/FifoFpgaHw.h"
#include "vumrecacq/AcquisitionStatusProcessor.h"
#include "vumrecacq/CommandControl.h"
#include "vusdo/fetch/DataConsumer.h"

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
    RequestQueue<RecordRequest> pending;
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

// The facade on the engine model, as the hardware object holds it.
struct FacadeRig : vubench::BusRig {
    FacadeRig() {
        model = AcquisitionModel::install(board);
        map = std::make_unique<vuifw::SubsystemMap>(*bus, status);
        vuifw::Context* boardContext = map->getContext(0, status)->findSubsystem(2000, 0, status);
        engine = std::make_unique<hsaiMrecacq::MultirecordAcquisition>(session, *bus,
                                                                        *boardContext, 0);
    }
    // The hardware's configure step for bounded records.
    void configure(uint64_t records, uint64_t samples) {
        uint64_t slotsThatFit = 0;
        uint64_t maxSamples = 0;
        engine->configureAcquisition(true, true, records, samples, 0, 0, false, 4, 100000,
                                     slotsThatFit, maxSamples);
    }

    std::shared_ptr<AcquisitionModel> model;
    std::unique_ptr<vuifw::SubsystemMap> map;
    std::unique_ptr<hsaiMrecacq::MultirecordAcquisition> engine;
};

// The fetch loop: records acquired once, then fetched one after the other
// through the facade (wait, request, fetch FIFO, fetch manager) into an
// int16 consumer's two channel arrays.
void BM_FetchRecordsInt16(benchmark::State& state) {
    FacadeRig rig;
    const uint64_t records = static_cast<uint64_t>(state.range(0));
    const uint64_t samples = static_cast<uint64_t>(state.range(1));
    rig.configure(records, samples);
    rig.engine->initiate();
    AcquisitionStatus acquisition;
    while (!acquisition.done) acquisition = rig.engine->getStatus();
    std::vector<int16_t> channels[2] = {std::vector<int16_t>(samples),
                                        std::vector<int16_t>(samples)};
    void* buffers[2] = {channels[0].data(), channels[1].data()};
    const std::vector<vudatamanip::StaticCastModifier> casts(2);
    vusdo::Int16FromWideConsumer consumer(2, &casts);
    uint64_t timestamps[4] = {};
    long allocations = 0;
    uint64_t calls = 0;
    for (auto _ : state) {
        const long before = vubench::allocationCount();
        const uint64_t callsBefore = rig.board.totalCalls();
        for (uint64_t record = 0; record < records; ++record) {
            consumer.setDestination(buffers, 2, samples);
            uint64_t first = 0;
            uint64_t words = 0;
            rig.engine->fetchRecord(record, 2, samples, 1000, 0, consumer, first, timestamps, 4,
                                    4, words, false);
        }
        allocations += vubench::allocationCount() - before;
        calls += rig.board.totalCalls() - callsBefore;
        benchmark::DoNotOptimize(channels[0].data());
    }
    const double fetched = static_cast<double>(state.iterations() * records);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * records * samples * 4));
    state.counters["allocs/record"] = static_cast<double>(allocations) / fetched;
    state.counters["calls/record"] = static_cast<double>(calls) / fetched;
}
BENCHMARK(BM_FetchRecordsInt16)
    ->Args({16, 65536})
    ->Args({1, 1 << 20})
    ->Unit(benchmark::kMillisecond);

// The same bytes copied by memcpy: the bound the fetch path is measured against.
void BM_MemcpyRecords(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0) * state.range(1)) * 4;
    std::vector<uint8_t> source(bytes, 1), destination(bytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_MemcpyRecords)->Args({16, 65536})->Args({1, 1 << 20})->Unit(benchmark::kMillisecond);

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

namespace {

// Register traffic of a whole settings commit through the facade: portion 0
// is committed with force and the traits are read again around it.
void BM_ConfigureAcquisition(benchmark::State& state) {
    FacadeRig rig;
    uint64_t transactions = 0;
    rig.configure(3, 1000);
    // Every register-bus transaction writes the instruction FIFO once.
    rig.board.setCallLogging(true);
    rig.board.clearCalls();
    const uint64_t before = rig.board.totalCalls();
    for (auto _ : state) {
        rig.configure(3, 1000);
        state.PauseTiming();
        transactions += rig.board.callCount("VuFpgaDll_WriteFifoU64");
        rig.board.clearCalls();
        state.ResumeTiming();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["library_calls"] =
        static_cast<double>(rig.board.totalCalls() - before) / iterations;
    state.counters["bus_transactions"] = static_cast<double>(transactions) / iterations;
}
BENCHMARK(BM_ConfigureAcquisition);

}  // namespace
