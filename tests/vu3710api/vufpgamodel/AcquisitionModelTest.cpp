// The acquisition engine model and the FIFO sources it serves the board's
// FIFOs through, on their own.
#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <vector>

#include "VuFpga.h"
#include "vufpgamodel/AcquisitionModel.h"
#include "vufpgamodel/Board.h"
#include "vufpgamodel/DatapathControlModel.h"
#include "vufpgamodel/DecimationModel.h"
#include "vufpgamodel/FetchChannelSelectModel.h"
#include "vufpgamodel/Recording.h"
#include "vufpgamodel/TriggerModel.h"

namespace {

using vufpgamodel::AcquisitionModel;
using vufpgamodel::ElementQueue;
namespace acq = vufpgamodel::acq;

TEST(ElementQueueTest, ElementsWrapAroundTheRingAndGrowItInOrder) {
    ElementQueue<uint8_t> queue;
    std::vector<uint8_t> bytes(10);
    std::iota(bytes.begin(), bytes.end(), 0);
    queue.append(bytes.data(), 6);
    queue.drop(4);
    queue.append(bytes.data() + 6, 4);  // wraps
    queue.append(bytes.data(), 10);     // grows
    ASSERT_EQ(queue.available(0), 16u);
    std::vector<uint8_t> out(16);
    queue.copy(out.data(), 0, 16);
    EXPECT_EQ(out, (std::vector<uint8_t>{4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    queue.copy(out.data(), 14, 2);
    EXPECT_EQ(out[0], 8);
    queue.clear();
    EXPECT_EQ(queue.size(), 0u);
}

class AcquisitionModelTest : public testing::Test {
  protected:
    void SetUp() override {
        model = AcquisitionModel::install(*board);
        ASSERT_EQ(VuFpgaDll_Open("a", nullptr, "RIO0", 0, &session), 0);
        ASSERT_EQ(VuFpgaDll_FindFifoPrivate(session, model->statusFifoName().c_str(), 44, &statusFifo), 0);
        ASSERT_EQ(VuFpgaDll_FindFifoPrivate(session, model->fetchFifoName().c_str(), 38, &fetchFifo), 0);
    }
    // Registers of a 2-record acquisition of 8 + 24 samples in 2 slots of 4 words.
    void configure(uint64_t records = 2) {
        const std::pair<uint64_t, uint64_t> writes[] = {
            {acq::kRecordSlots, 2}, {acq::kRecordSlotSize, 4}, {acq::kPretrigger, 8},
            {acq::kPosttrigger, 24}, {acq::kNumberOfRecords, records}, {acq::kTimestampWords, 4},
            {acq::kRecordFlags, 0b100101}};
        for (const auto& [offset, value] : writes) model->write(offset, value);
        model->write(acq::kCommand, acq::kArm);
        model->write(acq::kCommand, acq::kStart);
    }
    std::vector<uint64_t> readStatus() {
        size_t available = 0;
        VuFpgaDll_ReadFifoU64(session, statusFifo, nullptr, 0, 0, &available);
        std::vector<uint64_t> words(available);
        EXPECT_EQ(VuFpgaDll_ReadFifoU64(session, statusFifo, words.data(), available, 0, nullptr), 0);
        return words;
    }

    // Asks for samples 5 to 7 of record 1 (in slot 1) and returns the fetch
    // bytes a whole transfer block holds.
    std::vector<uint8_t> requestThreeSamples() {
        model->write(acq::kRequestTag, 4);
        model->write(acq::kRequestWordIndex, 0);
        model->write(acq::kRequestWordOffset, 5 * 4);
        model->write(acq::kRequestLength, 3 * 4);
        model->write(acq::kRequestRecord, 1);
        model->write(acq::kRequestStrobe, 1);
        std::vector<uint8_t> bytes(model->fetchQueue()->size());
        model->fetchQueue()->copy(bytes.data(), 0, bytes.size());
        model->fetchQueue()->drop(bytes.size());
        return bytes;
    }
    // The trigger block's comparator 0: thresholds (18-bit codes) and direction.
    void setComparator(int32_t lower, int32_t upper, bool falling) {
        board->trigger().write(vufpgamodel::TriggerModel::kComparator0,
                               (static_cast<uint64_t>(lower) & 0x3FFFF) |
                                   ((static_cast<uint64_t>(upper) & 0x3FFFF) << 18) |
                                   (uint64_t{falling} << 36));
    }
    // The trigger address the status FIFO reported, none when none came.
    std::optional<uint64_t> triggerAddress() {
        const std::vector<uint64_t> words = readStatus();
        for (size_t i = 0; i + 1 < words.size(); i += 2) {
            if (words[i] == acq::kTriggerAddress) return words[i + 1];
        }
        return std::nullopt;
    }

    vufpgamodel::ScopedBoard board;
    std::shared_ptr<AcquisitionModel> model;
    uint32_t session = 0;
    uint32_t statusFifo = 0;
    uint32_t fetchFifo = 0;
};

TEST_F(AcquisitionModelTest, TheEngineIsFoundInTheDiscoveryTable) {
    const auto& subsystems = board->bus().discovery().table().targets.at(0).subsystems;
    const auto& engine = subsystems.back();
    EXPECT_EQ(engine.type, AcquisitionModel::kSubsystem);
    EXPECT_EQ(engine.base, AcquisitionModel::kDefaultBase);
    EXPECT_EQ(engine.version, 4u);
    EXPECT_EQ(model->statusFifoName(), "acq.status fifo 0");
    EXPECT_EQ(model->fetchFifoName(), "acq.fetch fifo 1");
    EXPECT_EQ(model->read(acq::kFeatures), 0xFu);
}

TEST_F(AcquisitionModelTest, ARunningAcquisitionEmitsEveryRecordOnce) {
    model->setTriggerDelay(2);
    configure();
    EXPECT_TRUE(model->acquiring());
    const std::vector<uint64_t> words = readStatus();
    EXPECT_FALSE(model->acquiring());
    EXPECT_EQ(model->recordsAcquired(), 2u);
    // Per record: start, size, trigger, 4 timestamps, correction, end.
    ASSERT_EQ(words.size(), 2u * 2u * 9u);
    const uint64_t slotBytes = 4 * 64;
    const std::vector<uint64_t> first = {acq::kRecordStart, 0,
                                         acq::kRecordSize, 8 | (uint64_t{24} << 32),
                                         acq::kTriggerAddress, 10 * 4};
    EXPECT_EQ(std::vector<uint64_t>(words.begin(), words.begin() + 6), first);
    EXPECT_EQ(words[7], model->expectedTimestamps(0)[0]);
    EXPECT_EQ(words[7] >> 61, acq::kStartTimestamp);
    EXPECT_EQ(words[14], acq::kTriggerCorrection);
    EXPECT_EQ(words[16], acq::kRecordEnd);
    EXPECT_EQ(words[19], slotBytes);  // record 1 starts in slot 1
    EXPECT_TRUE(readStatus().empty());

    // A status update reports the last write address.
    model->write(acq::kCommand, acq::kStatusUpdate);
    EXPECT_EQ(readStatus(), (std::vector<uint64_t>{acq::kWriteAddress, slotBytes + 34 * 4}));
}

TEST_F(AcquisitionModelTest, TheSynchronizedReferenceTriggerMayFollowTheReferenceTrigger) {
    constexpr uint64_t kValue = (uint64_t{1} << 61) - 1;
    for (const uint64_t delay : {uint64_t{0}, uint64_t{40}}) {
        SCOPED_TRACE(delay);
        model->setSynchronizedDelay(delay);
        configure(1);
        const std::vector<uint64_t> words = readStatus();
        ASSERT_GE(words.size(), 14u);
        // Timestamp words 1 (reference) and 3 (synchronized reference).
        EXPECT_EQ(words[9] >> 61, acq::kReference);
        EXPECT_EQ(words[13] >> 61, acq::kSynchronized);
        EXPECT_EQ(words[13] & kValue, (words[9] & kValue) + delay);
        EXPECT_EQ(model->expectedTimestamps(0)[3], words[13]);
    }
}

// The reference trigger lies the trigger sample's ticks of the 1 GHz
// timestamp clock after the start: one tick per sample without decimation,
// the factor the decimation block held when the acquisition started (its low
// 16 bits; 0 keeps every sample) with it.
TEST_F(AcquisitionModelTest, TimestampsCountTicksOfTheDecimationInForceAtTheStart) {
    constexpr uint64_t kValue = (uint64_t{1} << 61) - 1;
    struct Case {
        uint64_t written;  // to the decimation register
        uint64_t ticksPerSample;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {2, 2}, {10, 10}, {0x10004, 4}};
    model->setTriggerDelay(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        board->decimation().write(0, c.written);
        configure(1);
        // A factor written while the record is acquired changes nothing.
        board->decimation().write(0, 7);
        const std::vector<uint64_t> words = readStatus();
        ASSERT_GE(words.size(), 12u);
        EXPECT_EQ(words[7] >> 61, acq::kStartTimestamp);
        EXPECT_EQ(words[9] >> 61, acq::kReference);
        EXPECT_EQ((words[9] & kValue) - (words[7] & kValue), (8 + 3) * c.ticksPerSample);
        EXPECT_EQ(model->ticksPerSample(), c.ticksPerSample);
        EXPECT_EQ(model->expectedTimestamps(0)[1], words[9]);
    }
}

TEST_F(AcquisitionModelTest, RequestsAreServedFromTheMemoryWithPaddingAndAnAnswer) {
    configure();
    readStatus();
    model->write(acq::kRequestTag, 4);          // slot 1
    model->write(acq::kRequestWordIndex, 0);
    model->write(acq::kRequestWordOffset, 5 * 4);
    model->write(acq::kRequestLength, 3 * 4);   // samples 5 to 7
    model->write(acq::kRequestRecord, 1);
    model->write(acq::kRequestStrobe, 1);
    EXPECT_EQ(readStatus(), (std::vector<uint64_t>{acq::kRequestStatus, 0}));
    uint8_t* data = nullptr;
    size_t acquired = 0;
    ASSERT_EQ(VuFpgaDll_AcquireFifoReadElementsU8(session, fetchFifo, &data, 32, 0, &acquired,
                                                  nullptr),
              0);
    const auto* samples = reinterpret_cast<const uint16_t*>(data);
    for (uint64_t i = 0; i < 3; ++i) {
        EXPECT_EQ(samples[2 * i], model->expectedWord(1, 5 + i, 0));
        EXPECT_EQ(samples[2 * i + 1], model->expectedWord(1, 5 + i, 1));
    }
    EXPECT_EQ(samples[6], 0u);  // padding to 8 samples
    EXPECT_EQ(VuFpgaDll_ReleaseFifoElements(session, fetchFifo, 32), 0);
    EXPECT_EQ(model->fetchQueue()->size(), 0u);

    // Record 0's slot now holds record 2: its data is reported overwritten.
    configure(3);
    readStatus();
    model->write(acq::kRequestTag, 0);
    model->write(acq::kRequestRecord, 0);
    model->write(acq::kRequestStrobe, 1);
    EXPECT_EQ(readStatus(), (std::vector<uint64_t>{acq::kRequestStatus, 1}));
    // Stopping the FIFO drops what it held.
    EXPECT_EQ(VuFpgaDll_StopFifo(session, fetchFifo), 0);
    EXPECT_EQ(model->fetchQueue()->size(), 0u);
}

TEST_F(AcquisitionModelTest, PacedAcquisitionsAdvanceWithEveryPoll) {
    model->setSamplesPerPoll(10);
    model->setTriggers(0);
    configure();
    EXPECT_EQ(readStatus().size(), 4u);  // start and size; the pretrigger waits for a trigger
    model->addTriggers(1);
    model->advance(100);
    EXPECT_EQ(model->recordsAcquired(), 1u);
    EXPECT_TRUE(model->acquiring());  // record 1 waits for a trigger
    model->write(acq::kCommand, acq::kStop);
    EXPECT_FALSE(model->acquiring());
    EXPECT_EQ(model->read(acq::kEngineStatus), 0u);
    model->setDataOverflow(true);
    EXPECT_EQ(model->read(acq::kEngineStatus), acq::kStatusOverflow);
}

TEST_F(AcquisitionModelTest, TheFetchPathStreamsTheSlotsTheFetchChannelSelectBlockSelects) {
    configure();
    readStatus();
    struct Case {
        uint32_t selection;  // the block's register: counts and slot mask
        std::vector<uint32_t> slots;
    };
    // One channel of two enabled, the other, both; each stream is padded to
    // a 256-bit transfer block.
    const Case cases[] = {{0x00010101, {0}}, {0x00020101, {1}}, {0x00030202, {0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        board->fetchChannelSelect().write(0, c.selection);
        EXPECT_EQ(model->read(acq::kTrait33), c.slots.size());
        const std::vector<uint8_t> bytes = requestThreeSamples();
        ASSERT_EQ(bytes.size(), 32u);
        const auto* words = reinterpret_cast<const uint16_t*>(bytes.data());
        for (uint64_t i = 0; i < 3; ++i) {
            for (size_t k = 0; k < c.slots.size(); ++k) {
                EXPECT_EQ(words[i * c.slots.size() + k], model->expectedWord(1, 5 + i, c.slots[k]))
                    << i << " " << k;
            }
        }
        EXPECT_EQ(words[3 * c.slots.size()], 0u);  // padding
        readStatus();
    }
}

TEST_F(AcquisitionModelTest, APointHoldsTheChannelsOfTheDatapathsGroup) {
    struct Case {
        uint32_t datapath;   // group size and enabled-channel mask
        uint32_t selection;  // the fetch channel select register
        uint64_t samplesPerClock;
        uint64_t pointWords;
        std::vector<uint32_t> channels;  // of the words streamed per record sample
    };
    // One channel alone fills every point (and every slot of a beat) with its
    // own samples; both channels share each point.
    const Case cases[] = {{0x0101, 0x00030201, 8, 1, {0}},
                          {0x0201, 0x00030201, 8, 1, {1}},
                          {0x0302, 0x00020101, 4, 2, {1}},
                          {0x0302, 0x00030202, 4, 2, {0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.datapath << " " << c.selection);
        board->datapathControl().write(0, c.datapath);
        board->fetchChannelSelect().write(0, c.selection);
        EXPECT_EQ(model->read(acq::kSamplesPerClock), c.samplesPerClock);
        EXPECT_EQ(model->read(acq::kTrait26), c.pointWords);
        EXPECT_EQ(model->read(acq::kTrait33), c.channels.size());
        configure();
        readStatus();
        // Samples 5 to 7 of record 1 (slot 1).
        const uint64_t pointBytes = 2 * c.pointWords;
        model->write(acq::kRequestTag, 4);
        model->write(acq::kRequestWordIndex, 0);
        model->write(acq::kRequestWordOffset, 5 * pointBytes);
        model->write(acq::kRequestLength, 3 * pointBytes);
        model->write(acq::kRequestRecord, 1);
        model->write(acq::kRequestStrobe, 1);
        std::vector<uint8_t> bytes(model->fetchQueue()->size());
        model->fetchQueue()->copy(bytes.data(), 0, bytes.size());
        model->fetchQueue()->drop(bytes.size());
        ASSERT_EQ(bytes.size(), 32u);  // one 256-bit transfer block
        const auto* words = reinterpret_cast<const uint16_t*>(bytes.data());
        const size_t n = c.channels.size();
        for (uint64_t i = 0; i < 3; ++i) {
            for (size_t k = 0; k < n; ++k) {
                EXPECT_EQ(words[i * n + k], model->expectedWord(1, 5 + i, c.channels[k]))
                    << i << " " << k;
            }
        }
        EXPECT_EQ(words[3 * n], 0u);  // padding
        readStatus();
    }
}

TEST_F(AcquisitionModelTest, ASoftwareTriggeredRecordWaitsForItsStrobe) {
    using vufpgamodel::TriggerModel;
    board->trigger().write(TriggerModel::kAnalogControl, 3 << 8);  // software
    // A strobe before the start reaches no record.
    board->trigger().write(TriggerModel::kStrobes, TriggerModel::kReferenceStrobe);
    configure(1);
    EXPECT_FALSE(triggerAddress());
    model->advance(AcquisitionModel::kUnlimited);
    EXPECT_EQ(model->recordsAcquired(), 0u);
    EXPECT_TRUE(model->acquiring());
    // The other strobes are not the reference trigger's.
    board->trigger().write(TriggerModel::kStrobes, 0x7);
    EXPECT_FALSE(triggerAddress());
    board->trigger().write(TriggerModel::kStrobes, TriggerModel::kReferenceStrobe);
    EXPECT_EQ(triggerAddress(), 8u * 4);
    EXPECT_EQ(model->recordsAcquired(), 1u);
    EXPECT_FALSE(model->acquiring());
    EXPECT_EQ(board->trigger().softwareTriggers(), 2u);
}

TEST_F(AcquisitionModelTest, ALevelTriggerFiresWhereTheChannelsSignalCrossesTheLevel) {
    using vufpgamodel::TriggerModel;
    constexpr uint64_t kPretrigger = 8;
    struct Case {
        uint32_t channel;
        int32_t lower;
        int32_t upper;
        bool falling;
    };
    // Rising and falling through 0 on either channel (a 16-bit code s
    // compares as 4 s), a hysteresis band, and levels beyond full scale.
    const Case crossed[] = {{0, 0, 0, false}, {1, 0, 0, true}, {0, -40000, 40000, false},
                            {1, -40000, 40000, true}};
    for (const Case& c : crossed) {
        SCOPED_TRACE(testing::Message() << c.channel << " " << c.lower << " " << c.upper << " "
                                        << c.falling);
        board->trigger().write(TriggerModel::kAnalogControl, (1 << 8) | c.channel);
        setComparator(c.lower, c.upper, c.falling);
        configure(1);
        const std::optional<uint64_t> address = triggerAddress();
        ASSERT_TRUE(address);
        ASSERT_EQ(*address % 4, 0u);
        const uint64_t at = *address / 4;
        ASSERT_GE(at, kPretrigger);
        const auto level = [&](uint64_t k) { return 4 * model->signal(0, k, c.channel); };
        const auto beyond = [&](uint64_t k) {
            return c.falling ? level(k) <= c.lower : level(k) >= c.upper;
        };
        const auto before = [&](uint64_t k) {
            return c.falling ? level(k) > c.upper : level(k) < c.lower;
        };
        EXPECT_TRUE(beyond(at));
        // Armed before the trigger, and no earlier armed crossing.
        bool armed = before(kPretrigger - 1);
        for (uint64_t k = kPretrigger; k < at; ++k) {
            EXPECT_FALSE(armed && beyond(k)) << k;
            armed = armed || before(k);
        }
        EXPECT_TRUE(armed);
        EXPECT_EQ(model->triggerSample(), at);
        EXPECT_EQ(model->recordsAcquired(), 1u);
    }
    // Rising past the top code, or falling from above it: never.
    const Case never[] = {{0, 0x1FFFF, 0x1FFFF, false}, {1, -0x20000, 0x1FFFF, true}};
    for (const Case& c : never) {
        SCOPED_TRACE(c.upper);
        board->trigger().write(TriggerModel::kAnalogControl, (1 << 8) | c.channel);
        setComparator(c.lower, c.upper, c.falling);
        configure(1);
        EXPECT_FALSE(triggerAddress());
        EXPECT_EQ(model->recordsAcquired(), 0u);
        EXPECT_TRUE(model->acquiring());
        // The auto trigger does not wait.
        board->trigger().write(TriggerModel::kAnalogControl, (1 << 25) | (1 << 8) | c.channel);
        EXPECT_EQ(triggerAddress(), kPretrigger * 4);
    }
}

TEST_F(AcquisitionModelTest, TheCommandListIsKeptOnlyWhileRecording) {
    for (int i = 0; i < 100; ++i) configure();
    EXPECT_TRUE(model->commands().empty());
    vufpgamodel::Recording::Scope recording;
    configure();
    EXPECT_EQ(model->commands(), (std::vector<uint64_t>{acq::kArm, acq::kStart}));
}

}  // namespace
