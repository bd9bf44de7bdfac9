// The engine's parts together on the acquisition engine model: the command
// control on the real register bus, the status processor reading the board's
// status FIFO, the fetch FIFO reading record data the model serves from its
// memory, and the state manager driving them through an acquisition.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "EngineModelRig.h"
#include "RaisedEngineError.h"
#include "vumrecacq/AcquisitionStatusProcessor.h"
#include "vumrecacq/EngineRegisters.h"
#include "vumrecacq/FetchFifo.h"
#include "vumrecacq/FetchManager.h"
#include "vumrecacq/StateManager.h"
#include "vumrecacq/TransitionableCommandControl.h"
#include "vusdo/fetch/DataConsumer.h"

namespace engine_on_model_test {

namespace {

using namespace vumrecacq;
using vumrecacq_test::AcquisitionModel;
using vumrecacq_test::debugMember;
using vumrecacq_test::raisedBy;

// The engine's codes, such as 0xBFFA8113, are above the int32_t maximum when written as hex
// literals. The cast gives the negative value that a raised error carries, so the two can be
// compared.
constexpr int32_t code(uint32_t value) {
    return static_cast<int32_t>(value);
}

// Runs the engine's parts by hand, without a state manager. The processor and the fetch manager
// share one request queue, one record table and one timestamp table with the fixture, which sizes
// and reads them directly. A test calls build first, then buildFetchManager if it fetches through
// the manager, then configureAndStart. Model settings that must hold from the first sample, such
// as the trigger delay, go in before the start.
class EngineOnModelTest : public vumrecacq_test::EngineModelTest {
  public:
    // 3 bounded records of 1000 samples (100 before the trigger) in 3 slots of
    // 100 memory words (1600 samples), 4 timestamp words each.
    static HWSettings threeRecords() { return boundedRecords(3, 3, 100, 100, 900); }

    // Must come before the other helpers, which dereference control and processor. A failed ASSERT
    // in here ends this helper but not the calling test.
    void build(AcquisitionModel::Mode mode = AcquisitionModel::Mode::kRunning) {
        install(AcquisitionModel::Traits{}, mode);
        control = makeCommandControl();
        ASSERT_EQ(status.code, 0);
        // The traits are kept in the fixture because requestSamples works out positions and byte
        // counts from them later.
        control->getHardwareTraits(traits, false, status);
        // Yields between polls, as the engine core waits: the model advances
        // as it is polled, and each yield is a millisecond of test time.
        processor = std::make_unique<AcquisitionStatusProcessor>(*control, *statusFifo, pending,
                                                                 table, timestamps, 0);
        // The processor gets its traits before any settings, the same order that configureAndStart
        // relies on.
        processor->receiveHardwareTraits(traits);
    }

    // What the hardware control does through the state manager: commit, size
    // the tables, prepare, start.
    void configureAndStart(const HWSettings& hw) {
        // Settings are first stored and then committed. The status is checked once after both,
        // since an error stays in it.
        control->setSettings(hw, status);
        control->commitAll(false, status);
        ASSERT_EQ(status.code, 0);
        settings = HWSettingsExtended{};
        // Assigns just the HWSettings base part; the fields that HWSettingsExtended adds keep the
        // defaults set one line above.
        static_cast<HWSettings&>(settings) = hw;
        processor->receiveSettingsExtended(settings);
        processor->configureStatusFifo();
        // The tables have one entry per slot, not per record, and a record is found at its number
        // modulo the slot count. With 4 slots, record 5 uses entry 1, the entry record 1 had
        // before. The tables are sized before prepare, so the processor starts on entries that
        // match the new settings.
        table.assign(hw.recordSettings.recordSlots, RecordStatusEntry{});
        timestamps.assign(hw.recordSettings.recordSlots,
                          std::vector<uint64_t>(hw.recordSettings.timestampWordsPerRecord));
        processor->prepare();
        // Tests without a fetch manager skip this. One built after configureAndStart would miss
        // its settings, traits and prepare step.
        if (fetchManager) {
            fetchManager->receiveSettingsExtended(settings);
            fetchManager->receiveHardwareTraits(traits);
            fetchManager->commitAllSettings(false);
            fetchManager->prepare();
        }
        // The engine is started on the board first; the processor is told only when that has
        // succeeded.
        control->startAcquisition(status);
        ASSERT_EQ(status.code, 0);
        processor->initiate();
    }

    // The fetch manager over the same parts, as the engine core embeds it.
    void buildFetchManager(uint64_t fifoDepth) {
        // Takes the same processor, table and queue as the fixture, so a request the manager
        // queues is completed by the status messages that the processor reads.
        fetchManager = std::make_unique<FetchManager>(*control, *processor, *fetchFifo, table,
                                                      timestamps, pending, 0);
        fetchManager->setFetchFifoConfiguration({fifoDepth, 0});
    }

