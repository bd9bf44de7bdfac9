/*
 * Runs the multi-record acquisition facade against fakes of its register windows, register bus and
 * two FIFOs, so that a test scripts the engine's messages by hand. The fixture builds the facade
 * and keeps raw pointers to the FIFOs it opened. A test then usually configures, initiates, pushes
 * status messages for the records it wants, and fetches. The facade learns about records from the
 * status FIFO and takes sample bytes from the fetch FIFO, which a recording consumer collects.
 * Raised errors are caught and compared by code and by text.
 */
#include "hsaiMrecacq/MultirecordAcquisition.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "vu3710api/vumrecacq/FakeEngineBus.h"
#include "vu3710api/vumrecacq/FakeFifo.h"
#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vumrecacq/EngineErrors.h"

namespace multirecord_acquisition_test {

namespace {

using namespace vumrecacq;
using hsaiMrecacq::MultirecordAcquisition;
using vumrecacq_test::debugMember;
using vumrecacq_test::raisedBy;

// The error codes are written as unsigned hex but compared as signed 32-bit values: 0xBFFA4016
// becomes -1074118634, the number that FetchErrors also looks for in the error text.
constexpr int32_t code(uint32_t value) { return static_cast<int32_t>(value); }

// The FPGA's register windows: the acquisition block is a child window.
class FakeFpga : public vumrecacq_test::FakeEngineWindow {
  public:
    vumrecacq_test::FakeEngineWindow* block = nullptr;
    // Only type 100 with a block set finds a window. Otherwise the status carries 0xBFFA8185 and
    // the result is null, which is how a board without an acquisition block is played.
    vuifw::ContextInterface* findSubsystem(uint16_t type, uint8_t, Status& status) override {
        if (type == 100 && block != nullptr) return block;
        status.setCode(static_cast<int32_t>(0xBFFA8185u), "test", "fpga", 0);
        return nullptr;
    }
};

template <typename T>
class TrackedFifo : public vumrecacq_test::FakeFifo<T> {
  public:
    using Status = typename vumrecacq_test::FakeFifo<T>::Status;
    // Points at a flag outside the FIFO, since the FIFO itself can't be asked once it is gone. The
    // flag must outlive the FIFO.
    bool* destroyed = nullptr;
    std::function<void()> onAcquire;
    ~TrackedFifo() override {
        if (destroyed != nullptr) *destroyed = true;
    }
    // The hook runs before the elements are handed out, so a test can push to the other FIFO at
    // the very moment a read begins.
    void acquireReadElements(T** out, size_t count, uint32_t timeoutMs, size_t* acquired,
                             size_t* remaining, Status& status) override {
        if (onAcquire) onAcquire();
        vumrecacq_test::FakeFifo<T>::acquireReadElements(out, count, timeoutMs, acquired,
                                                         remaining, status);
    }
};

// Gives the facade ownership of each FIFO but keeps a raw pointer for the test to fill it through.
// Those pointers dangle once the engine is destroyed; the two destroyed flags stay readable.
class FakeResources : public hsaiMrecacq::EngineResources {
  public:
    std::vector<std::pair<std::string, int32_t>> lookups;
    TrackedFifo<unsigned long>* statusFifo = nullptr;
    TrackedFifo<unsigned char>* fetchFifo = nullptr;
    bool statusDestroyed = false;
    bool fetchDestroyed = false;

    uint32_t findFifo(uint32_t, const char* name, int32_t type) override {
        lookups.emplace_back(name, type);
        // The number is the count of lookups so far: 1 for the first name, 2 for the second, and
        // so never 0.
        return static_cast<uint32_t>(lookups.size());
    }
    std::unique_ptr<vuisl::Fifo<unsigned long>> openStatusFifo(uint32_t, uint32_t) override {
        auto fifo = std::make_unique<TrackedFifo<unsigned long>>();
        fifo->destroyed = &statusDestroyed;
        statusFifo = fifo.get();
        return fifo;
    }
    std::unique_ptr<vuisl::Fifo<unsigned char>> openFetchFifo(uint32_t, uint32_t) override {
        auto fifo = std::make_unique<TrackedFifo<unsigned char>>();
        fifo->destroyed = &fetchDestroyed;
        fetchFifo = fifo.get();
        return fifo;
    }
};

class RecordingConsumer : public DataConsumerStrategyInterface {
  public:
    std::vector<uint8_t> bytes;
    // Reports the whole length as consumed, so nothing is offered back, and a test can compare the
    // collected bytes with what it put in the fetch FIFO.
    uint64_t consume(const void* data, uint64_t length, uint64_t) override {
        const auto* first = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), first, first + length);
        return length;
    }
    void directTransferDone(uint32_t, uint64_t, uint64_t) override {}
    void reservedHook() override {}
    bool wantsDirectTransfer() override { return false; }
};

