/*
 * Tests FetchManager from the checks on a fetch to the release of its bytes, with fakes for
 * command control, status processing, FIFO and clock. The wait tests script the record states that
 * successive polls return and check when a wait succeeds, times out or is aborted. The read tests
 * follow the other path: requestRecord sends a request and queues it in pending, readRecordData
 * takes its bytes from the FIFO, and releaseRecordData gives them back and finishes the request
 * after its last chunk. The manager works on the fixture's own table and queue, so tests can
 * inspect its side effects there.
 */
#include "vumrecacq/FetchManager.h"

#include <gtest/gtest.h>

#include "EngineFakes.h"
#include "FakeFifo.h"
#include "RaisedEngineError.h"
#include "vu3710api/vuapal/FakeClock.h"
#include "vumrecacq/EngineErrors.h"

namespace fetch_manager_test {

namespace {

using namespace vumrecacq;
using vumrecacq_test::debugMember;
using vumrecacq_test::raisedBy;

// Lets the tests write codes in hexadecimal although the errors carry signed values: 0xBFFA8117
// becomes -1074101993.
constexpr int32_t code(uint32_t value) { return static_cast<int32_t>(value); }

// A record still being filled. The default last index of 999 makes it 1000 samples long, and the
// trigger correction counts as received unless a test says otherwise.
RecordInfo acquiring(uint64_t written, uint64_t last = 999, bool trigger = true) {
    RecordInfo info;
    info.state = kAcquiring;
    info.triggerCorrectionReceived = trigger;
    info.triggerPosition = 100;
    info.firstSampleOffset = 20;
    info.samplesWritten = written;
    info.lastSampleIndex = last;
    return info;
}

// A complete record whose last index follows from the count, so written must be at least 1; 0
// would wrap around.
RecordInfo acquired(uint64_t written) {
    RecordInfo info = acquiring(written, written - 1);
    info.state = kAcquired;
    return info;
}

class FetchManagerTest : public ::testing::Test {
  protected:
    vumrecacq_test::FakeCommandControl control;
    vumrecacq_test::FakeStatusProcessor processor;
    vumrecacq_test::FakeFifo<unsigned char> fifo;
    std::vector<RecordStatusEntry> table;
    std::vector<std::vector<uint64_t>> timestamps;
    RequestQueue<RecordRequest> pending;
    // Shared with the manager: requests appear here once they have been sent, which lets tests
    // read their byte and padding counts.
    FetchManager manager{control, processor, fifo, table, timestamps, pending, 2};
    vutest::FakeClock clock;
    // Puts the fake clock in place for the life of the fixture, so time passes only when a test
    // advances it. It must come after clock, which it refers to.
    nVUAPAL000::tScopedClock clockScope{clock};
    HWSettingsExtended settings;

    void SetUp() override {
        manager.receiveHardwareTraits(vumrecacq_test::int16TwoWordTraits());
        configure(true, true);
        table.assign(4, RecordStatusEntry{});
        timestamps.assign(4, std::vector<uint64_t>{0xA, 0xB});
        for (size_t slot = 0; slot < 4; ++slot) {
            // Slots lie 1000 words and 64000 address units apart, so an expected address shows
            // which slot was used.
            table[slot].slotBaseWords = slot * 1000;
            table[slot].startAddress = slot * 64000;
            table[slot].timestampWordCount = 2;
        }
        manager.applyFetchFifoConfiguration();
    }
    // Can be called again within a test to switch modes. With four slots and ten records, slots
    // are reused: record 5 lands in slot 1.
    void configure(bool finiteSamples, bool finiteRecords) {
        settings.recordSettings.recordSlots = 4;
        settings.recordSettings.recordSlotSize = 1000;
        settings.recordSettings.numberOfRecords = finiteRecords ? 10 : 0;
        settings.recordSettings.finiteSamples = finiteSamples;
        settings.recordSettings.finiteRecords = finiteRecords;
        manager.receiveSettingsExtended(settings);
    }
    // Sets the states that successive polls return. A script with a single entry serves any number
    // of polls.
    void script(std::initializer_list<RecordInfo> infos) { processor.script = infos; }

