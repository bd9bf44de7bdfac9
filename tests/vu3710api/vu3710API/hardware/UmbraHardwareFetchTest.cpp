#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vu3710API/hardware/UmbraHardware.h"
#include "vu3710api/vu3710API/hardware/UmbraHardwareTestFixture.h"
#include "vusdo/fetch/FetchContext.h"
#include "vusdo/fetch/ReadPointerCache.h"

namespace vu3710API {
namespace {

using Calls = std::vector<std::string>;
using vusdo::FetchRelativeTo;

constexpr uint64_t word(uint64_t id, uint64_t value) {
    return (id << 61) | value;
}
// A sub-sample offset word of `ticks` (a multiple of 2^-27 within +-16).
uint64_t offsetWord(double ticks) {
    return word(3, static_cast<uint32_t>(static_cast<int32_t>(ticks * (1 << 27))));
}

class CountingConsumer : public vusdo::DataConsumerInterface {
  public:
    uint64_t consume(const void*, uint64_t, uint64_t) override { return 0; }
    void directTransferDone(uint32_t, uint64_t, uint64_t) override {}
    void reservedHook() override {}
    bool wantsDirectTransfer() override { return false; }
    void setDestination(void* const*, uint64_t channels, uint64_t samples) override {
        boundChannels = channels;
        boundSamples = samples;
    }
    void getResult(uint64_t& lastChannelCount, uint64_t& samplesProduced) override {
        lastChannelCount = boundChannels;
        samplesProduced = produced;
    }
    uint64_t boundChannels = 0;
    uint64_t boundSamples = 0;
    uint64_t produced = 0;
};

class UmbraHardwareFetchTest : public vutest::umbra::HardwareRig {
  protected:
    void SetUp() override {
        HardwareRig::SetUp();
        hardware = created();
        parameters.samplesPerRecord = 100;
        parameters.offset = 10;
        parameters.decimatedSampleRate = 2.0;  // 0.5 s per sample: exact arithmetic
        parameters.relativeTo = FetchRelativeTo::Trigger;
        parameters.dataType = vusdo::FetchDataType::Scaled;
    }

    // Fetches record 3 of channel 0 and returns its waveform information.
    vusdo::WaveformInfo fetch(int32_t timeoutMs = 0, bool timeOffset = false) {
        vusdo::WaveformInfo info{};
        withContext(info, [&](vusdo::FetchContext& context) {
            if (timeOffset) context.setTimeOffset(0.25);
            hardware->fetch(context, timeoutMs);
        });
        return info;
    }
    // Settles the fetch of record 3 of channel 0: whether its transfer can
    // still fail.
    bool settle(int32_t timeoutMs) {
        vusdo::WaveformInfo info{};
        bool fallible = false;
        withContext(info, [&](vusdo::FetchContext& context) {
            fallible = hardware->settleFetch(context, timeoutMs);
        });
        return fallible;
    }
    template <typename Use>
    void withContext(vusdo::WaveformInfo& info, Use&& use) {
        std::vector<double> samples(parameters.samplesPerRecord);
        void* const buffers[] = {samples.data()};
        vusdo::WaveformInfo* const infos[] = {&info};
        vusdo::FetchContext context(3, parameters, cache, 1, buffers, infos, coefficients,
                                    consumer);
        use(context);
    }
    vutest::RaisedStatus fetchFailure(int32_t timeoutMs = 0) {
        return vutest::captureRaisedStatus([&] { fetch(timeoutMs); },
                                           vutest::umbra::entryAsText);
    }
    // Settles the fetch of record 3 of channel 0, then fetches that
    // context: whether its transfer could still fail.
    bool settleThenFetch(int32_t timeoutMs) {
        vusdo::WaveformInfo info{};
        bool fallible = false;
        withContext(info, [&](vusdo::FetchContext& context) {
            fallible = hardware->settleFetch(context, timeoutMs);
            hardware->fetch(context, timeoutMs);
        });
        return fallible;
    }
    // The engine calls before its transfer.
    Calls engineCallsBeforeTransfer() const {
        Calls before;
        for (const std::string& entry : fakes.log.entries) {
            if (entry.find("engine.transferRecordWindow") == 0) break;
            if (entry.find("engine.") == 0) before.push_back(entry);
        }
        return before;
    }
    // The engine's window and its transfer, as the log has them.
    Calls windowAndTransfer() const {
        Calls calls = fakes.log.matching("engine.settleRecordWindow");
        for (const std::string& entry : fakes.log.matching("engine.transferRecordWindow"))
            calls.push_back(entry);
        return calls;
    }
    // The timestamp words the engine keeps for record 3.
    void timestamps(std::vector<uint64_t> words) { fakes.state.timestamps[3] = std::move(words); }