// The register bus of an engine that answers a status update request with
// a write-address message, as the FPGA does.
class StatusAnsweringBus : public vumrecacq_test::FakeEngineBus {
  public:
    // Null until build() has constructed the engine, because the engine opens the FIFO itself.
    // Requests written during construction therefore get no answer.
    vumrecacq_test::FakeFifo<unsigned long>* statusFifo = nullptr;
    uint64_t writeAddress = 0;
    void writeMultiple(const vuifw::WriteRequest* requests, size_t count, bool acknowledged,
                       Status& status, int32_t timeoutMs) override {
        // The base class goes first so that the write is logged; the answer is then in the FIFO
        // before this call returns, and the engine can read it at once.
        FakeEngineBus::writeMultiple(requests, count, acknowledged, status, timeoutMs);
        for (size_t i = 0; i < count; ++i)
            if (requests[i].address == 2 && requests[i].value == 0x08 && statusFifo != nullptr)
                statusFifo->push({kWriteAddress, writeAddress});
    }
};

class FacadeTest : public ::testing::Test {
  protected:
    vumrecacq_test::FakeEngineWindow block;
    FakeFpga fpga;
    StatusAnsweringBus bus;
    FakeResources resources;
    // Declared last so that it is destroyed first: its teardown still writes to the bus and sets
    // the flags in resources.
    std::unique_ptr<MultirecordAcquisition> engine;

    void build(bool withBlock = true) {
        fpga.block = withBlock ? &block : nullptr;
        engine = std::make_unique<MultirecordAcquisition>(1, bus, fpga, 0, resources);
        bus.statusFifo = resources.statusFifo;
    }
    HWTraits traits() {
        nVUAPALS100::tStatus status;
        // Reads the traits through a command control of its own on the same fake block and bus,
        // because commitPortion() takes them as an argument.
        CommandControl control(block, bus, status, 0);
        HWTraits result;
        control.getHardwareTraits(result, false, status);
        return result;
    }
    void configure(uint64_t records = 3, uint64_t samples = 100) {
        uint64_t fit = 0, max = 0;
        // Bounded records and samples, no pretrigger, 4 timestamp words a record and a status FIFO
        // for 100 records. The last two return in the FIFO depth checked by CommitPortions.
        engine->configureAcquisition(true, true, records, samples, 0, 0, false, 4, 100, fit, max);
    }
    // Record n complete: samples of 2 bytes from address start, one timestamp word.
    void record(uint64_t start, uint64_t samples, bool triggerCorrection = true) {
        auto& f = *resources.statusFifo;
        // Messages are pairs of tag and payload. The size payload holds the sample count in its
        // upper 32 bits, and the trigger address equals the start, so the trigger sits on the
        // first sample.
        f.push({kRecordStart, start, kRecordSize, samples << 32, kTimestampWord, 0x77,
                kTriggerAddress, start});
        // Without this message the record still ends, but its trigger position never becomes
        // final.
        if (triggerCorrection) f.push({kTriggerCorrection, 0});
        // The write address moves past the data before the record is closed: 100 samples from
        // address 0 give 0 + 2 * 100 = 200.
        f.push({kWriteAddress, start + 2 * samples, kRecordEnd, 0});
    }
    uint64_t firstSample = 0;
    uint64_t words[4] = {};
    uint64_t written = 0;
    void fetch(uint64_t record, uint32_t selector, uint64_t count, int32_t timeoutMs,
               DataConsumerStrategyInterface& consumer, uint64_t* buffer) {
        engine->fetchRecord(record, selector, count, timeoutMs, 0, consumer, firstSample, buffer,
                            4, 4, written, false);
    }
};

TEST_F(FacadeTest, WithoutAnAcquisitionBlockEveryEntryPointFails) {
    build(false);
    EXPECT_FALSE(engine->isComplete());
    RecordingConsumer consumer;
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { engine->initiate(); },
             [&] { engine->getStatus(); },
             [&] { fetch(0, 0, 10, 0, consumer, words); },
             [&] { engine->getMemorySize(); },
         }) {
        const auto raised = raisedBy(call);
        EXPECT_EQ(raised.code, vuerr::kResourceNotFound);
        EXPECT_TRUE(raised.has("nVUAPALS100_tStatus_kResourceNotFound"));
    }
    // Not even a FIFO was looked up, so construction gives up on a missing block before it touches
    // the resources.
    EXPECT_TRUE(resources.lookups.empty());
}

