// The acquisition engine's data and control paths on in-process stand-ins of
// the FPGA: the record fetch loop (fetch FIFO, fetch manager, consumer)
// against memcpy of the same bytes, the status processor's message rate, and
// the register transactions of a settings commit.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "../../tests/vu3710api/vumrecacq/EngineFakes.h"
#include "../../tests/vu3710api/vumrecacq/FakeEngineBus.h"
#include "../../tests/vu3710api/vumrecacq/FakeFifo.h"
#include "hsaiMrecacq/MultirecordAcquisition.h"
#include "vumrecacq/AcquisitionStatusProcessor.h"
#include "vumrecacq/CommandControl.h"
#include "vumrecacq/FetchManager.h"

namespace {

using namespace vumrecacq;

// A FIFO that never copies: reads hand out a pointer into a fixed buffer of
// record bytes, and status reads serve a prepared message stream.
template <typename T>
class StreamFifo final : public vumrecacq_test::FakeFifo<T> {
  public:
    using Status = typename vuisl::Fifo<T>::Status;
    std::vector<T> data;
    // Counted in elements of T, not bytes. Only read() moves it; a benchmark sets it to 0 to play
    // the same stream again.
    size_t position = 0;

    // Copies out and advances, unlike acquireReadElements. A request beyond the end is cut short
    // without an error: with 10 elements, position 8 and count 4, it copies 2 and reports 0
    // remaining.
    void read(T* out, size_t count, uint32_t, size_t* remaining, Status&) override {
        const size_t n = std::min(count, data.size() - position);
        // An empty vector may have a null data(), which memcpy must not be given even for a length
        // of zero.
        if (n != 0) std::memcpy(out, data.data() + position, n * sizeof(T));
        position += n;
        if (remaining != nullptr) *remaining = data.size() - position;
    }
    // Hands out the start of the buffer on each call and leaves position alone, so one record's
    // bytes serve any number of iterations. A count above data.size() acquires only data.size()
    // elements.
    void acquireReadElements(T** out, size_t count, uint32_t, size_t* acquired, size_t* remaining,
                             Status&) override {
        *out = data.data();
        *acquired = std::min(count, data.size());
        if (remaining != nullptr) *remaining = 0;
    }
    void releaseElements(size_t, Status&) override {}
    // Grants exactly the depth asked for, whatever the size of data.
    void configure(size_t depth, size_t* granted, Status&) override {
        if (granted != nullptr) *granted = depth;
    }
};

// Converts nothing: copies the record bytes into the caller's array.
class CopyingConsumer final : public DataConsumerStrategyInterface {
  public:
    // Keeps a pointer to the caller's vector, which must outlive the consumer and already have
    // room for a whole record: consume() neither grows it nor checks its bounds.
    explicit CopyingConsumer(std::vector<uint8_t>& destination) : destination_(&destination) {}
    // Appends the bytes from offset to length after those already written. The offset must not
    // exceed length, since the unsigned difference would wrap. The return value is the full
    // length, skipped bytes included: length 4000 and offset 100 copy 3900 bytes and return 4000.
    uint64_t consume(const void* data, uint64_t length, uint64_t offset) override {
        std::memcpy(destination_->data() + written_, static_cast<const uint8_t*>(data) + offset,
                    length - offset);
        written_ += length - offset;
        return length;
    }
    void directTransferDone(uint32_t, uint64_t, uint64_t) override {}
    void reservedHook() override {}
    bool wantsDirectTransfer() override { return false; }
    // Needed before each record. Without it the next record would be written behind the last one,
    // past the end of a destination sized for one record.
    void restart() { written_ = 0; }

