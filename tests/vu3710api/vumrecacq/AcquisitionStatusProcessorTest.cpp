/*
 * Feeds status messages through a fake FIFO into the acquisition status processor and checks the
 * record states, positions and errors it derives from them. Each message is a pair of 64-bit
 * words, a type and a payload, and the record number is not in it: it follows from the order of
 * the start messages. The processor works on the request queue, record table and timestamp storage
 * owned by the fixture, so tests can change or inspect these directly. Settings go in first, then
 * the table is sized, then come prepare() and initiate(). Waits poll on a test clock, so time-outs
 * pass without real delay.
 */
#include "vumrecacq/AcquisitionStatusProcessor.h"

#include <gtest/gtest.h>

#include "FakeEngineBus.h"
#include "FakeFifo.h"
#include "RaisedEngineError.h"
#include "vu3710api/vuapal/FakeClock.h"
#include "vumrecacq/CommandControl.h"
#include "vumrecacq/EngineErrors.h"

namespace {

using namespace vumrecacq;
using vumrecacq_test::debugMember;
using vumrecacq_test::raisedBy;

// The codes are written as unsigned hex above the int32 maximum; the cast gives the negative value
// that a status holds.
constexpr int32_t code(uint32_t value) { return static_cast<int32_t>(value); }

class StatusProcessorTest : public ::testing::Test {
  protected:
    static constexpr int64_t kYieldStep = 1000000;  // 1 ms of test time a poll

    // The processor's waits yield through the test clock, so their time-outs
    // pass in test time without pausing.
    StatusProcessorTest() { clock.yieldStep = kYieldStep; }

    vutest::FakeClock clock;
    nVUAPAL000::tScopedClock clockScope{clock};
    vumrecacq_test::FakeEngineWindow window;
    vumrecacq_test::FakeEngineBus bus;
    nVUAPALS100::tStatus platform;
    // The control is built from the window, bus and status above it, and the processor further
    // down from the control, queue and tables, so the declaration order has to stay.
    CommandControl control{window, bus, platform, 0};
    vumrecacq_test::FakeFifo<unsigned long> fifo;
    RequestQueue<RecordRequest> pending;
    std::vector<RecordStatusEntry> table;
    std::vector<std::vector<uint64_t>> timestamps;
    AcquisitionStatusProcessor processor{control, fifo, pending, table, timestamps, 0};
    HWSettingsExtended settings;