TEST_F(FacadeTest, ConstructionOpensBothFifosAndStopsTheEngine) {
    build();
    ASSERT_TRUE(engine->isComplete());
    ASSERT_EQ(resources.lookups.size(), 2u);
    EXPECT_EQ(resources.lookups[0], std::make_pair(std::string("acq.status fifo 4"), 44));
    EXPECT_EQ(resources.lookups[1], std::make_pair(std::string("acq.fetch fifo 3"), 38));
    ASSERT_FALSE(bus.log.empty());
    const auto& last = bus.log.back();
    EXPECT_EQ(last.offsets, std::vector<uint64_t>{2});
    EXPECT_EQ(last.values, std::vector<uint64_t>{0x04});
    EXPECT_EQ(engine->committedSettings(), MultirecordAcquisition::defaultSettings());
    // The engine counts its memory in 8-byte units; the facade gives bytes.
    EXPECT_EQ(engine->getMemorySize(), uint64_t{8} << 24);
}

TEST_F(FacadeTest, ChannelCountReexpressesTheTraits) {
    bus.setTraits(4, 64, uint64_t{1} << 24, 2, 2);
    build();
    uint64_t records, slots, slotSize, fit, max, samples, pre;
    // A channel count of 0 keeps the traits as they were read.
    auto calculate = [&](uint32_t channels, uint64_t n) {
        engine->calculateSettings(true, true, 1, n, 0, 0, true, 0, 10000, channels, false, records,
                                  slots, slotSize, fit, max, samples, pre);
    };
    calculate(0, 1001);
    // 1001 / 4 is 250.25, rounded up to 251 clocks: 251 * 4 = 1004.
    EXPECT_EQ(samples, 1004u);  // 4 samples per clock as read
    calculate(1, 1001);
    // 1001 / 8 is 125.125, rounded up to 126 clocks: 126 * 8 = 1008.
    EXPECT_EQ(samples, 1008u);  // one channel: 8 samples per clock
    const auto raised = raisedBy([&] { calculate(3, 1001); });
    EXPECT_EQ(raised.code, vuerr::kInvalidParameter);
    EXPECT_TRUE(raised.has(debugMember("one or more arguments are invalid")));
    EXPECT_EQ(engine->committedSettings(), MultirecordAcquisition::defaultSettings());
}

TEST_F(FacadeTest, CalculationWithoutValidationDoesNotRejectOrStore) {
    build();
    uint64_t records, slots, slotSize, fit, max, samples, pre;
    // 0 records of a bounded acquisition: refused on this path too.
    EXPECT_EQ(raisedBy([&] {
                  engine->calculateSettings(true, true, 0, 1000, 0, 0, true, 0, 10000, 0, false,
                                            records, slots, slotSize, fit, max, samples, pre);
              }).code,
              code(0xBFFA8102u));
    // More pretrigger than samples passes without validation, fails the commit.
    EXPECT_NO_THROW(engine->calculateSettings(true, true, 2, 100, 200, 0, true, 0, 10000, 0,
                                              false, records, slots, slotSize, fit, max, samples,
                                              pre));
    EXPECT_EQ(engine->committedSettings(), MultirecordAcquisition::defaultSettings());
    // A valid configuration first, so that there is a coerced result which the failing one below
    // could disturb.
    configure();
    const AcquisitionSettings coerced = engine->coercedSettings();
    uint64_t fitOut = 0, maxOut = 0;
    EXPECT_NE(raisedBy([&] {
                  engine->configureAcquisition(true, true, 2, 100, 200, 0, false, 4, 100, fitOut,
                                               maxOut);
              }).code,
              0);
    // The requested settings are stored before they are validated, so they show the refused 200,
    // while the coerced ones stay those of the last commit that succeeded.
    EXPECT_EQ(engine->committedSettings().pretriggerSamples, 200u);
    EXPECT_EQ(engine->coercedSettings(), coerced);
}

TEST_F(FacadeTest, CommitPortions) {
    build();
    configure();
    AcquisitionSettings settings = engine->committedSettings();
    settings.readGrantTime = 50;
    const auto raised = raisedBy([&] { engine->commitPortion(settings, 6, traits()); });
    EXPECT_EQ(raised.code, vuerr::kInvalidParameter);
    EXPECT_TRUE(raised.has(debugMember("invalid commit portion")));
    // The settings are stored even though the portion number is then refused.
    EXPECT_EQ(engine->committedSettings().readGrantTime, 50u);
    // Portion 0 alone makes the engine configured: initiate succeeds.
    EXPECT_NO_THROW(engine->initiate());
    // (4 + 5) * 2 * 100 = 1800 elements, where 4 is the timestamp words a record and 100 the
    // records that configure() asked for.
    EXPECT_EQ(resources.statusFifo->configuredDepths.back(), (4u + 5) * 2 * 100);
}

