// The multi-record acquisition facade end to end on the acquisition engine
// model: configure, initiate, acquire, fetch into the callers' int16 and
// scaled arrays, and compare with the pattern the model wrote; with records
// acquired while the fetch waits, trigger-relative fetches, time-outs and an
// abort.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hsaiMrecacq/MultirecordAcquisition.h"
#include "vu3710api/vumrecacq/EngineModelRig.h"
#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vumrecacq/EngineRegisters.h"
#include "vusdo/fetch/DataConsumer.h"

namespace {

using hsaiMrecacq::MultirecordAcquisition;
using vumrecacq_test::AcquisitionModel;
using vumrecacq_test::debugMember;
using vumrecacq_test::raisedBy;

constexpr int32_t code(uint32_t value) {
    return static_cast<int32_t>(value);
}

// Engine selectors of the fetch reference.
enum Selector : uint32_t { kStart = 0, kTrigger = 1, kFirstPretrigger = 2 };

// One fetch's destination: both channels of a record, raw and scaled.
struct Fetched {
    explicit Fetched(uint64_t samples)
        : raw{std::vector<int16_t>(samples), std::vector<int16_t>(samples)},
          scaled{std::vector<double>(samples), std::vector<double>(samples)} {}
    std::vector<int16_t> raw[2];
    std::vector<double> scaled[2];
    uint64_t first = 0;
    uint64_t produced = 0;
    std::vector<uint64_t> timestamps = std::vector<uint64_t>(4);
    uint64_t timestampWords = 0;
};

class MultirecordAcquisitionOnModelTest : public vumrecacq_test::EngineModelTest {
  protected:
    void build() {
        install();
        engine = std::make_unique<MultirecordAcquisition>(session, bus, *boardContext, 0);
        ASSERT_TRUE(engine->isComplete());
    }

    // The hardware's configure step: bounded records and samples, 4
    // timestamp words a record, a status FIFO for 100000 records.
    void configure(uint64_t records, uint64_t samples, uint64_t pretrigger) {
        uint64_t slotsThatFit = 0;
        uint64_t maxSamples = 0;
        engine->configureAcquisition(true, true, records, samples, pretrigger, 0, false, 4, 100000,
                                     slotsThatFit, maxSamples);
        EXPECT_GE(slotsThatFit, records);
        EXPECT_GE(maxSamples, samples);
    }

    // Fetches samples of both channels of record into int16 and scaled
    // arrays, one fetch each.
    Fetched fetch(uint64_t record, uint32_t selector, uint64_t samples, int64_t offset,
                  int32_t timeoutMs) {
        Fetched result(samples);
        void* raw[2] = {result.raw[0].data(), result.raw[1].data()};
        vusdo::Int16FromWideConsumer int16(2, &casts);
        int16.setDestination(raw, 2, samples);
        engine->fetchRecord(record, selector, samples, timeoutMs, offset, int16, result.first,
                            result.timestamps.data(), 4, 4, result.timestampWords, false);
        uint64_t channels = 0;
        int16.getResult(channels, result.produced);

        void* scaled[2] = {result.scaled[0].data(), result.scaled[1].data()};
        vusdo::ScaledConsumer doubles(2, &scaling);
        doubles.setDestination(scaled, 2, samples);
        uint64_t first = 0;
        uint64_t words = 0;
        std::vector<uint64_t> timestamps(4);
        engine->fetchRecord(record, selector, samples, timeoutMs, offset, doubles, first,
                            timestamps.data(), 4, 4, words, false);
        EXPECT_EQ(first, result.first);
        uint64_t scaledProduced = 0;
        doubles.getResult(channels, scaledProduced);
        EXPECT_EQ(scaledProduced, result.produced);
        return result;
    }