    struct Wait {
        bool ready = false;
        uint64_t first = 0;
        uint64_t count = 0;
    };
    // The window is filled in even when ready is false, so tests can check partial results. Errors
    // pass through to raisedBy.
    Wait wait(uint32_t selector, uint64_t count, int64_t offset, int32_t timeoutMs,
              uint64_t record = 1) {
        Wait result;
        RecordInfo info;
        result.ready = manager.waitForRecordData(record, selector, count, offset, timeoutMs, info,
                                                 result.first, result.count);
        return result;
    }
    void pushBytes(size_t n) {
        for (size_t i = 0; i < n; ++i) fifo.elements.push_back(static_cast<unsigned char>(i));
    }
    struct Chunk {
        const uint8_t* data = nullptr;
        uint64_t bytes = 0;
        bool done = false;
        uint32_t wordBytes = 0;
        RecordDataInfo info;
    };
    // The defaults set no sample limit and wait without a time-out. Each call starts with a fresh
    // Chunk, so nothing carries over from the previous one.
    Chunk read(uint64_t maxSamples = ~uint64_t{0}, int32_t timeoutMs = -1) {
        Chunk chunk;
        manager.readRecordData(maxSamples, false, timeoutMs, chunk.data, chunk.bytes, chunk.info,
                               chunk.done, chunk.wordBytes);
        return chunk;
    }
};

TEST_F(FetchManagerTest, ValidateFetchRejectsWhatCannotBeServed) {
    struct Case {
        bool finiteSamples;
        uint64_t first, records;
        uint32_t selector;
        uint64_t samples;
        int64_t offset;
        uint32_t code;
        const char* message;
    };
    // Ten records are configured, so starting at 9 and asking for 2 goes one past the end.
    // 0x100000000 samples is the first count that no longer fits 32 bits. The last two rows need
    // an acquisition with infinite samples.
    const Case cases[] = {
        {true, 9, 2, 0, 1, 0, 0xBFFA8125u, "requested number of records is too large"},
        {true, 0, 0x80000000u, 0, 1, 0, 0xBFFA8125u, "requested number of records is too large"},
        {true, 0, 1, 0, 0x100000000u, 0, 0xBFFA811Bu, "requested fetch size is too large"},
        {true, 0, 1, 0, 1, -1, 0xBFFA8109u,
         "offset must be greater than or equal to zero when fetching relative to first sample"},
        {true, 0, 1, 3, 1, 1, 0xBFFA810Au,
         "offset must be less than or equal to zero when fetching relative to most recent sample"},
        {false, 0, 1, 1, 1, 0, 0xBFFA810Cu,
         "data relative to reference trigger or first pretrigger sample cannot be fetched when "
         "acquisition is configured for infinite samples"},
        {false, 0, 1, 2, 1, 0, 0xBFFA810Cu,
         "data relative to reference trigger or first pretrigger sample cannot be fetched when "
         "acquisition is configured for infinite samples"},
    };
    for (const Case& c : cases) {
        configure(c.finiteSamples, true);
        const auto raised = raisedBy(
            [&] { manager.validateFetch(c.first, c.records, c.selector, c.samples, c.offset); });
        EXPECT_EQ(raised.code, code(c.code)) << c.message;
        EXPECT_TRUE(raised.has(debugMember(c.message))) << raised.json;
    }
    configure(true, true);
    // The largest values that still pass: all ten records, the full 32-bit sample count, and a
    // negative offset from the most recent sample.
    EXPECT_NO_THROW(manager.validateFetch(0, 10, 3, 0xFFFFFFFFu, -5));
    configure(false, false);
    // Without finite records there is no upper record limit, and with infinite samples a negative
    // offset from the first sample is accepted here; the wait itself rejects it later.
    EXPECT_NO_THROW(manager.validateFetch(1000, 5, 0, 1, -1));
}

TEST_F(FetchManagerTest, ZeroSamplesSucceedAtOnceAndStillReportOverflow) {
    script({acquiring(0)});
    // Requested before any wait runs, to show that a wait for zero samples neither fails on the
    // abort nor uses it up.
    manager.abortWaits();
    const Wait w = wait(0, 0, 5, 1000);
    EXPECT_TRUE(w.ready);
    EXPECT_EQ(w.first, 0u);
    EXPECT_EQ(w.count, 0u);
    EXPECT_EQ(processor.polls, 1);
    // Even a wait for zero samples polls the status once, which is how the overflow is noticed.
    processor.overflow = true;
    EXPECT_EQ(raisedBy([&] { wait(0, 0, 0, 1000); }).code, code(0xBFFA8114u));
    processor.overflow = false;
    // The abort is still pending for the next wait that needs samples.
    const auto aborted = raisedBy([&] { wait(0, 10, 0, -1); });
    EXPECT_EQ(aborted.code, code(0xBFFA8117u));
    EXPECT_TRUE(aborted.has(debugMember("operation aborted")));
    EXPECT_TRUE(aborted.has("fetchAbortError"));
}

TEST_F(FetchManagerTest, OnePassWithoutWaiting) {
    script({acquiring(30)});
    Wait w = wait(0, 50, 10, 0);
    // With 30 samples written and a start at 10, 20 of the 50 are there. A time-out of 0 returns
    // this part as not ready instead of raising.
    EXPECT_FALSE(w.ready);
    EXPECT_EQ(w.first, 10u);
    EXPECT_EQ(w.count, 20u);
    EXPECT_EQ(processor.polls, 1);
    // A stopped acquisition makes one pass whatever the time-out, even an invalid one.
    processor.running = false;
    w = wait(0, 50, 10, -5);
    EXPECT_FALSE(w.ready);
    EXPECT_EQ(w.count, 20u);
    EXPECT_EQ(processor.polls, 2);
    // Once the acquisition runs again the time-out matters, and -5 is refused; -1 is the lowest
    // value allowed.
    processor.running = true;
    const auto raised = raisedBy([&] { wait(0, 50, 10, -5); });
    EXPECT_EQ(raised.code, code(0xBFFA810Du));
    EXPECT_TRUE(raised.has(debugMember("timeout val must be >= -1")));
}

TEST_F(FetchManagerTest, WaitsUntilTheFirstSampleExistsThenCoversTheRequest) {
    // Sample 10 exists only when 11 samples are written, so the third poll ends the wait. The
    // count is then the full 500, although most of them have yet to be acquired.
    script({acquiring(0), acquiring(5), acquiring(11)});
    const Wait w = wait(0, 500, 10, 1000);
    EXPECT_TRUE(w.ready);
    EXPECT_EQ(w.first, 10u);
    EXPECT_EQ(w.count, 500u);
    EXPECT_EQ(processor.polls, 3);
    // Clipped at the record's last sample; satisfied once the record is complete.
    script({acquiring(11, 99), acquired(100)});
    // The last index is 99, so a start at 10 leaves 90 samples.
    EXPECT_EQ(wait(0, 500, 10, 1000).count, 90u);
}

TEST_F(FetchManagerTest, DeadlineEndsTheWaitWithATimeOut) {
    script({acquiring(0)});
    // Each poll costs 400 ms. The clock reads 400, 800 and 1200 ms after the polls, so the third
    // one passes the limit of 1000 ms.
    processor.onPoll = [&] { clock.advance(400'000'000); };
    const auto raised = raisedBy([&] { wait(0, 100, 0, 1000); });
    EXPECT_EQ(raised.code, code(0xBFFA8117u));
    EXPECT_TRUE(raised.has(debugMember("operation timed out")));
    EXPECT_TRUE(raised.has("kErrorTimeoutError"));
    EXPECT_EQ(processor.polls, 3);
    // After the deadline only acquired samples count: a partial window times out.
    processor.polls = 0;
    script({acquiring(50)});
    RecordInfo info;
    uint64_t first = 0, count = 0;
    // The deadline already lies in the past, yet one poll is still made. Only 50 of the 100
    // samples exist, so the wait raises.
    EXPECT_EQ(raisedBy([&] {
                  manager.waitForRecordDataUntil(1, 0, 100, 0, clock.now - 1, false, info, first,
                                                 count);
              }).code,
              code(0xBFFA8117u));
    EXPECT_EQ(processor.polls, 1);
    // Passing true here turns the same shortage into a plain false with the 50 available samples,
    // without a time-out error.
    EXPECT_FALSE(manager.waitForRecordDataUntil(1, 0, 100, 0, kNoDeadline, true, info, first,
                                                count));
    EXPECT_EQ(count, 50u);
}

TEST_F(FetchManagerTest, AbortEndsARunningWait) {
    script({acquiring(0)});
    // Aborts from inside the third poll, which stands in for another thread. The wait has no
    // time-out, so nothing else could end it.
    processor.onPoll = [&] {
        if (processor.polls == 3) manager.abort();
    };
    const auto raised = raisedBy([&] { wait(0, 100, 0, -1); });
    EXPECT_EQ(raised.code, code(0xBFFA8117u));
    EXPECT_TRUE(raised.has(debugMember("operation aborted")));
    EXPECT_EQ(processor.polls, 3);
    // The abort was seen once; prepare re-arms an abort no wait noticed.
    manager.abortWaits();
    manager.prepare();
    processor.onPoll = nullptr;
    script({acquiring(0), acquiring(200)});
    EXPECT_TRUE(wait(0, 100, 0, -1).ready);
}

TEST_F(FetchManagerTest, CompletedAndOverwrittenRecords) {
    // A start one past the last sample of a complete record: success, nothing to read.
    script({acquired(100)});
    Wait w = wait(0, 10, 100, -1);
    EXPECT_TRUE(w.ready);
    EXPECT_EQ(w.first, 100u);
    EXPECT_EQ(w.count, 0u);
    // One sample further than the allowed start at 100, and the record will not grow any more, so
    // an endless wait has to raise instead of polling on.
    EXPECT_EQ(raisedBy([&] { wait(0, 10, 101, -1); }).code, code(0xBFFA810Eu));

    RecordInfo old = acquiring(500);
    // Samples below 200 are gone, and the wait starts at 100. They cannot come back, so this
    // raises despite the endless time-out.
    old.firstAvailableSample = 200;
    script({old});
    const auto raised = raisedBy([&] { wait(0, 10, 100, -1); });
    EXPECT_EQ(raised.code, code(0xBFFA8113u));
    EXPECT_TRUE(raised.has(debugMember("requested data has been overwritten")));
    RecordInfo gone;
    gone.state = kOverwritten;
    script({gone});
    EXPECT_EQ(raisedBy([&] { wait(0, 10, 0, 0); }).code, code(0xBFFA8113u));
    RecordInfo bad;
    // A value that is none of the valid states must raise and not be taken for a record in
    // progress.
    bad.state = 4;
    script({bad});
    const auto invalid = raisedBy([&] { wait(0, 10, 0, 0); });
    EXPECT_EQ(invalid.code, vuerr::kInvalidParameter);
    EXPECT_TRUE(invalid.has(debugMember("invalid record state")));
}

TEST_F(FetchManagerTest, StartPositionsByReferencePoint) {
    RecordInfo info = acquired(1000);
    info.triggerPosition = 300;
    info.firstSampleOffset = 250;
    script({info});
    // Start positions add the offset to their reference point: 300 - 5 = 295 from the trigger, 250
    // + 0 from the first pretrigger sample, and 1000 - 10 = 990 from the samples written.
    EXPECT_EQ(wait(1, 10, -5, 0).first, 295u);
    EXPECT_EQ(wait(2, 10, 0, 0).first, 250u);
    EXPECT_EQ(wait(3, 10, -10, 0).first, 990u);
    // Read position: the first pretrigger sample until something was requested.
    EXPECT_EQ(wait(4, 10, 0, 0).first, 250u);
    // Moves the read position behind the requested samples, to 100 + 50 = 150.
    manager.requestRecord(1, 100, 50, {});
    // The scripted info is a copy that does not follow the table, so the new position has to be
    // carried over by hand.
    info.readPosition = table[1].readPosition;
    script({info});
    EXPECT_EQ(wait(4, 10, 0, 0).first, 150u);
    EXPECT_EQ(raisedBy([&] { wait(5, 10, 0, 0); }).code, vuerr::kInvalidParameter);
    // A trigger-relative start waits for the trigger correction.
    script({acquiring(500, 999, false)});
    // Samples are there, but the trigger position is not final without the correction, so the
    // window stays empty.
    const Wait pendingTrigger = wait(1, 10, 0, 0);
    EXPECT_FALSE(pendingTrigger.ready);
    EXPECT_EQ(pendingTrigger.count, 0u);
}

TEST_F(FetchManagerTest, StartBelowSampleZeroInAnInfiniteAcquisition) {
    configure(false, false);
    EXPECT_NO_THROW(manager.validateFetch(1, 1, 0, 10, -1));
    // The all-ones last index stands for a record whose end is not known.
    script({acquiring(100, ~uint64_t{0})});
    const auto raised = raisedBy([&] { wait(0, 10, -1, 0); });
    EXPECT_EQ(raised.code, code(0xBFFA810Fu));
    EXPECT_TRUE(raised.has(debugMember("Starting sample num of request is negative")));
    // Extending to an unknown record end keeps the requested count.
    EXPECT_EQ(wait(0, 1000, 50, 1000).count, 1000u);
}

TEST_F(FetchManagerTest, AvailableSamples) {
    script({acquiring(400)});
    // The start is 400 - 10 = 390, which leaves 10 samples. From the first sample, a start at 100
    // leaves 300, and a start at 450, past the written samples, gives 0 and no unsigned
    // wrap-around.
    EXPECT_EQ(manager.getAvailableSamples(1, 3, -10), 10u);
    EXPECT_EQ(manager.getAvailableSamples(1, 0, 100), 300u);
    EXPECT_EQ(manager.getAvailableSamples(1, 0, 450), 0u);
    // A default-constructed info stands for a record that does not exist, which is a different
    // error from one that was overwritten.
    script({RecordInfo{}});
    const auto raised = raisedBy([&] { manager.getAvailableSamples(7, 0, 0); });
    EXPECT_EQ(raised.code, code(0xBFFA8118u));
    EXPECT_TRUE(raised.has(debugMember("requested recordNumber is invalid")));
    RecordInfo gone;
    gone.state = kOverwritten;
    script({gone});
    EXPECT_TRUE(raisedBy([&] { manager.getAvailableSamples(0, 0, 0); })
                    .has(debugMember("record has been overwritten in memory")));
}

TEST_F(FetchManagerTest, RequestRecordWritesTheRequestAndQueuesIt) {
    manager.requestRecord(5, 10, 13, {3, 0x55});
    ASSERT_EQ(control.requests.size(), 1u);
    const RecordDataRequest& hw = control.requests[0];
    EXPECT_EQ(hw.recordTag, 1000u);
    // Record 5 uses slot 1, which starts at 64000, and a sample takes 4 bytes: 10 * 4 + 64000 =
    // 64040. The offset within the slot is 40 and the length is 13 * 4 = 52.
    EXPECT_EQ(hw.position, 10u * 4 + 64000);
    EXPECT_EQ(hw.slotOffset, (10u * 4 + 64000) % 64000);
    EXPECT_EQ(hw.length, 52u);
    EXPECT_EQ(hw.recordNumber, 5u);
    EXPECT_EQ(hw.requestFlag, 3);
    EXPECT_EQ(hw.requestWord, 0x55u);
    // The position advances to the end of the request, 10 + 13.
    EXPECT_EQ(table[1].readPosition, 23u);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].byteCount, 52u);
    // 8 record samples per 256-bit block: 13 samples carry 3 padding samples.
    EXPECT_EQ(pending[0].paddingBytes, 12u);
    ASSERT_EQ(pending[0].timestampWords.size(), 2u);
    EXPECT_EQ(pending[0].timestampWords.data()[1], 0xBu);
    EXPECT_EQ(manager.getOutstandingRequestCount(), 1u);