TEST_F(FacadeTest, FetchesARecordIntoTheConsumer) {
    build();
    configure();
    engine->initiate();
    record(0, 100);
    // 100 samples of 2 bytes. Each byte holds its own index, and 199 still fits in a byte, so a
    // lost or swapped byte would show.
    for (int i = 0; i < 200; ++i) resources.fetchFifo->elements.push_back(static_cast<uint8_t>(i));
    // The FPGA answers the request once the data are being read.
    resources.fetchFifo->onAcquire = [&] {
        resources.statusFifo->push({kRequestStatus, 0});
        resources.fetchFifo->onAcquire = nullptr;
    };
    RecordingConsumer consumer;
    fetch(0, 0, 100, 1000, consumer, words);
    ASSERT_EQ(consumer.bytes.size(), 200u);
    EXPECT_EQ(consumer.bytes[199], 199);
    EXPECT_EQ(firstSample, 0u);
    EXPECT_EQ(written, 1u);
    EXPECT_EQ(words[0], 0x77u);
    EXPECT_EQ(engine->getStatus().recordsAcquired, 1u);
    // Selector 3 counts from the end of the 100 samples written: offset -10 starts at sample 90,
    // which leaves 10.
    EXPECT_EQ(engine->getAvailableSamples(0, 3, -10), 10u);
}

TEST_F(FacadeTest, FetchErrors) {
    build();
    configure();
    engine->initiate();
    RecordingConsumer consumer;
    // The buffer is null although room for 4 timestamp words is claimed; this is refused although
    // no record has arrived yet.
    EXPECT_EQ(raisedBy([&] { fetch(0, 0, 10, 0, consumer, nullptr); }).code,
              vuerr::kSoftwareFault);
    const auto timeout = raisedBy([&] { fetch(0, 0, 10, -2, consumer, words); });
    EXPECT_EQ(timeout.code, code(0xBFFA810Du));
    EXPECT_TRUE(timeout.has("kErrorInvalidTimeout"));
    // An acquired record whose trigger correction never came.
    record(0, 100, false);
    // A time-out of -1 waits without limit, yet the fetch must raise here: the record has ended,
    // and waiting longer would hang the test.
    const auto trigger = raisedBy([&] { fetch(0, 1, 10, -1, consumer, words); });
    EXPECT_EQ(trigger.code, code(0xBFFA4016u));
    EXPECT_TRUE(trigger.has("-1074118634"));
    // The same record relative to its start is served.
    EXPECT_EQ(raisedBy([&] { fetch(0, 0, 0, -1, consumer, words); }).code, 0);
    EXPECT_EQ(written, 1u);
}

TEST_F(FacadeTest, OverwrittenRecordFailsAfterTheWait) {
    build();
    // Even at one byte a sample this is 1000000000 bytes against 134217728 of memory, so fewer
    // than 100 slots fit and records must reuse them.
    configure(100, 10'000'000);
    engine->initiate();
    uint64_t start = 0;
    const uint64_t slots = engine->coercedSettings().recordSlotsThatFit;
    ASSERT_GT(slots, 0u);
    ASSERT_LT(slots, 100u);
    // One record more than there are slots, so the last one takes the slot of record 0. Steps of
    // 256 keep the 200-byte records apart.
    for (uint64_t n = 0; n <= slots; ++n, start += 256) record(start, 100);
    RecordingConsumer consumer;
    const auto raised = raisedBy([&] { fetch(0, 0, 10, 0, consumer, words); });
    EXPECT_EQ(raised.code, code(0xBFFA8113u));
}

TEST_F(FacadeTest, AbortEndsTheWaitAfterOnePass) {
    build();
    configure();
    engine->initiate();
    // The record has started but no data were written, so there is nothing to deliver when the
    // wait ends.
    resources.statusFifo->push({kRecordStart, 0, kRecordSize, uint64_t{100} << 32});
    engine->abort();
    RecordingConsumer consumer;
    // With -1 this would wait for ever if abort() did not end it. It returns without an error and
    // without samples.
    fetch(0, 0, 10, -1, consumer, words);
    EXPECT_TRUE(consumer.bytes.empty());
    EXPECT_EQ(firstSample, 0u);
}

TEST_F(FacadeTest, TeardownDeletesEveryPartWhenAbortFails) {
    build();
    // Makes the bus fail, so the abort that teardown attempts can't succeed. The error must not
    // leave the destructor, nor keep the FIFOs from being deleted.
    bus.failWith = -52007;
    EXPECT_NO_THROW(engine.reset());
    EXPECT_TRUE(resources.statusDestroyed);
    EXPECT_TRUE(resources.fetchDestroyed);
}

}  // namespace

}  // namespace multirecord_acquisition_test
