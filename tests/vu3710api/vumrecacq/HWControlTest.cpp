/*
 * Tests the hardware control against fakes of its window, engine bus and two FIFOs. Settings are
 * received, committed and prepared before the acquisition is initiated, and running operations are
 * refused until then. Words pushed into the status FIFO tell the control how far a record has
 * come, while bytes put into the fetch FIFO become the data handed to a consumer. Direct transfers
 * are tested with a small source in place of the control.
 */
#include "vumrecacq/HWControl.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "FakeEngineBus.h"
#include "FakeFifo.h"
#include "RaisedEngineError.h"
#include "vumrecacq/CommandControl.h"
#include "vumrecacq/EngineErrors.h"
#include "vumrecacq/RecordDataStream.h"

namespace hw_control_test {

namespace {

using namespace vumrecacq;
using vumrecacq_test::debugMember;
using vumrecacq_test::raisedBy;

// Error codes are written in hex with the top bit set, beyond int32_t, while the raised code is
// signed: 0xBFFA810B becomes -1074102005.
constexpr int32_t code(uint32_t value) { return static_cast<int32_t>(value); }

// Stands at the end of a stream and notes what arrives. Chunks are kept both as length and offset
// pairs, to show how the data was split, and as one joined byte copy, which stays readable after
// the FIFO elements are released.
class RecordingConsumer : public DataConsumerStrategyInterface {
  public:
    std::vector<std::pair<uint64_t, uint64_t>> chunks;  // length, offset
    std::vector<uint8_t> bytes;
    bool direct = false;
    int directDone = 0;
    uint32_t directWordBytes = 0;
    uint64_t directByteCount = 0;
    uint64_t directSamples = 0;

    uint64_t consume(const void* data, uint64_t length, uint64_t offset) override {
        chunks.emplace_back(length, offset);
        const auto* first = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), first, first + length);
        return length;
    }
    void directTransferDone(uint32_t bytesPerSampleWord, uint64_t byteCount,
                            uint64_t sampleCount) override {
        ++directDone;
        directWordBytes = bytesPerSampleWord;
        directByteCount = byteCount;
        directSamples = sampleCount;
    }
    void reservedHook() override {}
    bool wantsDirectTransfer() override { return direct; }
};

class HWControlTest : public ::testing::Test {
  protected:
    vumrecacq_test::FakeEngineWindow window;
    vumrecacq_test::FakeEngineBus bus;
    nVUAPALS100::tStatus platform;
    // Members are constructed in declaration order, so the window, bus and platform status must
    // stand before control, and both FIFOs before core. Destruction runs the other way, so core is
    // gone before anything it was built from.
    CommandControl control{window, bus, platform, 0};
    vumrecacq_test::FakeFifo<unsigned long> statusFifo;
    vumrecacq_test::FakeFifo<unsigned char> fetchFifo;
    HWControl core{control, statusFifo, fetchFifo};
    HWSettingsExtended settings;

    void SetUp() override {
        ASSERT_FALSE(platform.isError());
        core.setWaitStrategy(WaitStrategy::kNoPause);
        settings.recordSettings.recordSlots = 4;
        settings.recordSettings.recordSlotSize = 1000;
        settings.recordSettings.numberOfRecords = 3;
        settings.recordSettings.finiteSamples = true;
        settings.recordSettings.finiteRecords = true;
        settings.recordSettings.timestampWordsPerRecord = 3;
        settings.sampleCounts.posttriggerSamples = 100;
    }
    // Takes core to the running state in the order it needs: settings first, then the commit, then
    // prepare, which sizes the record buffers, and initiate last. A core that was never initiated
    // answers running operations with 0xBFFA810B.
    void start() {
        core.receiveSettingsExtended(settings);
        core.commitAllSettings(true);
        core.prepare();
        core.initiate();
    }
    // Record 0 complete with 100 samples of 2 bytes from address 0.
    void recordZero() {
        // Status words come as tag and value pairs, seven here. The sample count sits in the upper
        // 32 bits of the kRecordSize value, hence the shift, and the write address of 200 is 100
        // samples times 2 bytes.
        statusFifo.push({kRecordStart, 0, kRecordSize, uint64_t{100} << 32, kTimestampWord, 0x77,
                         kTriggerAddress, 0, kTriggerCorrection, 0, kWriteAddress, 200,
                         kRecordEnd, 0});
    }
};