    std::shared_ptr<UmbraHardware> hardware;
    vusdo::FetchParameters parameters;
    vusdo::ReadPointerCache cache{2};
    std::vector<vusdo::ScalingCoefficients> coefficients{{1.0, 0.0}};
    CountingConsumer consumer;
};

TEST_F(UmbraHardwareFetchTest, FetchStreamsTheRecordAndSetsItsTiming) {
    parameters.relativeTo = FetchRelativeTo::Start;
    parameters.residualDelay = 1.75;
    consumer.produced = 90;
    fakes.state.firstPosition = 4;
    timestamps({word(1, 1000000000), word(2, 1500000000), offsetWord(0.0)});
    const vusdo::WaveformInfo info = fetch(250);
    // Relative to start too the residual delay moves the record by whole
    // samples (3: 1.25 s past the next sample at 0.5 s each, rounded), read
    // from the record's timestamps before the window is looked for.
    EXPECT_EQ(engineCallsBeforeTransfer(),
              (Calls{"engine.getTimestampWordsPerRecord()", "engine.getStatus()",
                     "engine.getRecordTimestamps(3)", "engine.settleRecordWindow(3,0,100,250,13)",
                     "engine.getTimestampWordsPerRecord()"}));
    EXPECT_EQ(fakes.log.matching("scope.selectChannels"), (Calls{"scope.selectChannels(2,3,1)"}));
    EXPECT_EQ(fakes.log.matching("engine.transferRecordWindow"),
              (Calls{"engine.transferRecordWindow(3,0,100,250,4,1)"}));
    EXPECT_EQ(consumer.boundSamples, 100u);
    EXPECT_EQ(info.sampleCount, 90);
    EXPECT_EQ(info.absoluteStartTime, 1.0 + 4 * 0.5);
    EXPECT_EQ(info.relativeStartTime, -0.5 - 1.75 + 4 * 0.5);
    EXPECT_EQ(info.sampleInterval, 0.5);
}

// Settling a fetch asks the engine for the window its fetch takes, with the
// same arguments, refuses what the fetch refuses around the engine's window
// (a record without its start timestamp) and transfers nothing; the transfer
// can still fail only while the acquisition is not done.
TEST_F(UmbraHardwareFetchTest, SettlingDecidesTheFetchsRefusalsAndTransfersNothing) {
    parameters.relativeTo = FetchRelativeTo::Start;
    parameters.residualDelay = 1.75;
    timestamps({word(1, 1000000000), word(2, 1500000000), offsetWord(0.0)});
    for (const bool done : {true, false}) {
        SCOPED_TRACE(done ? "acquisition done" : "acquisition running");
        fakes.state.engineStatus.done = done;
        fakes.log.clear();
        EXPECT_EQ(settle(250), !done);
        EXPECT_EQ(fakes.log.matching("engine.settleRecordWindow"),
                  (Calls{"engine.settleRecordWindow(3,0,100,250,13)"}));
        EXPECT_EQ(fakes.log.count("engine.transferRecordWindow"), 0u);
        EXPECT_EQ(fakes.log.count("scope.selectChannels"), 0u);
        EXPECT_EQ(consumer.boundSamples, 0u);
    }

    parameters.residualDelay = 0.0;
    timestamps({word(2, 6)});  // no start timestamp
    const auto raised = vutest::captureRaisedStatus([&] { settle(0); }, vutest::umbra::entryAsText);
    EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA4016u));
}