    // Waits for count samples of record from offset to the reference point
    // selector, then streams them into consumer chunk by chunk as the engine
    // core streams a request; returns the samples produced per channel.
    uint64_t streamRecord(vumrecacq::DataConsumerStrategyInterface& consumer, uint64_t record,
                          uint32_t selector, uint64_t count, int64_t offset, int32_t timeoutMs,
                          uint64_t& first) {
        RecordInfo info;
        uint64_t available = 0;
        // Selector 0 counts offset from the start of the record, 1 from the trigger and 2 from the
        // first pretrigger sample. The call turns these into an absolute sample index in first and
        // a count in available, and those two, not the caller's count, are what gets requested.
        fetchManager->waitForRecordData(record, selector, count, offset, timeoutMs, info, first,
                                        available);
        fetchManager->requestRecord(record, first, available, RecordRequestOptions{});
        uint64_t produced = 0;
        bool done = false;
        // A request can arrive in several pieces when the fetch FIFO is small or the data is slow,
        // so the loop runs until the manager reports the end.
        while (!done) {
            const uint8_t* data = nullptr;
            uint64_t bytes = 0;
            RecordDataInfo chunk;
            uint32_t bytesPerWord = 0;
            fetchManager->readRecordData(~uint64_t{0}, true, timeoutMs, data, bytes, chunk, done,
                                         bytesPerWord);
            // The data is consumed before it is released, because data points into the FIFO's own
            // buffer and that room goes back to the FIFO with the release.
            produced += consumer.consume(data, bytes, 0);
            fetchManager->releaseRecordData(bytes);
        }
        return produced;
    }

    // Every sample of both channels of record from first on equals the
    // model's pattern, raw and scaled.
    void expectPattern(uint64_t record, uint64_t first, const std::vector<int16_t> (&raw)[2],
                       const std::vector<double> (&scaled)[2],
                       const std::vector<vusdo::ChannelScaling>& scaling) {
        for (uint32_t channel = 0; channel < 2; ++channel) {
            for (uint64_t i = 0; i < raw[channel].size(); ++i) {
                // Element i of the arrays is sample first + i of the record, since the fetch may
                // start after sample 0. With first = 20, element 0 is compared with the pattern of
                // sample 20.
                const auto expected =
                    static_cast<int16_t>(model->expectedWord(record, first + i, channel));
                ASSERT_EQ(raw[channel][i], expected) << channel << " " << i;
                // Exact comparison of doubles works here because the gains and offsets in use
                // (0.5, 1.0, -0.25, 0.0) are exact in binary and the samples are 16-bit integers.
                // A gain like 0.1 could need a tolerance.
                ASSERT_EQ(scaled[channel][i],
                          expected * scaling[channel].gain + scaling[channel].offset)
                    << channel << " " << i;
            }
        }
    }

    // Passing true makes the processor ask the engine for a fresh status, which also polls the
    // model and so lets its acquisition advance. Calling this is therefore not a neutral read: it
    // can finish records.
    AcquisitionStatus acquisitionStatus() {
        AcquisitionStatus s;
        processor->getStatus(true, s);
        return s;
    }

    // Pass words to get the record's timestamps as well. The buffer holds 8 words, more than the 4
    // a record has in these tests, and is cut to the number reported, so a wrong count shows as a
    // size mismatch.
    RecordInfo recordInfo(uint64_t record, std::vector<uint64_t>* words = nullptr) {
        RecordInfo info;
        uint64_t returned = 0;
        if (words != nullptr) {
            words->assign(8, 0);
            info.timestampBuffer = words->data();
            info.timestampBufferSize = info.timestampWordsRequested = words->size();
            info.timestampWordsReturned = &returned;
        }
        processor->getRecordInfo(record, true, info);
        if (words != nullptr) words->resize(returned);
        return info;
    }

    // Asks the engine for count samples of record from sample first on, as
    // the fetch manager does, and queues the request for its answer.
    RecordRequest requestSamples(uint64_t record, uint64_t first, uint64_t count) {
        // Looks up the slot, not the record. For an overwritten record the entry already belongs
        // to its successor, which lets a test ask for record 1 with the address of record 5.
        const RecordStatusEntry& entry = table[record % table.size()];
        RecordDataRequest request;
        request.recordTag = entry.slotBaseWords;
        request.position = first * traits.pointSize + entry.startAddress;
        // Wraps the position within a slot of 100 memory words, so this helper fits only settings
        // with that slot size.
        request.slotOffset = request.position % (traits.memoryWordSize * 100);
        request.length = traits.pointSize * count;
        request.recordNumber = record;
        control->requestRecordData(request, status);
        RecordRequest queued;
        queued.recordNumber = record;
        queued.firstSample = first;
        queued.sampleCount = count;
        queued.byteCount = count * traits.bytesPerSample * traits.traitWord33;
        // Data comes in groups of 8 samples, and the rest of the last group is padding. For 100
        // samples, 100 % 8 = 4 leaves 4 samples, 16 bytes at 4 bytes per sample over both
        // channels. For 200 samples the inner term is 8, and the outer % 8 turns it into 0.
        queued.paddingBytes = (8 - count % 8) % 8 * traits.bytesPerSample * traits.traitWord33;
        // Has to be queued before the processor next reads the status FIFO: an answer that finds
        // the queue empty is raised as error -52005.
        pending.push_back(queued);
        return queued;
    }