    // The first produced samples of both channels equal the model's pattern
    // from the fetch's first sample on (the scaled ones too when fetched).
    void expectPattern(uint64_t record, const Fetched& fetched, bool scaledToo = true) {
        for (uint32_t channel = 0; channel < 2; ++channel) {
            for (uint64_t i = 0; i < fetched.produced; ++i) {
                const auto expected =
                    static_cast<int16_t>(model->expectedWord(record, fetched.first + i, channel));
                ASSERT_EQ(fetched.raw[channel][i], expected) << channel << " " << i;
                if (!scaledToo) continue;
                ASSERT_EQ(fetched.scaled[channel][i],
                          expected * scaling[channel].gain + scaling[channel].offset)
                    << channel << " " << i;
            }
        }
    }

    vumrecacq::AcquisitionStatus waitUntilDone() {
        vumrecacq::AcquisitionStatus status;
        for (int polls = 0; polls < 1000 && !status.done; ++polls) status = engine->getStatus();
        return status;
    }

    const std::vector<vudatamanip::StaticCastModifier> casts =
        std::vector<vudatamanip::StaticCastModifier>(2);
    const std::vector<vusdo::ChannelScaling> scaling{{0.001, -0.5}, {-0.25, 2.0}};
    std::unique_ptr<MultirecordAcquisition> engine;
};

TEST_F(MultirecordAcquisitionOnModelTest, ThreeRecordsAreAcquiredAndFetchedAsTheModelWroteThem) {
    build();
    configure(3, 1000, 100);
    EXPECT_EQ(model->registerValue(vumrecacq::reg::kNumberOfRecords), 3u);
    EXPECT_EQ(model->registerValue(vumrecacq::reg::kPretriggerSamples), 100u);
    EXPECT_EQ(model->registerValue(vumrecacq::reg::kPosttriggerSamples), 900u);
    engine->initiate();
    EXPECT_TRUE(model->acquiring());
    const vumrecacq::AcquisitionStatus status = waitUntilDone();
    EXPECT_TRUE(status.done);
    EXPECT_EQ(status.recordsAcquired, 3u);
    EXPECT_FALSE(status.dataOverflow);

    for (uint64_t record = 0; record < 3; ++record) {
        SCOPED_TRACE(record);
        const Fetched fetched = fetch(record, kFirstPretrigger, 1000, 0, 1000);
        EXPECT_EQ(fetched.first, 0u);
        EXPECT_EQ(fetched.produced, 1000u);
        EXPECT_EQ(fetched.timestampWords, 4u);
        EXPECT_EQ(fetched.timestamps, model->expectedTimestamps(record));
        expectPattern(record, fetched);
    }
    EXPECT_EQ(model->fetchQueue()->size(), 0u);
}

TEST_F(MultirecordAcquisitionOnModelTest, FetchesStartWhereTheirReferencePointLies) {
    build();
    model->setTriggerDelay(30);  // the trigger comes 30 samples after the pretrigger is full
    configure(2, 500, 64);
    engine->initiate();
    ASSERT_TRUE(waitUntilDone().done);
    struct Case {
        uint32_t selector;
        int64_t offset;
        uint64_t samples;
        uint64_t first;
    };
    const Case cases[] = {
        {kFirstPretrigger, 0, 500, 30},  // the first pretrigger sample follows the delay
        {kTrigger, -64, 500, 30},        // the trigger sits 64 samples after it
        {kTrigger, 10, 100, 104},
        {kStart, 7, 50, 7},
    };
    for (const Case& c : cases) {
        for (uint64_t record = 0; record < 2; ++record) {
            SCOPED_TRACE(testing::Message() << c.selector << " " << c.offset << " " << record);
            const Fetched fetched = fetch(record, c.selector, c.samples, c.offset, 1000);
            EXPECT_EQ(fetched.first, c.first);
            EXPECT_EQ(fetched.produced, c.samples);
            expectPattern(record, fetched);
        }
    }
}

TEST_F(MultirecordAcquisitionOnModelTest, AFetchWaitsForRecordsStillToBeAcquired) {
    build();
    model->setSamplesPerPoll(64);
    configure(4, 2000, 200);
    engine->initiate();
    // Record 3 has not started: the fetch waits while the engine acquires.
    const Fetched last = fetch(3, kTrigger, 1000, -100, -1);
    EXPECT_EQ(last.first, 100u);
    EXPECT_EQ(last.produced, 1000u);
    expectPattern(3, last);
    const Fetched first = fetch(0, kFirstPretrigger, 2000, 0, 5000);
    EXPECT_EQ(first.produced, 2000u);
    expectPattern(0, first);
    EXPECT_EQ(waitUntilDone().recordsAcquired, 4u);
}

TEST_F(MultirecordAcquisitionOnModelTest, FetchTimeOuts) {
    build();
    model->setTriggers(0);  // record 0 waits for its trigger with its pretrigger written
    configure(3, 1000, 100);
    engine->initiate();
    Fetched result(100);
    void* raw[2] = {result.raw[0].data(), result.raw[1].data()};
    vusdo::Int16FromWideConsumer int16(2, &casts);
    int16.setDestination(raw, 2, 100);
    auto fetchWith = [&](uint32_t selector, int32_t timeoutMs) {
        return raisedBy([&] {
            engine->fetchRecord(0, selector, 100, timeoutMs, 0, int16, result.first,
                                result.timestamps.data(), 4, 4, result.timestampWords, false);
        });
    };
    EXPECT_EQ(fetchWith(kTrigger, -2).code, code(0xBFFA810D));
    EXPECT_EQ(fetchWith(kTrigger, 30).code, code(0xBFFA8117));
    // One pass: the record is being acquired but its trigger is not final.
    EXPECT_EQ(fetchWith(kTrigger, 0).code, code(0xBFFA4016));
    // What exists from the start of the record is there at once.
    EXPECT_EQ(fetchWith(kStart, 0).code, 0);
    uint64_t channels = 0;
    int16.getResult(channels, result.produced);
    EXPECT_EQ(result.produced, 100u);
    expectPattern(0, result, false);
}

// The rig's clock, which also notices a wait that reads the time over and
// over without ever pausing and then lets a second pass so that it ends.
class SpinNoticingClock : public vutest::FakeClock {
  public:
    int64_t monotonicNanoseconds() noexcept override {
        if (++readsSinceYield_ > kSpinReads) {
            spun = true;
            readsSinceYield_ = 0;
            advance(1000000000);
        }
        return FakeClock::monotonicNanoseconds();
    }
    void yield() noexcept override {
        readsSinceYield_ = 0;
        FakeClock::yield();
    }
    bool sleep(int64_t nanoseconds) noexcept override {
        readsSinceYield_ = 0;
        return FakeClock::sleep(nanoseconds);
    }