    // The hardware traits go in before any settings. With a point size of 4, byte addresses in the
    // messages are four times the sample positions.
    void SetUp() override {
        HWTraits traits;
        traits.pointSize = 4;
        traits.memoryWordSize = 64;
        traits.samplesPerClock = 4;
        processor.receiveHardwareTraits(traits);
        configure(4, 3, true);
    }
    // Starts an acquisition of the given shape, and can be called again within a test to begin a
    // new one. An unbounded acquisition passes 0 as its number of records.
    void configure(uint64_t slots, uint64_t records, bool finiteRecords) {
        settings.recordSettings.recordSlots = slots;
        settings.recordSettings.recordSlotSize = 1000;
        settings.recordSettings.numberOfRecords = finiteRecords ? records : 0;
        settings.recordSettings.finiteSamples = true;
        settings.recordSettings.finiteRecords = finiteRecords;
        settings.recordSettings.timestampWordsPerRecord = 4;
        processor.receiveSettingsExtended(settings);
        // One table entry and one timestamp row per slot, with four words a row to match
        // timestampWordsPerRecord. Both are sized before prepare() and initiate() run.
        table.assign(slots, RecordStatusEntry{});
        timestamps.assign(slots, std::vector<uint64_t>(4));
        processor.prepare();
        processor.initiate();
    }
    void message(uint64_t type, uint64_t payload) { fifo.push({type, payload}); }
    // A whole record: start at start, sizes, trigger at sample trigger, end.
    void record(uint64_t start, uint64_t pre = 10, uint64_t post = 90, uint64_t trigger = 10) {
        message(kRecordStart, start);
        // The posttrigger count sits in the high 32 bits and the pretrigger count in the low 32.
        message(kRecordSize, (post << 32) | pre);
        message(kTimestampWord, 0x1111);
        // A byte address: for a start of 64000 and a trigger at sample 10 it is 64000 + 10 * 4 =
        // 64040.
        message(kTriggerAddress, start + trigger * 4);
        message(kTriggerCorrection, 7);
        message(kRecordEnd, 0);
    }
    RecordInfo info(uint64_t n) {
        RecordInfo result;
        processor.getRecordInfo(n, false, result);
        return result;
    }
};

TEST_F(StatusProcessorTest, EmptyFifoAndOddElements) {
    EXPECT_FALSE(processor.processStatusFifo());
    // One whole message and half of the next. The start is taken at once, while the lone type word
    // stays in the FIFO until its payload arrives.
    fifo.push({kRecordStart, 64000, kWriteAddress});
    EXPECT_FALSE(processor.processStatusFifo());
    EXPECT_EQ(fifo.elements.size(), 1u);
    EXPECT_EQ(processor.recordState(0), kAcquiring);
    // Completes the write address message: 400 bytes past the start are 100 samples of 4 bytes.
    // Only now does the call report progress.
    fifo.push({64000 + 400});
    EXPECT_TRUE(processor.processStatusFifo());
    EXPECT_EQ(info(0).samplesWritten, 100u);
}

TEST_F(StatusProcessorTest, RecordsMoveThroughTheirStatesAndSlotsAreReused) {
    configure(4, 0, false);
    for (uint64_t n = 0; n < 4; ++n) record(n * 64000);
    // The fifth start is record 4, which lands in slot 4 mod 4 = 0 and so displaces record 0.
    // Record 1 becomes the oldest.
    message(kRecordStart, 0);
    processor.processStatusFifo();
    EXPECT_EQ(processor.recordState(0), kOverwritten);
    EXPECT_EQ(processor.oldestRecord(), 1u);
    for (uint64_t n = 1; n < 4; ++n) EXPECT_EQ(processor.recordState(n), kAcquired) << n;
    EXPECT_EQ(processor.recordState(4), kAcquiring);
    EXPECT_EQ(processor.recordState(5), kPending);
    RecordInfo overwritten;
    overwritten.triggerPosition = 99;
    processor.getRecordInfo(0, false, overwritten);
    EXPECT_EQ(overwritten.state, kOverwritten);
    EXPECT_EQ(overwritten.triggerPosition, 99u);  // only the state is written
    EXPECT_TRUE(processor.isRunning());
}

TEST_F(StatusProcessorTest, BoundedRecordsEndTheAcquisition) {
    for (uint64_t n = 0; n < 3; ++n) record(n * 64000);
    message(kWriteAddress, 0);
    AcquisitionStatus status;
    processor.getStatus(true, status);
    EXPECT_TRUE(status.done);
    EXPECT_EQ(status.recordsAcquired, 3u);
    EXPECT_FALSE(status.recordInProgress);
    EXPECT_EQ(bus.log.back().offsets, (std::vector<uint64_t>{10}));  // overflow flag read
    const RecordInfo first = info(0);
    EXPECT_EQ(first.state, kAcquired);
    EXPECT_EQ(first.triggerPosition, 10u);
    // The offset is the trigger position less the pretrigger count, here 10 - 10 = 0.
    EXPECT_EQ(first.firstSampleOffset, 0);
    // A complete record counts 10 pretrigger and 90 posttrigger samples. The write address of 0
    // that arrived last does not lower this.
    EXPECT_EQ(first.samplesWritten, 100u);
    EXPECT_EQ(first.lastSampleIndex, 99u);
    EXPECT_TRUE(first.triggerCorrectionReceived);
}

TEST_F(StatusProcessorTest, MessageTypes) {
    message(kRecordStart, 0);
    // An unknown type between a start and an end. All three messages have left the FIFO by the
    // time the error is raised, so the end is not seen again later.
    message(18, 0);
    message(kRecordEnd, 0);
    auto raised = raisedBy([&] { processor.processStatusFifo(); });
    EXPECT_EQ(raised.code, code(0xBFFA8110u));
    EXPECT_TRUE(raised.has(debugMember("illegal RecordStatusMessage readback")));
    EXPECT_EQ(processor.recordState(0), kAcquiring);  // the start took effect, the end is lost

    message(8, 1);
    message(17, 1);
    message((uint64_t{0xABCD} << 32) | kRecordEnd, 0);  // only the low 32 bits count
    processor.processStatusFifo();
    EXPECT_EQ(processor.recordState(0), kAcquired);

    // An answer needs a waiting request to belong to, and the queue is empty here.
    message(kRequestStatus, 0);
    raised = raisedBy([&] { processor.processStatusFifo(); });
    EXPECT_EQ(raised.code, -52005);
    EXPECT_TRUE(raised.has(debugMember("pending FPGA request queue shoudn't be empty")));
}

TEST_F(StatusProcessorTest, FirstAvailableSampleFollowsTheWritePosition) {
    message(kRecordStart, 128000);
    message(kWriteAddress, 128000 + 20000 * 4);
    processor.processStatusFifo();
    // A slot of 1000 words of 64 bytes holds 64000 bytes, or 16000 samples. After 20000 samples
    // the oldest 4000 are gone.
    EXPECT_EQ(info(0).firstAvailableSample, 4000u);
    message(kWriteAddress, 128000 + 20001 * 4);
    processor.processStatusFifo();
    // One sample more would give 4001, but the result is rounded up to a whole memory word of 64 /
    // 4 = 16 samples, hence 4016.
    EXPECT_EQ(info(0).firstAvailableSample, 4016u);
}

TEST_F(StatusProcessorTest, AddressesBelowTheStartDoNotWrap) {
    message(kRecordStart, 128000);
    message(kRecordSize, (uint64_t{90} << 32) | 10);
    // Address 100 lies below the start of 128000, and an unsigned difference would become a huge
    // position. Positions are held at 0 instead.
    message(kTriggerAddress, 100);
    message(kWriteAddress, 100);
    processor.processStatusFifo();
    const RecordInfo i = info(0);
    EXPECT_EQ(i.triggerPosition, 0u);
    EXPECT_EQ(i.samplesWritten, 0u);
    EXPECT_EQ(i.firstAvailableSample, 0u);
    // Trigger position 0 plus 90 posttrigger samples, less one for the zero-based index.
    EXPECT_EQ(i.lastSampleIndex, 89u);
}

TEST_F(StatusProcessorTest, UnboundedSamplesLastIndexNeverNegative) {
    settings.recordSettings.finiteSamples = false;
    processor.receiveSettingsExtended(settings);
    message(kRecordStart, 0);
    message(kWriteAddress, 0);
    processor.processStatusFifo();
    // With nothing written yet, "samples written less one" would wrap below zero, so the index
    // stays at 0.
    EXPECT_EQ(info(0).lastSampleIndex, 0u);
}

TEST_F(StatusProcessorTest, StatusFifoDepth) {
    processor.commitAllSettings(false);
    EXPECT_EQ(fifo.configuredDepths, (std::vector<size_t>{180000}));
    EXPECT_EQ(fifo.starts, 1);
    // The depth is unchanged, so the FIFO is neither configured nor started again.
    processor.configureStatusFifo();
    EXPECT_EQ(fifo.starts, 1);
    processor.setStatusFifoRecordCapacity(100000);
    processor.configureStatusFifo();
    // The depth is 18 elements for each record of capacity: 100000 records need 1800000. The
    // earlier 180000 corresponds to 10000 records.
    EXPECT_EQ(fifo.configuredDepths.back(), 1800000u);
    EXPECT_EQ(fifo.starts, 2);
}

TEST_F(StatusProcessorTest, SynchronisationTimesOutWithoutAWriteAddress) {
    // A start message alone does not end the wait, which needs a write address.
    message(kRecordStart, 0);
    AcquisitionStatus status;
    auto raised = raisedBy([&] { processor.getStatus(false, status); });
    EXPECT_EQ(raised.code, code(0xBFFA8112u));
    EXPECT_TRUE(raised.has(debugMember("operation timed out")));
    EXPECT_EQ(bus.log.back().values, (std::vector<uint64_t>{0x08}));  // status update requested
    // The 1000 ms deadline ran out on the test clock, one poll a millisecond.
    EXPECT_EQ(clock.now.load(), 1000 * kYieldStep);
    EXPECT_EQ(clock.yields.load(), 1000);
    EXPECT_EQ(clock.sleeps.load(), 0);
}

TEST_F(StatusProcessorTest, RequestAnswerTimesOutOnTheTestClock) {
    RecordRequest request;
    pending.push_back(request);
    auto raised = raisedBy([&] { processor.waitForRequestStatus(true, false); });
    EXPECT_EQ(raised.code, code(0xBFFA8115u));
    EXPECT_TRUE(raised.has(
        debugMember("failed to receive status back from FPGA for record request")));
    // The limit is 5000 ms, reached in steps of 1 ms a poll.
    EXPECT_EQ(clock.now.load(), 5000 * kYieldStep);
    EXPECT_EQ(pending.size(), 1u);  // still waiting for its answer
}

TEST_F(StatusProcessorTest, RequestAnswers) {
    record(0);
    message(kWriteAddress, 0);
    processor.processStatusFifo();
    bus.log.clear();
    // With no request waiting and no overflow check asked for, the call returns without touching
    // the bus.
    processor.waitForRequestStatus(false, false);
    EXPECT_TRUE(bus.log.empty());

    RecordRequest request;
    request.recordNumber = 0;
    pending.push_back(request);
    // A payload of 0 accepts the oldest request and removes it from the queue; the payload of 1
    // further down reports its data as overwritten.
    message(kRequestStatus, 0);
    processor.waitForRequestStatus(true, true);
    EXPECT_TRUE(pending.empty());

    pending.push_back(request);
    message(kRequestStatus, 1);
    auto raised = raisedBy([&] { processor.waitForRequestStatus(true, false); });
    EXPECT_EQ(raised.code, code(0xBFFA8113u));
    EXPECT_TRUE(raised.has(debugMember(vumrecacq_errors::kMessageDataOverwritten)));

    // A complete record whose first available sample lies beyond the request.
    table[0].firstAvailableSample = 5;
    // The engine accepts this request, yet sample 4 lies before the first available sample 5, so
    // the processor itself reports the data as overwritten.
    request.firstSample = 4;
    pending.push_back(request);
    message(kRequestStatus, 0);
    EXPECT_EQ(raisedBy([&] { processor.waitForRequestStatus(true, false); }).code,
              code(0xBFFA8113u));

    // Bit 0 of register 10 is the overflow flag. It is read because the second argument is true,
    // even though the first asks for no request answer.
    bus.registers[10] = 1;
    raised = raisedBy([&] { processor.waitForRequestStatus(false, true); });
    EXPECT_EQ(raised.code, code(0xBFFA8114u));
}

TEST_F(StatusProcessorTest, Timestamps) {
    uint64_t words[4] = {};
    // A value the call must replace: a record that has not started yet gives 0 words, not an
    // untouched count.
    size_t returned = 99;
    processor.getRecordTimestamps(0, words, 4, &returned);
    EXPECT_EQ(returned, 0u);
    record(0);
    processor.processStatusFifo();
    processor.getRecordTimestamps(0, words, 4, &returned);
    // Four words per record are allowed for, but record() sends one, and the count follows what
    // arrived.
    EXPECT_EQ(returned, 1u);
    EXPECT_EQ(words[0], 0x1111u);
    EXPECT_EQ(raisedBy([&] { processor.getRecordTimestamps(0, nullptr, 4, &returned); }).code,
              -52005);
    uint64_t copied = 0;
    RecordInfo request;
    request.timestampBuffer = words;
    request.timestampBufferSize = 4;
    request.timestampWordsRequested = 4;
    request.timestampWordsReturned = &copied;
    processor.getRecordInfo(0, false, request);
    EXPECT_EQ(copied, 1u);
    // Five words are asked for while the buffer holds four, so the request is refused before
    // anything can be written past its end.
    request.timestampWordsRequested = 5;
    auto raised = raisedBy([&] { processor.getRecordInfo(0, false, request); });
    EXPECT_TRUE(raised.has(debugMember("invalid timestamp buffer")));

    // With a single slot, each new start displaces the record before it, so record 0 is long gone
    // when record 2 begins.
    configure(1, 0, false);
    record(0);
    record(64000);
    message(kRecordStart, 0);
    processor.processStatusFifo();
    EXPECT_EQ(raisedBy([&] { processor.getRecordTimestamps(0, words, 4, &returned); }).code,
              code(0xBFFA8113u));
}

TEST_F(StatusProcessorTest, ReferenceTriggerAdjustments) {
    // The triggers sit at samples 10, 11 and 12 with 10 pretrigger samples each, so records 0, 1
    // and 2 have first sample offsets of 0, 1 and 2.
    for (uint64_t n = 0; n < 3; ++n) record(n * 64000, 10, 90, 10 + n);
    processor.processStatusFifo();
    const int64_t positive[] = {-1, 1};
    // One positive entry rejects the whole list: the -1 for record 0 is not applied either. With a
    // count of 0 the same list is accepted and changes nothing.
    auto raised = raisedBy([&] { processor.adjustReferenceTriggers(0, positive, 2, 0); });
    EXPECT_EQ(raised.code, code(0xBFFA812Du));
    EXPECT_TRUE(raised.has(debugMember("positive trigger adjustments not supported")));
    EXPECT_EQ(info(0).triggerPosition, 10u);
    processor.adjustReferenceTriggers(0, positive, 0, 0);

    // Record 1 has offset 1: -2 is one past its first pretrigger sample.
    const int64_t adjustments[] = {-0, -2, -1};
    raised = raisedBy([&] { processor.adjustReferenceTriggers(0, adjustments, 3, 0); });
    EXPECT_EQ(raised.code, code(0xBFFA8126u));
    // All entries are checked before any is applied, so the valid -1 for record 2 has no effect
    // either.
    EXPECT_EQ(info(1).triggerPosition, 11u);
    EXPECT_EQ(info(2).triggerPosition, 12u);
    const int64_t fine[] = {-1, -1};
    // The list starts at record 1. Its trigger moves from 11 to 10 and its offset from 1 to 0;
    // record 2 keeps an offset of 1.
    processor.adjustReferenceTriggers(1, fine, 2, 0);
    EXPECT_EQ(info(1).triggerPosition, 10u);
    EXPECT_EQ(info(1).firstSampleOffset, 0);
    EXPECT_EQ(info(2).firstSampleOffset, 1);

    int32_t corrections[4] = {};
    size_t delivered = 0;
    // Four corrections are asked for but three records exist. The three are delivered and counted
    // before the time-out is raised, so a caller can still use them.
    raised = raisedBy(
        [&] { processor.getReferenceTriggerCorrections(0, 4, 0, corrections, 4, &delivered); });
    EXPECT_EQ(raised.code, code(0xBFFA8112u));
    EXPECT_EQ(delivered, 3u);
    EXPECT_EQ(corrections[2], 7);
    EXPECT_EQ(raisedBy([&] {
                  processor.getReferenceTriggerCorrections(0, 4, 0, corrections, 3, &delivered);
              }).code,
              -52005);
    EXPECT_EQ(raisedBy([&] { processor.adjustReferenceTriggers(0, fine, 1, -2); }).code,
              code(0xBFFA810Du));
}

TEST_F(StatusProcessorTest, ResetDrainsTheFifo) {
    fifo.push({1, 2, 3});
    processor.prepare();
    EXPECT_TRUE(fifo.elements.empty());
    EXPECT_FALSE(processor.isRunning());
    fifo.push({1, 2});
    // New elements appear after each read, so draining cannot empty the FIFO. unconfigure()
    // reports that instead of looping for ever.
    fifo.refillAfterRead = 2;
    auto raised = raisedBy([&] { processor.unconfigure(); });
    EXPECT_EQ(raised.code, -52003);
    EXPECT_TRUE(raised.has(debugMember("status fifo should now be empty")));
    fifo.refillAfterRead = 0;
    fifo.elements.clear();

    // Without a record table, messages are dropped; progress only for a leading 5.
    table.clear();
    message(kWriteAddress, 0);
    message(kRecordStart, 0);
    EXPECT_TRUE(processor.processStatusFifo());
    message(kRecordStart, 0);
    message(kWriteAddress, 0);
    EXPECT_FALSE(processor.processStatusFifo());
}

}  // namespace