    EXPECT_EQ(raisedBy([&] { manager.requestRecord(5, 0, 0x100000000u, {}); }).code,
              code(0xBFFA811Bu));
    // Sending fails now. The read position of record 6 in slot 2 still moves to 7 + 8 = 15, but
    // the request is not queued, because no data will arrive for it.
    control.failWith = -52007;
    EXPECT_EQ(raisedBy([&] { manager.requestRecord(6, 7, 8, {}); }).code, -52007);
    EXPECT_EQ(table[2].readPosition, 15u);
    EXPECT_EQ(pending.size(), 1u);
    EXPECT_EQ(manager.getOutstandingRequestCount(), 1u);
}

TEST_F(FetchManagerTest, RequestWithoutRecordSlotsIsRefused) {
    // The slot of a record follows from the number of slots, so with none the request must be
    // refused before a command goes out.
    settings.recordSettings.recordSlots = 0;
    manager.receiveSettingsExtended(settings);
    EXPECT_EQ(raisedBy([&] { manager.requestRecord(1, 0, 8, {}); }).code,
              vuerr::kInvalidParameter);
    EXPECT_TRUE(control.requests.empty());
}

TEST_F(FetchManagerTest, ReadsARequestChunkByChunk) {
    manager.requestRecord(1, 0, 13, {});
    manager.requestRecord(2, 0, 8, {});
    EXPECT_EQ(manager.getOutstandingRequestCount(), 2u);
    // The FIFO gets both requests back to back: 52 data and 12 padding bytes of the first, then 32
    // data bytes of the second, which fills whole blocks and needs no padding.
    pushBytes(52 + 12 + 32);
    Chunk chunk = read(10, 5);
    EXPECT_EQ(chunk.bytes, 40u);
    // Refers to the chunk, not the request: 10 of 13 samples are delivered and the request stays
    // outstanding.
    EXPECT_TRUE(chunk.done);
    EXPECT_EQ(chunk.wordBytes, 2u);
    EXPECT_EQ(chunk.info.chunkSamples, 10u);
    EXPECT_EQ(chunk.info.fetchWordsPerSample, 2u);
    // The 5 ms of the caller are not what the FIFO gets; its acquire is given 10000 ms.
    EXPECT_EQ(fifo.acquireTimeouts.back(), 10000u);
    manager.releaseRecordData(chunk.bytes);
    EXPECT_EQ(manager.getOutstandingRequestCount(), 2u);
    chunk = read(10, -1);
    EXPECT_EQ(chunk.bytes, 12u);
    EXPECT_EQ(chunk.info.chunkFirstSample, 10u);
    EXPECT_TRUE(chunk.done);
    // A time-out of -1 reaches the FIFO as the largest unsigned value.
    EXPECT_EQ(fifo.acquireTimeouts.back(), 0xFFFFFFFFu);
    EXPECT_EQ(fifo.acquireRequests.back(), 24u);  // data and padding
    manager.releaseRecordData(chunk.bytes);
    EXPECT_EQ(fifo.releases.back(), 24u);  // the padding goes back with the last bytes
    EXPECT_EQ(manager.getOutstandingRequestCount(), 1u);
    // The request status is checked once per chunk, and the flag is true only for the chunk that
    // ends the request.
    ASSERT_EQ(processor.requestStatusWaits.size(), 2u);
    EXPECT_FALSE(processor.requestStatusWaits[0].first);
    EXPECT_TRUE(processor.requestStatusWaits[1].first);

    chunk = read();
    EXPECT_EQ(chunk.bytes, 32u);
    // pushBytes numbers the bytes from 0, so 64 = 52 + 12 proves that the padding was skipped.
    EXPECT_EQ(chunk.data[0], 64);  // right after the first request and its padding
    manager.releaseRecordData(chunk.bytes);
    EXPECT_EQ(manager.getOutstandingRequestCount(), 0u);
    const auto raised = raisedBy([&] { read(); });
    EXPECT_EQ(raised.code, code(0xBFFA8116u));
    EXPECT_TRUE(raised.has(debugMember("no outstanding record request found")));
}