    // Three records acquired, and the fetch FIFO over the model's (a depth of 0
    // keeps the fetch FIFO's own default).
    std::unique_ptr<FetchFifo> acquiredWithFetchFifo(uint64_t depth = 0) {
        build();
        configureAndStart(threeRecords());
        // EXPECT instead of ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(acquisitionStatus().done);
        auto fetch = std::make_unique<FetchFifo>(*fetchFifo);
        fetch->receiveHardwareTraits(traits);
        // The depth is set before configure, which is the step that applies it to the board's
        // FIFO.
        if (depth != 0) fetch->setConfiguration({depth, 0});
        fetch->configure();
        return fetch;
    }

    // A request for count samples of record from first on, made active as the
    // fetch manager makes it: one chunk of the whole request.
    ActiveRecordRequest activeRequest(uint64_t record, uint64_t first, uint64_t count) {
        ActiveRecordRequest active;
        active.request = requestSamples(record, first, count);
        active.isActive = true;
        active.chunkSamples = count;
        // Counts data bytes without the padding: 400 for 100 samples, although 416 come through
        // the FIFO.
        active.chunkBytesLeft = active.request.byteCount;
        return active;
    }

    // Reads the next part of the chunk and appends its bytes to received;
    // returns how many there were.
    uint64_t readChunkInto(FetchFifo& fetch, ActiveRecordRequest& active,
                           std::vector<uint8_t>& received, RecordDataInfo& info) {
        const uint8_t* data = nullptr;
        uint64_t bytes = 0;
        uint32_t bytesPerWord = 0;
        fetch.readChunk(active, 1000, data, bytes, info, bytesPerWord);
        EXPECT_EQ(bytesPerWord, 2u);
        // Copied right away, because the caller releases the bytes afterwards and data must not be
        // read after that.
        received.insert(received.end(), data, data + bytes);
        return bytes;
    }

    // The bytes are both channels' words of samples first on of record, as
    // the model wrote them.
    void expectRecordBytes(uint64_t record, uint64_t first, const std::vector<uint8_t>& bytes) {
        // The two channels are interleaved, so sample i sits in words 2i and 2i + 1. 400 bytes
        // make 200 words, or 100 samples.
        std::vector<uint16_t> words(bytes.size() / 2);
        std::memcpy(words.data(), bytes.data(), words.size() * 2);
        for (uint64_t i = 0; i < words.size() / 2; ++i) {
            ASSERT_EQ(words[2 * i], model->expectedWord(record, first + i, 0)) << i;
            ASSERT_EQ(words[2 * i + 1], model->expectedWord(record, first + i, 1)) << i;
        }
    }