TEST_F(HWControlTest, RunningOperationsNeedAnInitiatedAcquisition) {
    uint64_t words[4] = {};
    uint64_t count = 0;
    const auto raised = raisedBy([&] { core.getRecordTimestamps(0, words, 4, &count); });
    EXPECT_EQ(raised.code, code(0xBFFA810Bu));
    EXPECT_TRUE(raised.has(debugMember("acquisition is not initiated")));
    EXPECT_TRUE(raised.has("vumrecacq_errors::kErrorInitiateNotCalled"));
    EXPECT_EQ(raisedBy([&] { core.requestRecordFetch(0, 0, 10, {}); }).code, code(0xBFFA810Bu));
    EXPECT_EQ(raisedBy([&] { core.getPendingRequestCount(count); }).code, code(0xBFFA810Bu));
    // The status and the available samples answer in any state.
    statusFifo.push({kWriteAddress, 0});
    AcquisitionStatus status;
    EXPECT_NO_THROW(core.getAcquisitionStatus(false, status));
    EXPECT_TRUE(status.done);
    // Nothing acquired yet: the fetch manager's answer, not the state check's.
    EXPECT_EQ(raisedBy([&] { core.getAvailableSamples(0, 0, 0, count); }).code,
              code(0xBFFA8118u));
}

TEST_F(HWControlTest, PrepareSizesTheRecordBuffers) {
    core.receiveSettingsExtended(settings);
    core.commitAllSettings(true);
    core.prepare();
    ASSERT_EQ(core.recordSlotTable().size(), 4u);
    ASSERT_EQ(core.recordTimestamps().size(), 4u);
    for (const auto& words : core.recordTimestamps()) EXPECT_EQ(words, std::vector<uint64_t>(3, 0));
    // Remembers where the first timestamp array lives: shrinking from 4 slots to 2 must keep the
    // arrays that remain, not build new ones.
    const uint64_t* firstArray = core.recordTimestamps()[0].data();
    settings.recordSettings.recordSlots = 2;
    core.setRecordSettings(settings.recordSettings);
    core.prepareRecordBuffers();
    EXPECT_EQ(core.recordSlotTable().size(), 2u);
    ASSERT_EQ(core.recordTimestamps().size(), 2u);
    EXPECT_EQ(core.recordTimestamps()[0].data(), firstArray);
    // A failed prepare still leaves the buffers sized.
    core.unconfigure();
    settings.recordSettings.recordSlots = 5;
    core.setRecordSettings(settings.recordSettings);
    // prepare raises because unconfigure took the committed state away, yet the table already has
    // 5 entries: sizing comes before the check that fails.
    EXPECT_EQ(raisedBy([&] { core.prepare(); }).code, code(0xBFFA8101u));
    EXPECT_EQ(core.recordSlotTable().size(), 5u);
}

TEST_F(HWControlTest, UnconfigureEmptiesTheBuffers) {
    start();
    uint64_t count = 0;
    core.getPendingRequestCount(count);
    EXPECT_EQ(count, 0u);
    core.unconfigure();
    EXPECT_TRUE(core.recordSlotTable().empty());
    EXPECT_TRUE(core.recordTimestamps().empty());
    EXPECT_EQ(core.acquisitionState(), kUnconfigured);
    EXPECT_EQ(raisedBy([&] { core.getPendingRequestCount(count); }).code, code(0xBFFA810Bu));
}