// The fetch of a settled context transfers the window the settle found:
// neither asks the engine for the window twice nor for its status (finding
// the window took the record's status in): the settle reads the record's
// timestamps and whether the acquisition still writes as taken in.
TEST_F(UmbraHardwareFetchTest, ASettledFetchTransfersTheWindowTheSettleFound) {
    parameters.relativeTo = FetchRelativeTo::Start;
    fakes.state.windowFirst = 5;
    timestamps({word(1, 1000000000), word(2, 1500000000), offsetWord(0.0)});
    for (const bool done : {true, false}) {
        SCOPED_TRACE(done ? "acquisition done" : "acquisition running");
        fakes.state.engineStatus.done = done;
        fakes.log.clear();
        EXPECT_EQ(settleThenFetch(250), !done);
        Calls engineCalls;
        for (const std::string& entry : fakes.log.entries) {
            if (entry.find("engine.") == 0) engineCalls.push_back(entry);
        }
        EXPECT_EQ(engineCalls,
                  (Calls{"engine.settleRecordWindow(3,0,100,250,10)",
                         "engine.getTimestampWordsPerRecord()", "engine.getRecordTimestamps(3)",
                         "engine.stillWritingAsTakenIn()", "engine.getTimestampWordsPerRecord()",
                         "engine.transferRecordWindow(3,5,100,250,4,1)"}));
    }
}

TEST_F(UmbraHardwareFetchTest, ResidualDelayMovesATriggerRelativeFetchByWholeSamples) {
    struct Case {
        double residualDelay;
        int64_t start;  // offset 10 plus the sample offset
        bool readsTimestamps;
    };
    // The reference trigger falls on a sample: the next one is 0.5 s later.
    for (const Case& c : {Case{0.0, 10, false}, Case{0.25, 10, true}, Case{1.75, 13, true},
                          Case{1.5, 12, true}}) {
        SCOPED_TRACE(c.residualDelay);
        fakes.log.clear();
        parameters.residualDelay = c.residualDelay;
        timestamps({word(1, 1000000000), word(2, 2000000000), offsetWord(0.0)});
        fetch();
        EXPECT_EQ(windowAndTransfer(),
                  (Calls{"engine.settleRecordWindow(3,1,100,0," + std::to_string(c.start) + ")",
                         "engine.transferRecordWindow(3,0,100,0,4,1)"}));
        EXPECT_EQ(fakes.log.count("engine.getRecordTimestamps"), c.readsTimestamps ? 1u : 0u);
    }
}

TEST_F(UmbraHardwareFetchTest, MissingTimestampsFailTheFetch) {
    parameters.residualDelay = 1.0;
    timestamps({word(1, 5), word(2, 6)});  // no sub-sample offset
    const auto raised = fetchFailure();
    EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA2003u));
    EXPECT_EQ(raised.translator, "mxlator_vu3710API");
    EXPECT_EQ(fakes.log.count("engine.settleRecordWindow"), 0u);
    EXPECT_EQ(fakes.log.count("engine.transferRecordWindow"), 0u);

    parameters.residualDelay = 0.0;
    timestamps({word(2, 6)});  // no start timestamp
    EXPECT_EQ(fetchFailure().code, static_cast<int32_t>(0xBFFA4016u));
}

TEST_F(UmbraHardwareFetchTest, AMissingOptionalTimestampIsNotWaitedFor) {
    // No synchronised reference ever comes; an endless time-out must still return.
    parameters.residualDelay = 1.75;
    timestamps({word(1, 1000000000), word(2, 2000000000), offsetWord(0.0)});
    fetch(-1);
    EXPECT_EQ(fakes.log.count("engine.getRecordTimestamps"), 1u);
}

TEST_F(UmbraHardwareFetchTest, TimestampsAreWaitedForUntilPresent) {
    parameters.residualDelay = 1.75;
    fakes.state.pendingTimestamps = {{word(1, 1000000000)}, {word(1, 1000000000), word(2, 7)}};
    timestamps({word(1, 1000000000), word(2, 2000000000), offsetWord(0.0)});
    fetch(-1);
    EXPECT_EQ(fakes.log.count("engine.getRecordTimestamps"), 3u);
    EXPECT_EQ(fakes.log.count("engine.getStatus"), 3u);
}

TEST_F(UmbraHardwareFetchTest, RelativeTimingPrefersTheSynchronizedReferenceWithATimeOffset) {
    parameters.relativeTo = FetchRelativeTo::Start;
    timestamps({word(1, 3000000000), word(2, 2000000000), offsetWord(0.5),
                word(4, 2500000000)});
    // With a time offset: (start - synchronised reference) - offset.
    EXPECT_EQ(fetch(0, true).relativeStartTime, 0.5 - 0.25);
    // Without one: the plain reference and the sub-sample offset.
    EXPECT_DOUBLE_EQ(fetch(0, false).relativeStartTime, (1000000000 - 0.5) / 1e9);
    // Only a start timestamp: relative equals absolute.
    timestamps({word(1, 3000000000)});
    const vusdo::WaveformInfo info = fetch(0, true);
    EXPECT_EQ(info.relativeStartTime, info.absoluteStartTime);
    EXPECT_EQ(info.absoluteStartTime, 3.0);
}