    // The order of these members matters on destruction, which runs from the last to the first:
    // the fetch manager and the processor go before the tables, the queue and the control they
    // were built on.
    std::unique_ptr<CommandControl> control;
    HWTraits traits;
    HWSettingsExtended settings;
    RequestQueue<RecordRequest> pending;
    std::vector<RecordStatusEntry> table;
    std::vector<std::vector<uint64_t>> timestamps;
    std::unique_ptr<AcquisitionStatusProcessor> processor;
    std::unique_ptr<FetchManager> fetchManager;
};

TEST_F(EngineOnModelTest, ThreeBoundedRecordsAreFollowedToTheirEnd) {
    build();
    model->setTriggerDelay(50);
    configureAndStart(threeRecords());
    const AcquisitionStatus s = acquisitionStatus();
    EXPECT_TRUE(s.done);
    EXPECT_FALSE(s.dataOverflow);
    EXPECT_EQ(s.recordsAcquired, 3u);
    // One status update carried the whole acquisition: the model ran all three records to their
    // end in answer to it.
    EXPECT_EQ(model->statusUpdates(), 1u);
    for (uint64_t record = 0; record < 3; ++record) {
        SCOPED_TRACE(record);
        std::vector<uint64_t> words;
        const RecordInfo info = recordInfo(record, &words);
        EXPECT_EQ(info.state, kAcquired);
        EXPECT_TRUE(info.triggerCorrectionReceived);
        // The trigger came 50 samples late: 100 pretrigger samples + 50 puts it at 150. The
        // record's first wanted sample is then 150 - 100 = 50, and 150 + 900 = 1050 samples are
        // written, the last with index 1049.
        EXPECT_EQ(info.triggerPosition, 150u);
        EXPECT_EQ(info.firstSampleOffset, 50);
        EXPECT_EQ(info.samplesWritten, 1050u);
        EXPECT_EQ(info.lastSampleIndex, 1049u);
        EXPECT_EQ(info.firstAvailableSample, 0u);
        EXPECT_EQ(words, model->expectedTimestamps(record));
    }
    int32_t corrections[3] = {};
    size_t delivered = 0;
    processor->getReferenceTriggerCorrections(0, 3, 0, corrections, 3, &delivered);
    EXPECT_EQ(delivered, 3u);
    EXPECT_EQ(corrections[2], static_cast<int32_t>(model->triggerCorrection(2)));
}

TEST_F(EngineOnModelTest, RecordsProgressAsTheHostPolls) {
    build();
    model->setSamplesPerPoll(250);
    configureAndStart(threeRecords());
    uint64_t lastAcquired = 0;
    bool sawRecordInProgress = false;
    AcquisitionStatus s;
    // 3000 samples at 250 a poll take about a dozen polls. The limit of 100 leaves room and ends
    // the loop if the acquisition never finishes.
    for (int polls = 0; polls < 100 && !s.done; ++polls) {
        s = acquisitionStatus();
        EXPECT_GE(s.recordsAcquired, lastAcquired);
        lastAcquired = s.recordsAcquired;
        if (s.recordInProgress) {
            sawRecordInProgress = true;
            // A record in progress may show at most its full 1000 samples.
            EXPECT_LT(s.samplesWritten, 1001u);
        }
    }
    EXPECT_TRUE(s.done);
    EXPECT_TRUE(sawRecordInProgress);
    EXPECT_EQ(s.recordsAcquired, 3u);
}

TEST_F(EngineOnModelTest, ARecordWaitsForItsTriggerUntilTheAcquisitionIsAborted) {
    build();
    // Without a trigger the record stops at its 100 pretrigger samples and stays in progress,
    // however often it is polled.
    model->setTriggers(0);
    configureAndStart(threeRecords());
    AcquisitionStatus s = acquisitionStatus();
    EXPECT_FALSE(s.done);
    EXPECT_TRUE(s.recordInProgress);
    EXPECT_FALSE(s.triggerCorrectionReceived);
    EXPECT_EQ(s.samplesWritten, 100u);
    EXPECT_EQ(recordInfo(0).state, kAcquiring);

    // One trigger completes record 0 and no more: record 1 begins and waits for its own trigger,
    // and record 2 has not started.
    model->addTriggers(1);
    s = acquisitionStatus();
    EXPECT_EQ(s.recordsAcquired, 1u);
    EXPECT_TRUE(s.recordInProgress);
    EXPECT_EQ(recordInfo(1).state, kAcquiring);
    EXPECT_EQ(recordInfo(2).state, kPending);

    // The engine is stopped before the processor is told of the abort. The status then reads done
    // although just one of the three records was acquired.
    control->stopAcquisition(status);
    processor->abort();
    EXPECT_FALSE(model->acquiring());
    s = acquisitionStatus();
    EXPECT_TRUE(s.done);
    EXPECT_EQ(s.recordsAcquired, 1u);
}

TEST_F(EngineOnModelTest, RecordsOfReusedSlotsAreOverwritten) {
    build();
    // Six records in four slots: records 4 and 5 land in slots 0 and 1 and replace records 0 and
    // 1, so record 2 is the oldest left.
    configureAndStart(boundedRecords(6, 4, 100, 100, 900));
    EXPECT_EQ(acquisitionStatus().recordsAcquired, 6u);
    EXPECT_EQ(processor->oldestRecord(), 2u);
    EXPECT_EQ(recordInfo(1).state, kOverwritten);
    EXPECT_EQ(recordInfo(2).state, kAcquired);
    uint64_t words[4];
    size_t returned = 0;
    EXPECT_EQ(raisedBy([&] { processor->getRecordTimestamps(0, words, 4, &returned); }).code,
              code(0xBFFA8113));

    // The engine answers a request for an overwritten record with its flag set.
    requestSamples(1, 0, 16);
    const auto overwritten = raisedBy([&] { processor->waitForRequestStatus(true, false); });
    EXPECT_EQ(overwritten.code, code(0xBFFA8113));
    // A refused request leaves the queue too; otherwise the next answer would be matched with it.
    EXPECT_TRUE(pending.empty());
    // Record 5 lies in the same slot as record 1 (5 % 4 = 1), and here the record number fits the
    // slot's content.
    requestSamples(5, 0, 16);
    processor->waitForRequestStatus(true, false);
    EXPECT_TRUE(pending.empty());
}

TEST_F(EngineOnModelTest, TheStatusFifoIsSizedOnceOnTheBoard) {
    build();
    configureAndStart(threeRecords());
    const vufpgamodel::HostFifo& fifo = board->fifo(model->statusFifoName());
    // Each record takes (4 timestamp words + 5) * 2 = 18 words, so this depth has room for 10000
    // records.
    EXPECT_EQ(fifo.depth, 180000u);
    EXPECT_TRUE(fifo.started);
    processor->configureStatusFifo();
    // The second call asks for an unchanged depth and does not configure the board's FIFO again.
    EXPECT_EQ(board->callCount("VuFpgaDll_ConfigureFifo2"), 1u);
    processor->setStatusFifoRecordCapacity(100000);
    processor->configureStatusFifo();
    EXPECT_EQ(board->fifo(model->statusFifoName()).depth, 1u << 20);  // the most the board grants
    // 100000 records * 18 words. The processor reports the depth it asked for, not the smaller one
    // the board granted.
    EXPECT_EQ(processor->configuredDepth(), 1800000u);
}

TEST_F(EngineOnModelTest, AnOverflowOnTheEngineIsReported) {
    build();
    configureAndStart(threeRecords());
    model->setDataOverflow(true);
    EXPECT_TRUE(acquisitionStatus().dataOverflow);
    // Called with no request queued and wait off, so the overflow check alone decides the outcome.
    const auto raised = raisedBy([&] { processor->waitForRequestStatus(false, true); });
    EXPECT_EQ(raised.code, code(0xBFFA8114));
    EXPECT_TRUE(raised.has(debugMember("a data overflow occurred on the FPGA")));
}

TEST_F(EngineOnModelTest, ScriptedStreamsArriveThroughTheBoardFifo) {
    build(AcquisitionModel::Mode::kScripted);
    configureAndStart(boundedRecords(5, 4, 1000, 0, 100, 0));
    EXPECT_FALSE(model->acquiring());
    // In this mode the model acquires nothing by itself; the test writes the start and end
    // messages. The start address repeats after four records, so record 4 starts at 0 again and
    // overwrites record 0.
    for (uint64_t record = 0; record < 5; ++record) {
        model->pushMessage(kRecordStart, 128000 * (record % 4));
        model->pushMessage(kRecordEnd, 0);
    }
    model->pushStatusWord(kWriteAddress);  // half a message
    EXPECT_FALSE(processor->processStatusFifo());
    EXPECT_EQ(processor->currentRecord(), 5u);
    EXPECT_EQ(processor->recordState(0), kOverwritten);
    EXPECT_EQ(processor->recordState(1), kAcquired);
    // A message is two words. The lone first word stays in the queue until its second word has
    // come, which the push below supplies.
    EXPECT_EQ(model->statusQueue()->size(), 1u);
    model->pushStatusWord(256000);
    EXPECT_TRUE(processor->processStatusFifo());

    // A message type the processor does not know is an error of its own, distinct from the stray
    // request answer that follows.
    model->pushMessage(18, 0);
    const auto unknown = raisedBy([&] { processor->processStatusFifo(); });
    EXPECT_EQ(unknown.code, code(0xBFFA8110));
    model->pushMessage(kRequestStatus, 0);
    const auto stray = raisedBy([&] { processor->processStatusFifo(); });
    EXPECT_EQ(stray.code, -52005);
    EXPECT_TRUE(stray.has(debugMember("pending FPGA request queue shoudn't be empty")));

    // A status update is answered only as scripted.
    model->setStatusUpdateReply(128000);
    AcquisitionStatus s = acquisitionStatus();
    EXPECT_EQ(s.recordsAcquired, 5u);
    EXPECT_EQ(model->statusUpdates(), 1u);
}

TEST_F(EngineOnModelTest, AnUnansweredStatusUpdateTimesOut) {
    build(AcquisitionModel::Mode::kScripted);
    // No reply is scripted, so the wait runs to its time-out on the test clock without a real
    // pause.
    configureAndStart(threeRecords());
    const auto raised = raisedBy([&] { acquisitionStatus(); });
    EXPECT_EQ(raised.code, code(0xBFFA8112));
    EXPECT_TRUE(raised.has(debugMember("operation timed out")));
    EXPECT_GT(model->statusUpdates(), 0u);
}

TEST_F(EngineOnModelTest, TheFetchFifoDeliversTheRecordTheEngineHolds) {
    const std::unique_ptr<FetchFifo> fifoOwner = acquiredWithFetchFifo();
    FetchFifo& fetch = *fifoOwner;
    const vufpgamodel::HostFifo& fifo = board->fifo(model->fetchFifoName());
    EXPECT_EQ(fifo.depth, 262144u);
    EXPECT_TRUE(fifo.started);

    ActiveRecordRequest active = activeRequest(1, 10, 100);
    std::vector<uint8_t> received;
    RecordDataInfo info;
    const uint64_t bytes = readChunkInto(fetch, active, received, info);
    // 100 samples * 4 bytes. The 16 padding bytes are not part of what the read reports, but they
    // are held along with it until the release.
    ASSERT_EQ(bytes, 400u);
    EXPECT_EQ(info.chunkFirstSample, 10u);
    EXPECT_EQ(fetch.paddingPending(), 16u);
    expectRecordBytes(1, 10, received);
    fetch.release(bytes, true);
    EXPECT_EQ(fetch.acquiredBytes(), 0u);
    EXPECT_EQ(model->fetchQueue()->size(), 0u);
    // Takes the engine's answer to this request from the status FIFO, which also shows that the
    // request ended without an error.
    processor->waitForRequestStatus(true, false);

    // Leftovers are drained; the configuration stays.
    model->pushFetchBytes(std::vector<uint8_t>(1000, 7));
    fetch.drain();
    EXPECT_EQ(model->fetchQueue()->size(), 0u);
    fetch.configure();
    EXPECT_EQ(board->callCount("VuFpgaDll_ConfigureFifo2"), 2u);  // the status FIFO's and ours
}

TEST_F(EngineOnModelTest, ARequestWhoseBytesComeSlowlyIsReadInPartsWithItsPadding) {
    const std::unique_ptr<FetchFifo> fifoOwner = acquiredWithFetchFifo();
    FetchFifo& fetch = *fifoOwner;
    // 100 samples of 4 bytes and 16 bytes of padding, 204 bytes a poll.
    model->setFetchBytesPerPoll(204);
    ActiveRecordRequest active = activeRequest(1, 10, 100);
    std::vector<uint8_t> received;
    RecordDataInfo info;
    auto read = [&] { return readChunkInto(fetch, active, received, info); };
    // Part of the data has come: the chunk goes on at the next read.
    EXPECT_EQ(read(), 204u);
    EXPECT_EQ(fetch.paddingPending(), 0u);
    EXPECT_EQ(active.chunkBytesLeft, 196u);
    fetch.release(204, true);
    EXPECT_EQ(fetch.acquiredBytes(), 0u);

    // The rest of the data with part of the padding; the rest of the padding
    // is taken at once by a second acquire, outstanding beside the first.
    board->clearCalls();
    EXPECT_EQ(read(), 196u);
    EXPECT_EQ(board->callCount("VuFpgaDll_AcquireFifoReadElementsU8"), 2u);
    EXPECT_EQ(fetch.paddingPending(), 16u);
    // 196 data bytes + 16 padding bytes, held by two acquires. Releasing the 196 data bytes gives
    // back both.
    EXPECT_EQ(fetch.acquiredBytes(), 212u);
    EXPECT_EQ(active.chunkBytesLeft, 0u);
    fetch.release(196, true);
    EXPECT_EQ(fetch.acquiredBytes(), 0u);
    EXPECT_EQ(model->fetchQueue()->size(), 0u);
    EXPECT_EQ(model->fetchBacklog(), 0u);

    ASSERT_EQ(received.size(), 400u);
    expectRecordBytes(1, 10, received);
    processor->waitForRequestStatus(true, false);
}

TEST_F(EngineOnModelTest, ARequestLargerThanTheFetchFifoWaitsInTheEngineForRoom) {
    const std::unique_ptr<FetchFifo> fifoOwner = acquiredWithFetchFifo(256);
    FetchFifo& fetch = *fifoOwner;
    ASSERT_EQ(fetch.acquireLimit(), 256u);
    ActiveRecordRequest active = activeRequest(0, 0, 200);  // 800 bytes, no padding
    // The FIFO takes the first 256 of the 800 bytes, and 800 - 256 = 544 stay in the engine.
    EXPECT_EQ(model->fetchQueue()->size(), 256u);
    EXPECT_EQ(model->fetchBacklog(), 544u);
    std::vector<uint8_t> received;
    while (active.chunkBytesLeft != 0) {
        RecordDataInfo info;
        const uint64_t bytes = readChunkInto(fetch, active, received, info);
        // A read without progress must stop the test, or the loop would never end.
        ASSERT_GT(bytes, 0u);
        ASSERT_LE(bytes, 256u);
        // The release belongs inside the loop: the engine can send more only when the full FIFO
        // has room again.
        fetch.release(bytes, true);
    }
    ASSERT_EQ(received.size(), 800u);
    expectRecordBytes(0, 0, received);
    EXPECT_EQ(model->fetchBacklog(), 0u);
    processor->waitForRequestStatus(true, false);
}

TEST_F(EngineOnModelTest, AStatusFifoTooSmallForTheMessagesOverflows) {
    build();
    // (4 timestamp words + 5) * 2 words: less than one record's messages.
    processor->setStatusFifoRecordCapacity(1);
    // Keeps the model still while it is polled, so that advance below produces the messages in one
    // go with nobody reading them.
    model->setSamplesPerPoll(0);
    configureAndStart(threeRecords());
    ASSERT_EQ(board->fifo(model->statusFifoName()).depth, 18u);
    model->advance(AcquisitionModel::kUnlimited);
    EXPECT_GT(model->lostStatusMessages(), 0u);
    EXPECT_LE(model->statusQueue()->size(), 18u);
    // Losing status messages counts as a data overflow, because the record table can no longer be
    // followed from what is left.
    EXPECT_TRUE(processor->readDataOverflow());
    const auto raised = raisedBy([&] { processor->waitForRequestStatus(false, true); });
    EXPECT_EQ(raised.code, code(0xBFFA8114));
    EXPECT_TRUE(raised.has(debugMember("a data overflow occurred on the FPGA")));
}

TEST_F(EngineOnModelTest, RecordsReachTheCallersArraysAsTheModelWroteThem) {
    build();
    buildFetchManager(4096);  // several acquires a record
    model->setTriggerDelay(20);
    configureAndStart(threeRecords());
    ASSERT_TRUE(acquisitionStatus().done);

    const std::vector<vudatamanip::StaticCastModifier> casts(2);
    const std::vector<vusdo::ChannelScaling> scaling{{0.5, 1.0}, {-0.25, 0.0}};
    for (uint64_t record = 0; record < 3; ++record) {
        SCOPED_TRACE(record);
        std::vector<int16_t> raw[2] = {std::vector<int16_t>(1000), std::vector<int16_t>(1000)};
        void* rawBuffers[2] = {raw[0].data(), raw[1].data()};
        vusdo::Int16FromWideConsumer int16(2, &casts);
        int16.setDestination(rawBuffers, 2, 1000);
        uint64_t first = 0;
        // From the first pretrigger sample, which the trigger delay moved.
        EXPECT_EQ(streamRecord(int16, record, 2, 1000, 0, 1000, first), 1000u);
        // The trigger is at 100 + 20 = 120, and 100 pretrigger samples before it lies sample 20.
        EXPECT_EQ(first, 20u);

        std::vector<double> scaled[2] = {std::vector<double>(1000), std::vector<double>(1000)};
        void* scaledBuffers[2] = {scaled[0].data(), scaled[1].data()};
        vusdo::ScaledConsumer doubles(2, &scaling);
        doubles.setDestination(scaledBuffers, 2, 1000);
        // Fetches the same record a second time: reading leaves it in the engine's memory, so both
        // arrays must hold the same samples.
        EXPECT_EQ(streamRecord(doubles, record, 2, 1000, 0, 1000, first), 1000u);
        expectPattern(record, first, raw, scaled, scaling);
    }
    EXPECT_EQ(model->fetchQueue()->size(), 0u);
    // Each request was matched with its answer, so nothing is left to confuse a later fetch.
    EXPECT_EQ(fetchManager->getOutstandingRequestCount(), 0u);
}

TEST_F(EngineOnModelTest, AFetchWaitsWhileTheRecordIsAcquired) {
    build();
    buildFetchManager(262144);
    model->setSamplesPerPoll(50);
    configureAndStart(threeRecords());
    // Record 2 is not even started: the wait polls the engine forward, the
    // request is answered once its samples are written.
    const std::vector<vudatamanip::StaticCastModifier> casts(2);
    std::vector<int16_t> raw[2] = {std::vector<int16_t>(200), std::vector<int16_t>(200)};
    void* buffers[2] = {raw[0].data(), raw[1].data()};
    vusdo::Int16FromWideConsumer int16(2, &casts);
    int16.setDestination(buffers, 2, 200);
    uint64_t first = 0;
    // The trigger is at sample 100, so offset -50 starts at sample 50 and the fetch covers samples
    // 50 to 249. A time-out of -1 waits without a limit.
    EXPECT_EQ(streamRecord(int16, 2, 1, 200, -50, -1, first), 200u);  // around the trigger
    EXPECT_EQ(first, 50u);
    // Record 2 needs 1000 samples but the fetch needed just the first 250, so it returned before
    // the record was complete.
    EXPECT_TRUE(model->acquiring());
    for (uint64_t i = 0; i < 200; ++i) {
        ASSERT_EQ(raw[1][i], static_cast<int16_t>(model->expectedWord(2, 50 + i, 1))) << i;
    }
}

TEST_F(EngineOnModelTest, FetchWaitsEndAtTheirDeadlineOrAnAbort) {
    build();
    buildFetchManager(262144);
    model->setTriggers(0);
    configureAndStart(threeRecords());
    RecordInfo info;
    uint64_t first = 0;
    uint64_t available = 0;
    // No waiting: what exists now, relative to the start of the record.
    EXPECT_FALSE(fetchManager->waitForRecordData(0, 0, 1000, 0, 0, info, first, available));
    EXPECT_EQ(available, 100u);
    const auto timedOut = raisedBy(
        [&] { fetchManager->waitForRecordData(0, 1, 10, 0, 30, info, first, available); });
    EXPECT_EQ(timedOut.code, code(0xBFFA8117));
    EXPECT_TRUE(timedOut.has(debugMember("operation timed out")));
    // The abort comes before the wait and is still seen by it. Without it this wait, with no time
    // limit and no trigger, would not end.
    fetchManager->abortWaits();
    const auto aborted = raisedBy(
        [&] { fetchManager->waitForRecordData(0, 1, 10, 0, -1, info, first, available); });
    EXPECT_EQ(aborted.code, code(0xBFFA8117));
    EXPECT_TRUE(aborted.has(debugMember("operation aborted")));

    // Once triggered the same wait succeeds.
    model->addTriggers(1);
    // The earlier abort does not carry over to this wait.
    EXPECT_TRUE(fetchManager->waitForRecordData(0, 1, 10, 0, 1000, info, first, available));
    EXPECT_EQ(first, 100u);
    EXPECT_EQ(available, 10u);
}

TEST_F(EngineOnModelTest, AnOverwrittenRecordCannotBeFetched) {
    build();
    buildFetchManager(262144);
    configureAndStart(boundedRecords(6, 4, 100, 100, 900));
    ASSERT_EQ(acquisitionStatus().recordsAcquired, 6u);
    RecordInfo info;
    uint64_t first = 0;
    uint64_t available = 0;
    const auto raised = raisedBy(
        [&] { fetchManager->waitForRecordData(1, 0, 10, 0, 1000, info, first, available); });
    EXPECT_EQ(raised.code, code(0xBFFA8113));
    EXPECT_TRUE(fetchManager->waitForRecordData(2, 0, 10, 0, 1000, info, first, available));
}

// The parts an engine core would hand the state manager: settings and traits
// come from here, the command layer and the processor are the real ones.
class StateManagerOnModelTest : public EngineOnModelTest,
                                public SettingProviderInterface,
                                public HWTraitProviderInterface {
  protected:
    void SetUp() override {
        build();
        hw = threeRecords();
        // Stores the settings without committing them; the commit is left to the state manager
        // under test.
        control->setSettings(hw, status);
        transitionable = std::make_unique<TransitionableCommandControl>(*control);
        manager = std::make_unique<StateManager>(
            std::vector<TransitionableInterface*>{transitionable.get(), processor.get()},
            static_cast<SettingProviderInterface&>(*this),
            std::vector<SettingReceiverInterface*>{processor.get()},
            static_cast<HWTraitProviderInterface&>(*this),
            std::vector<HWTraitReceiverInterface*>{processor.get()});
    }
    void getSettings(HWSettings& out) override { out = hw; }
    void getSettingsExtended(HWSettingsExtended& out) override {
        out = HWSettingsExtended{};
        static_cast<HWSettings&>(out) = hw;
    }
    void getHardwareTraits(HWTraits& out, bool refresh) override {
        control->getHardwareTraits(out, refresh, status);
    }
    // Fits threeRecords: 3 slots with 4 timestamp words each. The manager does not size the
    // tables, so the tests call this between commit and prepare, as configureAndStart does.
    void sizeTables() {
        table.assign(3, RecordStatusEntry{});
        timestamps.assign(3, std::vector<uint64_t>(4));
    }

    // Must stay equal to what SetUp stored in the control, because the manager gets its settings
    // from here and the board gets them from the control.
    HWSettings hw;
    std::unique_ptr<TransitionableCommandControl> transitionable;
    std::unique_ptr<StateManager> manager;
};

TEST_F(StateManagerOnModelTest, AnAcquisitionRunsThroughItsStates) {
    // Steps out of order are refused: prepare needs a commit first, and the initiate further down
    // needs a prepare.
    EXPECT_EQ(raisedBy([&] { manager->prepare(); }).code, code(0xBFFA8101));
    manager->commitAllSettings(false);
    EXPECT_EQ(manager->acquisitionState(), kConfigured);
    EXPECT_EQ(model->registerValue(reg::kNumberOfRecords), 3u);
    EXPECT_EQ(processor->configuredDepth(), 180000u);
    EXPECT_EQ(raisedBy([&] { manager->initiate(); }).code, code(0xBFFA810B));
    sizeTables();
    manager->prepare();
    manager->initiate();
    EXPECT_EQ(manager->acquisitionState(), kInitiated);
    EXPECT_TRUE(model->acquiring());
    EXPECT_EQ(acquisitionStatus().recordsAcquired, 3u);

    // An abort stops the engine but does not step the state back; leaving the initiated state
    // takes unconfigure, which ends with a reset of the engine.
    manager->abort();
    EXPECT_EQ(manager->acquisitionState(), kInitiated);
    EXPECT_EQ(model->commands().back(), reg::kStop);
    manager->unconfigure();
    EXPECT_EQ(manager->acquisitionState(), kUnconfigured);
    EXPECT_EQ(model->commands().back(), reg::kResetEngine);
}

TEST_F(StateManagerOnModelTest, ABusFailureLeavesTheStateAsItWas) {
    manager->commitAllSettings(false);
    sizeTables();
    manager->prepare();
    // Makes the board's register write fail once, so the start command of the next initiate does
    // not reach the engine.
    board->failFunction("VuFpgaDll_WriteFifoU64", -63150, 1);
    EXPECT_NE(raisedBy([&] { manager->initiate(); }).code, 0);
    EXPECT_EQ(manager->acquisitionState(), kPrepared);
    EXPECT_FALSE(model->acquiring());
    // The state was still prepared, so the start can be repeated without a new commit or prepare.
    manager->initiate();
    EXPECT_TRUE(model->acquiring());
}

}  // namespace

}  // namespace engine_on_model_test