TEST_F(HWControlTest, CallerTraitsLastUntilTheNextCommit) {
    core.updateSamplingTraits(SamplingTraits{2, 8, 3}, false);
    EXPECT_EQ(core.fetchManager().traits().pointSize, 6u);
    EXPECT_EQ(core.fetchManager().traits().samplesPerClock, 8u);
    core.updateSampleFormatTraits(SampleFormatTraits{12, 1, 2, 2}, false);
    EXPECT_EQ(core.fetchManager().traits().traitWord33, 2u);
    core.receiveSettingsExtended(settings);
    core.commitAllSettings(true);
    // The commit replaces what the caller set: 6, 8 and 2 become 2, 4 and 1. It also hands the
    // received settings on to the fetch manager, as the 4 record slots show.
    EXPECT_EQ(core.fetchManager().traits().pointSize, 2u);
    EXPECT_EQ(core.fetchManager().traits().samplesPerClock, 4u);
    EXPECT_EQ(core.fetchManager().traits().traitWord33, 1u);
    EXPECT_EQ(core.fetchManager().settings().recordSettings.recordSlots, 4u);
}

TEST_F(HWControlTest, SettingsFollowTheCommandControl) {
    core.receiveSettingsExtended(settings);
    HWSettingsExtended copy;
    core.getSettingsExtended(copy);
    EXPECT_EQ(copy, settings);
    core.setReadGrantTime(77);
    core.getSettingsExtended(copy);
    EXPECT_EQ(copy.readGrantTime, 77u);
    uint64_t words = 0;
    EXPECT_EQ(core.getTimestampWordsPerRecord(words), 3u);
    EXPECT_EQ(words, 3u);
    // A failed trait refresh is thrown with the bus's code.
    bus.failWith = -52007;
    HWTraits traits;
    EXPECT_EQ(raisedBy([&] { core.getHardwareTraits(traits, true); }).code, -52007);
}

TEST_F(HWControlTest, StreamsARecordIntoTheConsumerChunkByChunk) {
    start();
    recordZero();
    // Caps one acquire at 8 elements, so the 20 bytes of the request (10 samples of 2 bytes) have
    // to arrive as 8, 8 and 4.
    fetchFifo.acquireCap = 8;
    core.requestRecordFetch(0, 0, 10, {});
    uint64_t count = 0;
    core.getPendingRequestCount(count);
    EXPECT_EQ(count, 1u);
    for (unsigned char b = 0; b < 20; ++b) fetchFifo.elements.push_back(b);
    statusFifo.push({kRequestStatus, 0});
    RecordingConsumer consumer;
    RecordDataInfo progress;
    core.streamRecordData(~uint64_t{0}, false, static_cast<uint32_t>(-1), consumer, progress);
    ASSERT_EQ(consumer.chunks.size(), 3u);
    EXPECT_EQ(consumer.chunks[0], std::make_pair(uint64_t{8}, uint64_t{0}));
    // The offset is 0 in the last chunk as in the first: it is not a running position in the
    // record, so a consumer that needs one has to add up the lengths itself.
    EXPECT_EQ(consumer.chunks[2], std::make_pair(uint64_t{4}, uint64_t{0}));
    EXPECT_EQ(consumer.bytes.size(), 20u);
    EXPECT_EQ(consumer.bytes[19], 19);
    EXPECT_EQ(fetchFifo.releases, (std::vector<size_t>{8, 8, 4}));
    // progress counts the whole request of 10 samples, although the consumer saw it in three
    // pieces.
    EXPECT_EQ(progress.chunkSamples, 10u);
    core.getFetchBacklog(count);
    EXPECT_EQ(count, 0u);
    core.getPendingRequestCount(count);
    EXPECT_EQ(count, 0u);
    // The record's timestamp word, through the running-state check.
    uint64_t words[3] = {};
    uint64_t returned = 0;
    core.getRecordTimestamps(0, words, 3, &returned);
    // There is room for 3 words, but recordZero pushed a single kTimestampWord, so one is
    // returned.
    EXPECT_EQ(returned, 1u);
    EXPECT_EQ(words[0], 0x77u);
}