TEST_F(FetchManagerTest, ZeroSampleRequestEndsAtItsFirstRead) {
    manager.requestRecord(1, 0, 0, {});
    EXPECT_EQ(pending.back().byteCount, 0u);
    // There are no bytes to release, so the read itself has to retire the request; otherwise it
    // would block the queue.
    const Chunk chunk = read();
    EXPECT_TRUE(chunk.done);
    EXPECT_EQ(chunk.bytes, 0u);
    EXPECT_EQ(manager.getOutstandingRequestCount(), 0u);
}

TEST_F(FetchManagerTest, TimestampWordsOfTheRequest) {
    manager.requestRecord(1, 0, 8, {});
    pushBytes(32);
    uint64_t words[2] = {};
    uint64_t written = 0;
    Chunk chunk;
    chunk.info.timestampBuffer = words;
    // Room for one word where two are wanted must raise instead of cutting the list short.
    chunk.info.timestampCapacity = 1;
    chunk.info.timestampWordsWanted = 2;
    chunk.info.timestampWordsOut = &written;
    const auto raised = raisedBy([&] {
        manager.readRecordData(~uint64_t{0}, false, -1, chunk.data, chunk.bytes, chunk.info,
                               chunk.done, chunk.wordBytes);
    });
    EXPECT_EQ(raised.code, vuerr::kInvalidParameter);
    EXPECT_TRUE(raised.has(debugMember("invalid timestamp buffer")));
    // The refused read has left the request open, so the same call succeeds once there is room for
    // both words.
    chunk.info.timestampCapacity = 2;
    manager.readRecordData(~uint64_t{0}, false, -1, chunk.data, chunk.bytes, chunk.info,
                           chunk.done, chunk.wordBytes);
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(words[0], 0xAu);
    EXPECT_EQ(words[1], 0xBu);
}