    static constexpr int kSpinReads = 100000;
    bool spun = false;

  private:
    int readsSinceYield_ = 0;
};

TEST_F(MultirecordAcquisitionOnModelTest,
       AWaitForAWithheldTriggerPausesBetweenPassesUntilItsTimeOut) {
    build();
    model->setTriggers(0);  // record 0: pretrigger written, trigger withheld
    configure(3, 1000, 100);
    engine->initiate();
    SpinNoticingClock spinClock;
    spinClock.yieldStep = kYieldStep;
    spinClock.now = clock.now.load();
    nVUAPAL000::tScopedClock useSpinClock(spinClock);

    Fetched result(100);
    void* raw[2] = {result.raw[0].data(), result.raw[1].data()};
    vusdo::Int16FromWideConsumer int16(2, &casts);
    int16.setDestination(raw, 2, 100);
    // The first 100 samples from the first pretrigger sample exist; the
    // trigger-relative fetch still waits for the trigger's position.
    const int64_t start = spinClock.now;
    const auto raised = raisedBy([&] {
        engine->fetchRecord(0, kFirstPretrigger, 100, 30, 0, int16, result.first,
                            result.timestamps.data(), 4, 4, result.timestampWords, false);
    });
    EXPECT_EQ(raised.code, code(0xBFFA8117));
    EXPECT_FALSE(spinClock.spun);
    EXPECT_GT(spinClock.yields, 0);
    const int64_t waited = spinClock.now - start;
    EXPECT_GE(waited, 30 * kYieldStep);
    EXPECT_LE(waited, 40 * kYieldStep);
}

TEST_F(MultirecordAcquisitionOnModelTest, WhatTheEngineLeavesUnsaidFailsTheFetch) {
    build();
    model->setTriggerCorrections(false);
    configure(1, 1000, 100);
    engine->initiate();
    ASSERT_TRUE(waitUntilDone().done);
    Fetched result(100);
    void* raw[2] = {result.raw[0].data(), result.raw[1].data()};
    vusdo::Int16FromWideConsumer int16(2, &casts);
    int16.setDestination(raw, 2, 100);
    auto fetchWith = [&](uint32_t selector) {
        return raisedBy([&] {
            engine->fetchRecord(0, selector, 100, 1000, 0, int16, result.first,
                                result.timestamps.data(), 4, 4, result.timestampWords, false);
        });
    };
    // An acquired record whose trigger correction never came.
    EXPECT_EQ(fetchWith(kTrigger).code, code(0xBFFA4016));
    // A request the engine never answers.
    model->setAnswerRequests(false);
    const auto unanswered = fetchWith(kStart);
    EXPECT_EQ(unanswered.code, code(0xBFFA8115));
    EXPECT_TRUE(unanswered.has(
        debugMember("failed to receive status back from FPGA for record request")));
}

TEST_F(MultirecordAcquisitionOnModelTest, AnAbortEndsTheAcquisitionAndItsWaits) {
    build();
    model->setTriggers(1);  // record 0 is acquired, record 1 waits for a trigger
    configure(3, 1000, 100);
    engine->initiate();
    vumrecacq::AcquisitionStatus status = engine->getStatus();
    EXPECT_EQ(status.recordsAcquired, 1u);
    EXPECT_TRUE(status.recordInProgress);
    EXPECT_FALSE(status.done);

    engine->abort();
    EXPECT_FALSE(model->acquiring());
    EXPECT_EQ(model->commands().back(), vumrecacq::reg::kStop);
    status = engine->getStatus();
    EXPECT_TRUE(status.done);
    EXPECT_EQ(status.recordsAcquired, 1u);

    // A wait on the record in progress leaves after one pass with what exists.
    Fetched partial(1000);
    void* raw[2] = {partial.raw[0].data(), partial.raw[1].data()};
    vusdo::Int16FromWideConsumer int16(2, &casts);
    int16.setDestination(raw, 2, 1000);
    engine->fetchRecord(1, kStart, 1000, -1, 0, int16, partial.first, partial.timestamps.data(),
                        4, 4, partial.timestampWords, false);
    uint64_t channels = 0;
    int16.getResult(channels, partial.produced);
    EXPECT_EQ(partial.first, 0u);
    EXPECT_EQ(partial.produced, 100u);
    expectPattern(1, partial, false);
    const Fetched done = fetch(0, kFirstPretrigger, 1000, 0, -1);
    EXPECT_EQ(done.produced, 1000u);
    expectPattern(0, done);

    // A new initiate starts over.
    model->setTriggers(AcquisitionModel::kUnlimited);
    engine->initiate();
    EXPECT_EQ(waitUntilDone().recordsAcquired, 3u);
    expectPattern(2, fetch(2, kFirstPretrigger, 1000, 0, 1000));
}

TEST_F(MultirecordAcquisitionOnModelTest, ABoardWithoutAnAcquisitionBlockGivesAnIncompleteEngine) {
    board->removeAcquisition();
    vuifw::SubsystemMap plain(bus, status);
    vuifw::Context* boardOnly = plain.getContext(0, status)->findSubsystem(2000, 0, status);
    ASSERT_EQ(status.code, 0);
    MultirecordAcquisition incomplete(session, bus, *boardOnly, 0);
    EXPECT_FALSE(incomplete.isComplete());
    EXPECT_EQ(raisedBy([&] { incomplete.initiate(); }).code, -52006);
    EXPECT_EQ(raisedBy([&] { incomplete.getStatus(); }).code, -52006);
}

}  // namespace