TEST_F(HWControlTest, DirectTransferConsumerIsRefused) {
    start();
    recordZero();
    core.requestRecordFetch(0, 0, 10, {});
    RecordingConsumer consumer;
    consumer.direct = true;
    RecordDataInfo progress;
    // The refusal comes before the consumer is handed anything: it sees neither a chunk nor a
    // completed transfer.
    EXPECT_EQ(raisedBy([&] {
                  core.streamRecordData(~uint64_t{0}, false, 1000, consumer, progress);
              }).code,
              vuerr::kFeatureUnsupported);
    EXPECT_EQ(consumer.directDone, 0);
    EXPECT_TRUE(consumer.chunks.empty());
}

// The engine's fetch FIFO refuses direct reads, so a source stands in for the
// hardware control to show what a consumer that wants them would receive.
struct DirectTransferSource {
    int transfers = 0;
    int acquires = 0;
    int releases = 0;
    int32_t timeoutSeen = 0;
    // 48 bytes are 24 samples of 2 bytes, the figures transferFetchedData reports. The vector
    // belongs to the source, so the pointer handed out stays valid while the source lives.
    std::vector<uint8_t> record = std::vector<uint8_t>(48, 0x5A);

    // Fills in every output at once and sets chunkDone, so one call makes up the whole stream.
    void transferFetchedData(uint64_t, bool, int32_t timeoutMs, const uint8_t*& data,
                             uint64_t& byteCount, RecordDataInfo& info, bool& chunkDone,
                             uint32_t& bytesPerSampleWord) {
        ++transfers;
        timeoutSeen = timeoutMs;
        data = record.data();
        byteCount = record.size();
        info.chunkSamples = 24;
        info.chunkFirstSample = 7;
        chunkDone = true;
        bytesPerSampleWord = 2;
    }
    void acquireFetchedData(uint64_t, bool, int32_t, const uint8_t*&, uint64_t&, RecordDataInfo&,
                            bool& chunkDone, uint32_t&) {
        ++acquires;
        chunkDone = true;
    }
    void releaseFetchedData(uint64_t) { ++releases; }
};

TEST(RecordDataStream, DirectTransferConsumerReceivesTheTransferResults) {
    DirectTransferSource source;
    RecordingConsumer consumer;
    consumer.direct = true;
    RecordDataInfo progress;
    // DirectTransferSource shares no base class with HWControl: the stream function relies just on
    // the methods it calls by name.
    streamRecordDataFrom(source, ~uint64_t{0}, false, 1000, consumer, progress);
    EXPECT_EQ(source.transfers, 1);
    EXPECT_EQ(source.timeoutSeen, 1000);
    EXPECT_EQ(consumer.directDone, 1);
    EXPECT_EQ(consumer.directWordBytes, 2u);
    EXPECT_EQ(consumer.directByteCount, 48u);
    EXPECT_EQ(consumer.directSamples, 24u);
    EXPECT_EQ(progress.chunkFirstSample, 7u);
    // Nothing goes through consume, and the direct transfer is not released here.
    EXPECT_TRUE(consumer.chunks.empty());
    EXPECT_EQ(source.acquires, 0);
    EXPECT_EQ(source.releases, 0);
}

TEST_F(HWControlTest, FifoConfigurationAndWaitStrategy) {
    core.configureFetchFifo(4096);
    EXPECT_EQ(fetchFifo.configuredDepths.back(), 4096u);
    // core never received the fixture's settings, so their 3 timestamp words do not count here:
    // 10000 records times 5 words times 2 give 100000.
    core.configureStatusFifo(10000);
    EXPECT_EQ(statusFifo.configuredDepths.back(), 100000u);  // 5 words of a record without timestamps, twice
    EXPECT_EQ(raisedBy([&] { core.setWaitStrategy(3); }).code, vuerr::kFeatureUnsupported);
}

}  // namespace

}  // namespace hw_control_test