TEST_F(FetchManagerTest, AFailedRequestCheckReleasesTheBytesRead) {
    manager.requestRecord(1, 0, 8, {});
    pushBytes(32);
    processor.failRequestStatusWith = code(0xBFFA8113u);
    Chunk chunk;
    // Starts at 77 so that the 0 expected below proves that the failed read reset it.
    chunk.bytes = 77;
    EXPECT_EQ(raisedBy([&] {
                  manager.readRecordData(~uint64_t{0}, true, -1, chunk.data, chunk.bytes,
                                         chunk.info, chunk.done, chunk.wordBytes);
              }).code,
              code(0xBFFA8113u));
    EXPECT_EQ(chunk.data, nullptr);
    EXPECT_EQ(chunk.bytes, 0u);
    // The manager gives the bytes back itself and retires the request. The caller got a null
    // pointer and must not release anything.
    EXPECT_EQ(fifo.releases.back(), 32u);
    EXPECT_EQ(manager.fetchFifo().acquiredBytes(), 0u);
    EXPECT_EQ(manager.getOutstandingRequestCount(), 0u);
}

TEST_F(FetchManagerTest, DirectTransferIsNotSupported) {
    // A queued request makes sure that the refusal is about the transfer mode and not about an
    // empty queue.
    manager.requestRecord(1, 0, 8, {});
    Chunk chunk;
    EXPECT_EQ(raisedBy([&] {
                  manager.readRecordDataDirect(~uint64_t{0}, false, -1, chunk.data, chunk.bytes,
                                               chunk.info, chunk.done, chunk.wordBytes);
              }).code,
              vuerr::kFeatureUnsupported);
}