TEST_F(UmbraHardwareFetchTest, TriggerTimeOffsetNeedsThreeTimestamps) {
    bool valid = true;
    timestamps({word(1, 1), word(2, 1000)});
    EXPECT_EQ(hardware->computeTriggerTimeOffset(3, 0, valid), 0.0);
    EXPECT_FALSE(valid);
    EXPECT_EQ(fakes.log.count("engine.getRecordTimestamps"), 1u);

    // No start timestamp is needed; the delay counts 8 sample ticks per FPGA clock.
    fakes.state.delayCount = 5;
    timestamps({word(2, 1000), offsetWord(-1.0), word(4, 2000)});
    EXPECT_DOUBLE_EQ(hardware->computeTriggerTimeOffset(3, -1, valid), (1000 + 1.0 - 40) / 1e9);
    EXPECT_TRUE(valid);
}

TEST_F(UmbraHardwareFetchTest, AvailableSamplesUseTheSelectorOfTheRelativeTo) {
    struct Case {
        int32_t relativeTo;
        int selector;
    };
    fakes.state.timestamps[2] = {word(1, 1000)};  // the record has started
    for (const Case& c : {Case{482, 0}, Case{483, 1}, Case{481, 3}, Case{388, 4}, Case{477, 2},
                          Case{9999, 2}}) {
        fakes.log.clear();
        bool valid = false;
        EXPECT_EQ(hardware->getAvailableSamples(2, c.relativeTo, -5, parameters, valid), 77u);
        EXPECT_TRUE(valid);
        EXPECT_EQ(fakes.log.matching("engine.getAvailableSamples"),
                  (Calls{"engine.getAvailableSamples(2," + std::to_string(c.selector) + ",-5)"}))
            << c.relativeTo;
    }
}

TEST_F(UmbraHardwareFetchTest, AvailableSamplesOfARecordNotReached) {
    struct Case {
        vumrecacq::AcquisitionStatus status;
        uint64_t record;
        bool valid;
    };
    for (const uint64_t record : {1u, 3u, 4u}) fakes.state.timestamps[record] = {word(1, 1000)};
    for (const Case& c : {Case{{false, true, 3, false}, 4, false},
                          Case{{false, false, 9, false}, 1, false},
                          Case{{false, false, 9, true}, 1, true},
                          Case{{false, true, 3, false}, 3, true}}) {
        fakes.state.engineStatus = c.status;
        bool valid = !c.valid;
        const uint64_t samples = hardware->getAvailableSamples(c.record, 482, 0, parameters, valid);
        EXPECT_EQ(valid, c.valid) << c.record;
        EXPECT_EQ(samples, c.valid ? 77u : 0u);
    }
}

// The record in progress has started once it has its start timestamp: one
// still awaiting its trigger has none, no samples of its own and is not
// started (a fetch at time-out 0 leaves it out).
TEST_F(UmbraHardwareFetchTest, ARecordAwaitingItsTriggerHasNotStarted) {
    fakes.state.engineStatus = {false, true, 3, false};
    bool valid = true;
    fakes.state.timestamps[3] = {};
    EXPECT_EQ(hardware->getAvailableSamples(3, 482, 0, parameters, valid), 0u);
    EXPECT_FALSE(valid);
    EXPECT_TRUE(fakes.log.matching("engine.getAvailableSamples").empty());
    fakes.state.timestamps[3] = {word(2, 1500)};  // a reference alone is no start
    EXPECT_EQ(hardware->getAvailableSamples(3, 482, 0, parameters, valid), 0u);
    EXPECT_FALSE(valid);
    fakes.state.timestamps[3] = {word(1, 1000)};
    EXPECT_EQ(hardware->getAvailableSamples(3, 482, 0, parameters, valid), 77u);
    EXPECT_TRUE(valid);
}

}  // namespace
}  // namespace vu3710API