  private:
    std::vector<uint8_t>* destination_;
    uint64_t written_ = 0;
};

// One record per iteration: wait, request, read chunks, consume, release.
void BM_FetchRecordLoop(benchmark::State& state) {
    const uint64_t samples = static_cast<uint64_t>(state.range(0));
    vumrecacq_test::FakeCommandControl control;
    vumrecacq_test::FakeStatusProcessor processor;
    // Describes a record that is already complete, so the loop measures the engine's own work and
    // not the arrival of samples. The last index is inclusive: 1000 samples end at index 999.
    RecordInfo info;
    info.state = kAcquired;
    info.samplesWritten = samples;
    info.lastSampleIndex = samples - 1;
    processor.script = {info};
    // Reserved ahead of the allocation count, so that growth of this list does not show up as
    // engine allocations during the first 1,048,576 entries.
    processor.requestStatusWaits.reserve(1 << 20);
    StreamFifo<unsigned char> fifo;
    // Each sample takes four bytes here, so 1000 samples make 4000 bytes. The FIFO depth, the
    // destination and the bytes reported below use the same factor and must change together.
    fifo.data.assign(samples * 4, 0x5A);
    // Four entries here and four rows of timestamps, matching recordSlots below.
    std::vector<RecordStatusEntry> table(4);
    std::vector<std::vector<uint64_t>> timestamps(4, std::vector<uint64_t>(4, 1));
    RequestQueue<RecordRequest> pending;
    FetchManager manager(control, processor, fifo, table, timestamps, pending, 2);
    HWSettingsExtended settings;
    settings.recordSettings.recordSlots = 4;
    settings.recordSettings.recordSlotSize = samples;
    settings.recordSettings.finiteSamples = true;
    manager.receiveSettingsExtended(settings);
    manager.receiveHardwareTraits(vumrecacq_test::int16TwoWordTraits());
    manager.setFetchFifoConfiguration({samples * 4, 0});
    manager.applyFetchFifoConfiguration();
    std::vector<uint8_t> destination(samples * 4);
    CopyingConsumer consumer(destination);
    uint64_t calls = 0;
    const long allocationsBefore = vubench::allocationCount();
    for (auto _ : state) {
        uint64_t first = 0, available = 0;
        RecordInfo work;
        manager.waitForRecordData(0, 0, samples, 0, 0, work, first, available);
        manager.requestRecord(0, first, available, {});
        // Nothing else in this loop takes requests off the queue, so without this it would gain
        // one per iteration.
        pending.pop_front();  // the status processor's part
        consumer.restart();
        bool done = false;
        // Three calls per record plus three per chunk: a record read in one chunk reports 6
        // calls_per_record, one read in two chunks 9.
        calls += 3;
        while (!done) {
            const uint8_t* data = nullptr;
            uint64_t bytes = 0;
            RecordDataInfo chunk;
            uint32_t wordBytes = 0;
            manager.readRecordData(~uint64_t{0}, false, -1, data, bytes, chunk, done, wordBytes);
            // The data may lie in the FIFO's own buffer, so it is copied before releaseRecordData
            // gives those elements back.
            consumer.consume(data, bytes, 0);
            manager.releaseRecordData(bytes);
            calls += 3;
        }
        benchmark::DoNotOptimize(destination.data());
    }
    const double records = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * samples * 4));
    state.counters["calls_per_record"] = benchmark::Counter(static_cast<double>(calls) / records);
    state.counters["allocations_per_record"] = benchmark::Counter(
        static_cast<double>(vubench::allocationCount() - allocationsBefore) / records);
}
// The same sizes as BM_FetchRecordMemcpy, so the two byte rates can be compared pair by pair.
BENCHMARK(BM_FetchRecordLoop)->Arg(1000)->Arg(100000);

void BM_FetchRecordMemcpy(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0)) * 4;
    std::vector<uint8_t> source(bytes, 0x5A);
    std::vector<uint8_t> destination(bytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_FetchRecordMemcpy)->Arg(1000)->Arg(100000);

// 10^6 messages of 100,000 bounded records, each with four timestamp words.
void BM_StatusMessages(benchmark::State& state) {
    constexpr uint64_t kRecords = 100000;
    vumrecacq_test::FakeCommandControl control;
    StreamFifo<unsigned long> fifo;
    // Builds the stream as pairs of tag and value, ten pairs to a record. The size word packs 500
    // into the upper and 100 into the lower 32 bits. At four address units per sample, 100 samples
    // put the trigger at start + 400, and all 600 put the write address at start + 2400.
    for (uint64_t r = 0, start = 0; r < kRecords; ++r, start += 4096) {
        const unsigned long words[] = {kRecordStart,   start,        kRecordSize,    uint64_t{500} << 32 | 100,
                                       kTimestampWord, r,            kTimestampWord, r + 1,
                                       kTimestampWord, r + 2,        kTimestampWord, r + 3,
                                       kTriggerAddress, start + 400, kTriggerCorrection, 3,
                                       kWriteAddress,  start + 2400, kRecordEnd,     0};
        fifo.data.insert(fifo.data.end(), std::begin(words), std::end(words));
    }
    RequestQueue<RecordRequest> pending;
    // One entry and one row of four words per record slot; these sizes must agree with recordSlots
    // and timestampWordsPerRecord below.
    std::vector<RecordStatusEntry> table(64);
    std::vector<std::vector<uint64_t>> timestamps(64, std::vector<uint64_t>(4));
    AcquisitionStatusProcessor processor(control, fifo, pending, table, timestamps, 2);
    HWSettingsExtended settings;
    settings.recordSettings.recordSlots = 64;
    // 1024 samples at four address units each give 4096, the step between record starts in the
    // stream above.
    settings.recordSettings.recordSlotSize = 1024;
    settings.recordSettings.finiteSamples = true;
    settings.recordSettings.timestampWordsPerRecord = 4;
    processor.receiveSettingsExtended(settings);
    HWTraits traits = vumrecacq_test::int16TwoWordTraits();
    traits.samplesPerClock = 4;
    processor.receiveHardwareTraits(traits);
    long allocations = 0;
    for (auto _ : state) {
        // Rewinds the stream; otherwise the second iteration would find no messages left. The
        // processor is then prepared and initiated again before it reads.
        fifo.position = 0;
        processor.prepare();
        processor.initiate();
        // Only processStatusFifo is counted for allocations, while the measured time also covers
        // prepare and initiate.
        const long before = vubench::allocationCount();
        processor.processStatusFifo();
        allocations += vubench::allocationCount() - before;
        benchmark::DoNotOptimize(processor.currentRecord());
    }
    const double records = static_cast<double>(state.iterations() * kRecords);
    // Items are messages, ten per record, whereas the allocation counter is per record.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRecords * 10));
    state.counters["allocations_per_record"] =
        benchmark::Counter(static_cast<double>(allocations) / records);
}
BENCHMARK(BM_StatusMessages)->Unit(benchmark::kMillisecond);