TEST_F(FetchManagerTest, BufferSizes) {
    uint64_t size = 0, words = 0, values = 0;
    // Types 0 and 1 double the sample count, type 2 keeps it.
    manager.getFetchBufferSize(0, 10, size);
    EXPECT_EQ(size, 20u);
    manager.getFetchBufferSize(1, 10, size);
    EXPECT_EQ(size, 20u);
    manager.getFetchBufferSize(2, 10, size);
    EXPECT_EQ(size, 10u);
    // The two sizes are independent: the 10 samples give 20 as before, and the 6 passes through
    // unchanged.
    manager.getFetchBufferSizes(1, 6, 10, words, values);
    EXPECT_EQ(words, 20u);
    EXPECT_EQ(values, 6u);
    manager.getFetchBufferSizes(0, 6, 10, words, values);
    EXPECT_EQ(values, 6u);
    const auto raised = raisedBy([&] { manager.getFetchBufferSize(4, 10, size); });
    EXPECT_EQ(raised.code, vuerr::kInvalidParameter);
    EXPECT_TRUE(raised.has(debugMember("invalid fetchSampleDataType")));
    // A negative count takes the size of the oldest queued request up.
    manager.requestRecord(1, 0, 12, {});
    manager.getRequestBufferSize(0, -1, size);
    // The queued request has 12 samples, which type 0 doubles to 24. It is only looked at, so it
    // stays outstanding.
    EXPECT_EQ(size, 24u);
    EXPECT_EQ(manager.getOutstandingRequestCount(), 1u);
}

}  // namespace

}  // namespace fetch_manager_test