// Register transactions of CommandControl::commitAll without force.
void BM_CommitAllUnchanged(benchmark::State& state) {
    vumrecacq_test::FakeEngineWindow window;
    vumrecacq_test::FakeEngineBus bus;
    nVUAPALS100::tStatus status;
    CommandControl control(window, bus, status, 0);
    HWSettings settings;
    settings.recordSettings.recordSlots = 4;
    settings.recordSettings.recordSlotSize = 1000;
    control.setSettings(settings, status);
    // This first commit happens before the log size is taken, so the counter shows only what a
    // repeated commit of the same settings still sends.
    control.commitAll(true, status);
    const size_t before = bus.log.size();
    for (auto _ : state) control.commitAll(false, status);
    state.counters["bus_transactions"] = benchmark::Counter(
        static_cast<double>(bus.log.size() - before) / static_cast<double>(state.iterations()));
    // One status serves all the commits and is looked at once, which keeps the check out of the
    // timed loop.
    if (status.isError()) state.SkipWithError("commit failed");
}
BENCHMARK(BM_CommitAllUnchanged);

// Register transactions of a whole settings commit through the facade.
class AcquisitionBlockFpga final : public vumrecacq_test::FakeEngineWindow {
  public:
    vumrecacq_test::FakeEngineWindow block;
    // Any subsystem asked for resolves to the same block. It is a member, so the pointer is valid
    // only as long as this object lives.
    vuifw::ContextInterface* findSubsystem(uint16_t, uint8_t, Status&) override { return &block; }
};

// Each FIFO opened here has no data, which suffices because the benchmark commits settings and
// fetches no records. The caller owns the FIFOs.
class StreamResources final : public hsaiMrecacq::EngineResources {
  public:
    uint32_t findFifo(uint32_t, const char*, int32_t) override { return 0; }
    std::unique_ptr<vuisl::Fifo<unsigned long>> openStatusFifo(uint32_t, uint32_t) override {
        return std::make_unique<StreamFifo<unsigned long>>();
    }
    std::unique_ptr<vuisl::Fifo<unsigned char>> openFetchFifo(uint32_t, uint32_t) override {
        return std::make_unique<StreamFifo<unsigned char>>();
    }
};

void BM_FacadeSettingsCommit(benchmark::State& state) {
    AcquisitionBlockFpga fpga;
    vumrecacq_test::FakeEngineBus bus;
    StreamResources resources;
    // The bus, window and resources are declared first and so are destroyed after the engine that
    // was given them.
    hsaiMrecacq::MultirecordAcquisition engine(1, bus, fpga, 0, resources);
    uint64_t fit = 0, max = 0;
    // Taken after construction, so transactions made while building the engine are left out. The
    // first commit is inside the loop, unlike in BM_CommitAllUnchanged, so anything it sends
    // beyond the later ones is averaged over the iterations.
    const size_t before = bus.log.size();
    for (auto _ : state)
        engine.configureAcquisition(true, true, 10, 1000, 100, 0, false, 4, 100000, fit, max);
    state.counters["bus_transactions"] = benchmark::Counter(
        static_cast<double>(bus.log.size() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FacadeSettingsCommit);

}  // namespace
