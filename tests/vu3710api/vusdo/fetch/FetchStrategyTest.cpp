/*
 * Follows a fetch from its parameters to converted samples. The strategy splits the channel mask
 * into groups of power-of-two size and prepares a context for each record and group, with one
 * consumer per group serving all records; a consumer deinterleaves raw blocks into one array per
 * channel. The strategy tests inspect only contexts and waveform records, the conversion tests
 * push single samples through, and the consumer tests feed whole blocks. A consumer needs a
 * destination before it consumes and keeps its write position from block to block.
 */
#include "vusdo/fetch/PowerOfTwoFetchStrategy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "testing/RaisedStatus.h"
#include <bit>
#include "vu3710api/atat/ErrorJson.h"
#include "vusdo/fetch/DataConsumer.h"

namespace {

using vusdo::FetchDataType;

// A fetch of `records` records of `samples` samples for the channels of mask.
vusdo::FetchParameters parametersFor(uint32_t mask, uint64_t records, uint64_t samples,
                                     FetchDataType type, int32_t width = 16) {
    vusdo::FetchParameters p;
    p.samplesPerRecord = samples;
    p.firstRecord = 0;
    p.numberOfRecords = records;
    p.channels = vusdo::ChannelSet(mask);
    p.dataType = type;
    p.relativeTo = vusdo::FetchRelativeTo::Start;
    // Has to agree with the mask, from which it is counted here.
    p.numberOfChannels = static_cast<uint32_t>(std::popcount(mask));
    p.decimatedSampleRate = 1e9;
    p.binarySampleWidth = width;
    // Each index gets its own pair, for example 2.5 and 0.5 at index 2, so coefficients taken from
    // the wrong channel show up.
    for (int c = 0; c < 32; ++c) p.scaling.push_back({0.5 + c, 0.25 * c});
    return p;
}

// Group sizes are the binary digits of the channel count, largest first: seven channels give 4 + 2
// + 1. Channels are taken by rank, not by adjacency, so the two far ends of 0x80000001 still form
// one pair.
TEST(PowerOfTwoChannelGroups, BinaryDecompositionLowestChannelsFirst) {
    const struct {
        uint32_t mask;
        std::vector<uint32_t> groups;
    } cases[] = {
        {0, {}},
        {0b100101, {0b101, 0b100000}},   // {0,2,5} -> {0,2},{5}
        {0x7F, {0x0F, 0x30, 0x40}},      // 0-6 -> {0-3},{4,5},{6}
        {0b1000, {0b1000}},
        {0xFFFFFFFF, {0xFFFFFFFF}},
        {0x80000001, {0x80000001}},
    };
    for (const auto& c : cases) {
        const vusdo::ChannelGroups groups = vusdo::powerOfTwoChannelGroups(c.mask);
        EXPECT_EQ(std::vector<uint32_t>(groups.begin(), groups.end()), c.groups)
            << std::hex << c.mask;
    }
}

class StrategyTest : public ::testing::Test {
  protected:
    vusdo::ReadPointerCache cache{32};
    std::vector<void*> buffers = std::vector<void*>(64, nullptr);
    std::vector<vusdo::WaveformInfo> infoStorage = std::vector<vusdo::WaveformInfo>(64);
    std::vector<vusdo::WaveformInfo*> infos;

    StrategyTest() {
        for (size_t i = 0; i < buffers.size(); ++i) {
            // Invented addresses, distinct and not null. They are only compared, so a test on this
            // fixture must not run a consumer into them.
            buffers[i] = reinterpret_cast<void*>(0x1000 * (i + 1));
            infos.push_back(&infoStorage[i]);
            // The fill pattern tells the records that prepare wrote from those it left alone.
            std::memset(&infoStorage[i], 0xAB, sizeof infoStorage[i]);
        }
    }
};

TEST_F(StrategyTest, ThreeChannelsOverTwoRecordsWalkBothTablesInStep) {
    auto p = parametersFor(0b111, 2, 100, FetchDataType::Int16);
    p.firstRecord = 7;
    vusdo::PowerOfTwoFetchStrategy strategy;
    const auto contexts = strategy.prepare(p, cache, p.scaling, buffers.data(), infos.data());
    ASSERT_EQ(contexts.size(), 4u);
    // Four contexts but two consumers: the groups {0,1} and {2} each have one, used again for the
    // second record.
    ASSERT_EQ(strategy.consumerCount(), 2u);
    const struct {
        uint64_t record;
        uint64_t mask;
        std::vector<size_t> entries;
        size_t consumer;
    } expected[] = {{7, 0b011, {0, 1}, 0}, {7, 0b100, {2}, 1}, {8, 0b011, {3, 4}, 0},
                    {8, 0b100, {5}, 1}};
    for (size_t i = 0; i < 4; ++i) {
        const auto& context = contexts[i];
        EXPECT_EQ(context.getRecordNumber(), expected[i].record);
        EXPECT_EQ(context.getChannelMask(), expected[i].mask);
        EXPECT_EQ(context.getSampleCount(), 100u);
        std::vector<void*> want;
        // The tables run record by record, so record 8 begins at entry 3, after the three channels
        // of record 7.
        for (size_t e : expected[i].entries) want.push_back(buffers[e]);
        const auto buffersOfContext = context.getOutputBuffers();
        EXPECT_EQ(std::vector<void*>(buffersOfContext.begin(), buffersOfContext.end()), want)
            << "context " << i;
    }
    // Integer output carries each channel's coefficients; everything else is cleared.
    const vusdo::WaveformInfo& channel2 = infoStorage[5];
    // Entry 5 is the second record's channel 2: three entries for record 7, then index 2.
    EXPECT_EQ(channel2.gain, p.scaling[2].gain);
    EXPECT_EQ(channel2.offset, p.scaling[2].offset);
    EXPECT_EQ(channel2.sampleCount, 0);
    EXPECT_EQ(channel2.padding, 0u);
    EXPECT_EQ(channel2.absoluteStartTime, 0.0);
    EXPECT_EQ(channel2.reserved1, 0.0);
    EXPECT_EQ(infoStorage[4].gain, p.scaling[1].gain);
    // Entries beyond the fetch are untouched.
    EXPECT_EQ(infoStorage[6].padding, 0xABABABABu);
}

// A read-pointer fetch splits a group whose channels have read one of its
// records to different positions: each channel then starts at its own
// pointer, its scaling and entries its own.
TEST_F(StrategyTest, AReadPointerFetchSplitsAGroupWhosePointersDiffer) {
    // Positions are set for record 8 only, yet a difference there splits the group in record 7 as
    // well, so all records share one layout. Equal positions, as in the second case, keep the
    // group whole.
    const struct {
        uint32_t mask;
        std::vector<std::pair<uint32_t, uint64_t>> positions;  // channel, position in record 8
        std::vector<uint64_t> masks;                           // of the contexts, records 7, 8
        std::vector<int64_t> starts;
    } cases[] = {
        {0b11, {}, {0b11, 0b11}, {0, 0}},
        {0b11, {{0, 300}, {1, 300}}, {0b11, 0b11}, {0, 300}},
        {0b11, {{0, 300}}, {0b01, 0b10, 0b01, 0b10}, {0, 0, 300, 0}},
        {0b11, {{1, 100}}, {0b01, 0b10, 0b01, 0b10}, {0, 0, 0, 100}},
        {0b111, {{0, 5}, {2, 9}}, {0b01, 0b10, 0b100, 0b01, 0b10, 0b100}, {0, 0, 0, 5, 0, 9}},
        {0b111, {{2, 9}}, {0b11, 0b100, 0b11, 0b100}, {0, 0, 0, 9}},
    };
    for (const auto& c : cases) {
        vusdo::ReadPointerCache pointers(32);
        // A channel not listed stays at 0. With {0, 5} and {2, 9} over three channels, 0 and 1
        // differ (5 against 0) and split, while channel 2 is a group by itself already.
        for (const auto& [channel, position] : c.positions) pointers.setPosition(channel, 8, position);
        auto p = parametersFor(c.mask, 2, 10, FetchDataType::Int16);
        p.firstRecord = 7;
        p.relativeTo = vusdo::FetchRelativeTo::ReadPointer;
        vusdo::PowerOfTwoFetchStrategy strategy;
        auto& contexts = strategy.prepare(p, pointers, p.scaling, buffers.data(), infos.data());
        std::vector<uint64_t> masks;
        std::vector<int64_t> starts;
        size_t entry = 0;
        for (auto& context : contexts) {
            masks.push_back(context.getChannelMask());
            starts.push_back(context.getStartPosition());
            // The entry count runs on across contexts: splitting a group changes neither the order
            // nor the number of table entries.
            for (void* buffer : context.getOutputBuffers()) EXPECT_EQ(buffer, buffers[entry++]);
        }
        EXPECT_EQ(masks, c.masks) << std::hex << c.mask;
        EXPECT_EQ(starts, c.starts) << std::hex << c.mask;
        // A split channel carries its own coefficients.
        for (size_t k = 0; k < static_cast<size_t>(std::popcount(c.mask)); ++k) {
            // These masks have no gaps from channel 0 up, so k is both the channel number and its
            // entry in the first record.
            EXPECT_EQ(infoStorage[k].gain, p.scaling[k].gain) << "channel " << k;
        }
    }
    // Other reference points keep the groups.
    vusdo::ReadPointerCache pointers(32);
    // Channel 0 is at 300 and channel 1 at 0, which would split the pair in a read-pointer fetch;
    // parametersFor asks for Start, so the pointers don't count.
    pointers.setPosition(0, 0, 300);
    auto p = parametersFor(0b11, 1, 10, FetchDataType::Int16);
    vusdo::PowerOfTwoFetchStrategy strategy;
    const auto& contexts = strategy.prepare(p, pointers, p.scaling, buffers.data(), infos.data());
    ASSERT_EQ(contexts.size(), 1u);
    EXPECT_EQ(contexts[0].getChannelMask(), 0b11u);
}

TEST_F(StrategyTest, AKeptStrategyPreparesEveryFetchAfresh) {
    vusdo::PowerOfTwoFetchStrategy strategy;
    // Mask, record count and data type change from round to round, and the third round has no
    // channels at all, so contexts or consumers left from the fetch before would be noticed.
    const struct {
        uint32_t mask;
        uint64_t records;
        FetchDataType type;
        std::vector<uint64_t> masks;  // of the contexts, in order
        size_t consumers;
    } fetches[] = {
        {0x7F, 1, FetchDataType::Scaled, {0x0F, 0x30, 0x40}, 3},
        {0b1, 2, FetchDataType::Int16, {0b1, 0b1}, 1},
        {0, 1, FetchDataType::Int8, {}, 0},
        {0b111, 2, FetchDataType::Scaled, {0b11, 0b100, 0b11, 0b100}, 2},
    };
    for (const auto& fetch : fetches) {
        auto p = parametersFor(fetch.mask, fetch.records, 10, fetch.type);
        const auto& contexts = strategy.prepare(p, cache, p.scaling, buffers.data(), infos.data());
        std::vector<uint64_t> masks;
        size_t entry = 0;
        for (const auto& context : contexts) {
            masks.push_back(context.getChannelMask());
            // Asserted, not just expected, because the entry count below advances by this number.
            ASSERT_EQ(context.getChannelCount(),
                      static_cast<uint64_t>(std::popcount(context.getChannelMask())));
            // The context's view points into the caller's own table, not at a copy, so that table
            // has to outlive the context. For mask 0x7F the views start at entries 0, 4 and 6.
            EXPECT_EQ(context.getOutputBuffers().data(), buffers.data() + entry);
            entry += context.getChannelCount();
        }
        EXPECT_EQ(masks, fetch.masks) << std::hex << fetch.mask;
        EXPECT_EQ(strategy.consumerCount(), fetch.consumers) << std::hex << fetch.mask;
    }
}

TEST_F(StrategyTest, ScaledOutputHasUnitGainAndZeroOffsetWhateverTheCoefficients) {
    auto p = parametersFor(0b11, 1, 10, FetchDataType::Scaled);
    vusdo::PowerOfTwoFetchStrategy strategy;
    const auto contexts = strategy.prepare(p, cache, p.scaling, buffers.data(), infos.data());
    ASSERT_EQ(contexts.size(), 1u);
    for (int i = 0; i < 2; ++i) {
        // Scaled samples already have the coefficients applied, so the record carries the pair
        // that changes nothing. The parameters hold 0.5 and 0 for channel 0, 1.5 and 0.25 for
        // channel 1.
        EXPECT_EQ(infoStorage[i].gain, 1.0);
        EXPECT_EQ(infoStorage[i].offset, 0.0);
    }
}

TEST_F(StrategyTest, EmptyMaskOrNoRecordsGiveNoContexts) {
    {
        auto p = parametersFor(0, 3, 10, FetchDataType::Int16);
        vusdo::PowerOfTwoFetchStrategy strategy;
        EXPECT_TRUE(strategy.prepare(p, cache, p.scaling, buffers.data(), infos.data()).empty());
        EXPECT_EQ(strategy.consumerCount(), 0u);
    }
    {
        auto p = parametersFor(0b1011, 0, 10, FetchDataType::Scaled);
        vusdo::PowerOfTwoFetchStrategy strategy;
        EXPECT_TRUE(strategy.prepare(p, cache, p.scaling, buffers.data(), infos.data()).empty());
        // Consumers are made per group even when there is no record to use them: three channels
        // give a pair and a single.
        EXPECT_EQ(strategy.consumerCount(), 2u);
    }
}

TEST_F(StrategyTest, SampleCountThatDoesNotFitTheWaveformInformationIsRefused) {
    // 2147483648 is 2^31, one more than the largest count the record accepts.
    auto p = parametersFor(0b1, 1, 2147483648ull, FetchDataType::Int8);
    vusdo::PowerOfTwoFetchStrategy strategy;
    const auto error = atat_test::captureError(
        [&] { strategy.prepare(p, cache, p.scaling, buffers.data(), infos.data()); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA0010u));
    EXPECT_EQ(error.entries,
              (std::vector<std::string>{"usage kUsageTypeInvalidValue=2147483648 (uint64_t)",
                                        "usage kUsageTypeMaxValue=2147483647 (uint64_t)"}));

    // The limit itself passes, and the strategy that has just refused a fetch can prepare the next
    // one.
    p.samplesPerRecord = 2147483647ull;
    EXPECT_EQ(strategy.prepare(p, cache, p.scaling, buffers.data(), infos.data()).size(), 1u);
}

TEST_F(StrategyTest, DataTypeOrWidthWithoutConsumerIsRefused) {
    // One unsupported value is enough: the first pair has a good width with a bad type, the second
    // a good type with a bad width.
    for (auto [type, width] : {std::pair{static_cast<FetchDataType>(3), 16},
                               std::pair{FetchDataType::Int16, 12}}) {
        auto p = parametersFor(0b1, 1, 10, type, width);
        vusdo::PowerOfTwoFetchStrategy strategy;
        const auto error = atat_test::captureError(
            [&] { strategy.prepare(p, cache, p.scaling, buffers.data(), infos.data()); });
        EXPECT_EQ(error.code, -52005);
    }
}

// Runs one block of raw samples through the consumer prepare creates for
// (type, width) and returns channel 0's first output.
template <typename T, typename Raw>
T convertOne(FetchDataType type, int32_t width, Raw raw, vusdo::ScalingCoefficients scaling = {},
             vusdo::PowerOfTwoFetchStrategy* kept = nullptr) {
    // One channel, one record and one sample, so out is the whole destination.
    auto p = parametersFor(0b1, 1, 1, type, width);
    p.scaling[0] = scaling;
    vusdo::ReadPointerCache cache(1);
    T out{};
    void* buffer = &out;
    vusdo::WaveformInfo info;
    vusdo::WaveformInfo* infoPointer = &info;
    vusdo::PowerOfTwoFetchStrategy fresh;
    // A kept strategy outlives this call while its contexts still point at the local buffer table,
    // so it has to be prepared again before they are used.
    vusdo::PowerOfTwoFetchStrategy& strategy = kept != nullptr ? *kept : fresh;
    auto& contexts = strategy.prepare(p, cache, p.scaling, &buffer, &infoPointer);
    auto& consumer = contexts.at(0).prepareConsumer();
    // Raw must be as wide as the width argument says: an int8_t passed with width 16 would be half
    // a sample and give 0 frames.
    EXPECT_EQ(consumer.consume(&raw, sizeof raw, 0), 1u);
    return out;
}

// Narrowing keeps the high bits and widening fills the low bits with zeros, so full scale stays
// full scale. From 16 to 8 bits 0x7FFF becomes 0x7F, which is 127, and 0xFFFF stays -1 because the
// sign is kept; from 8 to 16 bits 1 becomes 1 * 256.
TEST(SampleConversion, IntegerOutputsAlignOnTheTopBit) {
    EXPECT_EQ(convertOne<int8_t>(FetchDataType::Int8, 16, int16_t{0x7FFF}), 127);
    EXPECT_EQ(convertOne<int8_t>(FetchDataType::Int8, 16, static_cast<int16_t>(0xFFFF)), -1);
    EXPECT_EQ(convertOne<int8_t>(FetchDataType::Int8, 16, static_cast<int16_t>(0x8000)), -128);
    EXPECT_EQ(convertOne<int16_t>(FetchDataType::Int16, 16, int16_t{-12345}), -12345);
    EXPECT_EQ(convertOne<int32_t>(FetchDataType::Int32, 16, int16_t{-2}), -131072);
    EXPECT_EQ(convertOne<int32_t>(FetchDataType::Int32, 16, int16_t{0x7FFF}), 0x7FFF0000);
    EXPECT_EQ(convertOne<int8_t>(FetchDataType::Int8, 8, int8_t{-128}), -128);
    EXPECT_EQ(convertOne<int16_t>(FetchDataType::Int16, 8, int8_t{-128}), -32768);
    EXPECT_EQ(convertOne<int16_t>(FetchDataType::Int16, 8, int8_t{1}), 256);
    EXPECT_EQ(convertOne<int32_t>(FetchDataType::Int32, 8, int8_t{-128}), INT32_MIN);
}

// The session keeps one strategy: every prepare converts with its own
// parameters' consumer, shifts and coefficients, whatever the fetch before.
TEST(SampleConversion, AKeptStrategyConvertsEachFetchWithItsOwnParameters) {
    vusdo::PowerOfTwoFetchStrategy strategy;
    // The same raw 1 gives 256, then 2^24, then 256 again, which a shift carried over from the
    // previous fetch would spoil.
    EXPECT_EQ(convertOne<int16_t>(FetchDataType::Int16, 8, int8_t{1}, {}, &strategy), 256);
    EXPECT_EQ(convertOne<int32_t>(FetchDataType::Int32, 8, int8_t{1}, {}, &strategy), 1 << 24);
    EXPECT_EQ(convertOne<int16_t>(FetchDataType::Int16, 8, int8_t{1}, {}, &strategy), 256);
    EXPECT_EQ(convertOne<double>(FetchDataType::Scaled, 16, int16_t{4}, {2.0, 0.5}, &strategy),
              8.5);
    // Only the coefficients differ from the fetch before: 4 * 2 + 0.5 was 8.5, and 4 * -1 + 0 is
    // -4. Reusing a consumer because type and width match would not be enough.
    EXPECT_EQ(convertOne<double>(FetchDataType::Scaled, 16, int16_t{4}, {-1.0, 0.0}, &strategy),
              -4.0);
    EXPECT_EQ(convertOne<int8_t>(FetchDataType::Int8, 16, int16_t{0x7FFF}, {}, &strategy), 127);
}

TEST(SampleConversion, ScaledOutputRoundsProductAndSumSeparately) {
    // Volatile makes the operands run-time reads, so the expected value isn't folded at compile
    // time. The comparison is exact: a conversion that fused the multiply and the add would round
    // once instead of twice and could miss by the last bit.
    volatile double gain = 0.001;
    volatile double offset = -0.05;
    const double product = 100.0 * gain;
    const double expected = product + offset;
    EXPECT_EQ(convertOne<double>(FetchDataType::Scaled, 16, int16_t{100}, {gain, offset}),
              expected);
    EXPECT_EQ(convertOne<double>(FetchDataType::Scaled, 8, int8_t{-3}, {2.0, 0.5}), -5.5);
}

TEST(SampleConversion, WiderSourcesFollowTheModifierRules) {
    // These consumers are built directly, with 8 and 4 raw bytes per sample. Only bits 40 to 47 of
    // the 64-bit sample reach the 8-bit output.
    std::vector<vusdo::RightShiftModifier> right{{40}};
    std::vector<vusdo::LeftShiftModifier> left{{36}};  // 36 mod 32 = 4
    int8_t narrow = 0;
    int32_t wide = 0;
    void* narrowBuffer = &narrow;
    void* wideBuffer = &wide;

    vusdo::DataConsumer<signed char, vusdo::RightShiftModifier> shiftRight(8, &right);
    shiftRight.setDestination(&narrowBuffer, 1, 1);
    // The shift back by 40 has to keep the sign for -5 to return.
    const int64_t raw64 = int64_t{-5} << 40;
    EXPECT_EQ(shiftRight.consume(&raw64, 8, 0), 1u);
    EXPECT_EQ(narrow, -5);

    vusdo::DataConsumer<int, vusdo::LeftShiftModifier> shiftLeft(4, &left);
    shiftLeft.setDestination(&wideBuffer, 1, 1);
    const int32_t raw32 = 0x01234567;
    EXPECT_EQ(shiftLeft.consume(&raw32, 4, 0), 1u);
    // Shifting by 4 drops the leading zero digit of 0x01234567 and adds one at the end.
    EXPECT_EQ(wide, 0x12345670);
}

class ConsumerTest : public ::testing::Test {
  protected:
    // Shift 0 passes values through unchanged, so outputs can be compared with the raw samples.
    // There is one modifier per channel, for up to eight channels.
    std::vector<vusdo::LeftShiftModifier> modifiers{{0}, {0}, {0}, {0}, {0}, {0}, {0}, {0}};
    vusdo::DataConsumer<int, vusdo::LeftShiftModifier> consumer{2, &modifiers};
    std::vector<std::vector<int>> arrays;
    std::vector<void*> pointers;

    void bind(size_t channels, size_t samples) {
        // The -7 marks samples that no block has written.
        arrays.assign(channels, std::vector<int>(samples, -7));
        pointers.clear();
        for (auto& a : arrays) pointers.push_back(a.data());
        // Binding also returns the write position to 0, so a test may bind twice. The consumer
        // gets the address of the pointer table, so the table must be complete by now and stay
        // unchanged while blocks are consumed.
        consumer.setDestination(pointers.data(), channels, samples);
    }
    uint64_t lastChannels() {
        // getResult reports both numbers at once; this helper and the next each hand back one of
        // them.
        uint64_t channels = 0, produced = 0;
        consumer.getResult(channels, produced);
        return channels;
    }
    uint64_t produced() {
        uint64_t channels = 0, count = 0;
        consumer.getResult(channels, count);
        return count;
    }
};

TEST_F(ConsumerTest, PartialFramesAndMissingRoomAreDroppedWithoutError) {
    bind(2, 10);
    const int16_t raw[4] = {1, 2, 3, 4};
    // A frame is two samples of two bytes, so 7 bytes hold one whole frame.
    EXPECT_EQ(consumer.consume(raw, 7, 0), 1u);  // the odd byte and the third sample drop
    EXPECT_EQ(arrays[0][0], 1);
    EXPECT_EQ(arrays[1][0], 2);
    EXPECT_EQ(arrays[0][1], -7);

    std::vector<int16_t> block(50);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<int16_t>(i);
    bind(2, 10);
    EXPECT_EQ(consumer.consume(block.data(), 100, 0), 10u);  // 25 frames, room for 10
    // Channel 1 of frame 9 is raw sample 9 * 2 + 1 = 19, the last that fitted.
    EXPECT_EQ(arrays[1][9], 19);
    EXPECT_EQ(consumer.consume(block.data(), 100, 0), 0u);  // full
    EXPECT_EQ(produced(), 10u);
}

TEST_F(ConsumerTest, BlocksContinueAtTheWritePositionAndOffsetSkipsBytes) {
    bind(3, 6);
    const int16_t raw[9] = {10, 20, 30, 11, 21, 31, 12, 22, 32};
    // Six bytes are one frame of three 2-byte samples; the 12 that remain make two frames.
    EXPECT_EQ(consumer.consume(raw, sizeof raw, 6), 2u);  // skips the first frame
    EXPECT_EQ(consumer.consume(raw, sizeof raw, 0), 3u);
    // The second block is appended whole at position 2, and the sixth place stays unwritten
    // because 2 + 3 = 5.
    EXPECT_EQ((std::vector<int>{11, 12, 10, 11, 12, -7}), arrays[0]);
    EXPECT_EQ((std::vector<int>{31, 32, 30, 31, 32, -7}), arrays[2]);
    EXPECT_EQ(lastChannels(), 3u);
    EXPECT_EQ(produced(), 5u);
}

TEST_F(ConsumerTest, EveryUnrolledChannelCountDeinterleaves) {
    for (size_t channels : {1u, 2u, 3u, 4u, 5u, 8u}) {
        const size_t frames = 137;  // two tiles of 64 and a remainder
        std::vector<int16_t> raw(frames * channels);
        // Every sample differs from the others and the first ones are negative, so a swapped
        // channel or a lost sign shows. The largest, 1095 * 3 - 500 = 2785, still fits 16 bits.
        for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<int16_t>(i * 3 - 500);
        bind(channels, frames);
        // The length is in bytes, hence twice the sample count.
        ASSERT_EQ(consumer.consume(raw.data(), raw.size() * 2, 0), frames);
        for (size_t f = 0; f < frames; ++f) {
            for (size_t c = 0; c < channels; ++c) {
                ASSERT_EQ(arrays[c][f], raw[f * channels + c]) << channels << " " << f << " " << c;
            }
        }
    }
}

TEST_F(ConsumerTest, OffsetAtLengthIsAnEmptyBlockAndBeyondItFails) {
    bind(2, 10);
    const int16_t raw[2] = {1, 2};
    EXPECT_EQ(consumer.consume(raw, 4, 0), 1u);
    // An offset equal to the length leaves no bytes: the call returns 0 and the position stays at
    // 1.
    EXPECT_EQ(consumer.consume(raw, 4, 4), 0u);
    EXPECT_EQ(consumer.writePosition(), 1u);
    EXPECT_EQ(produced(), 1u);

    vutest::RaisedStatus error;
    std::string json;
    try {
        // One byte past the length is an error, not an empty block.
        consumer.consume(raw, 4, 5);
        ADD_FAILURE() << "no error";
    } catch (const vuerr::ExceptionBase& e) {
        // Caught by hand because the checks below need the JSON text as well as the code.
        error.code = e.code();
        json = e.status().jsonText();
    }
    EXPECT_EQ(error.code, -52005);
    EXPECT_NE(json.find("\"vusdo_debug\":\"strategy array offset is greater than array size\""),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("vuapalerr_invalidParameter"), std::string::npos) << json;
    // The refused call has moved neither the position nor the total, so a caller can go on with
    // the next block.
    EXPECT_EQ(consumer.writePosition(), 1u);
    EXPECT_EQ(produced(), 1u);
}

TEST_F(ConsumerTest, InvalidBlocksRaiseTheirCodes) {
    const int16_t raw[4] = {1, 2, 3, 4};
    auto codeOf = [](auto&& call) { return atat_test::captureError(call); };

    bind(2, 10);
    EXPECT_EQ(codeOf([&] { consumer.consume(nullptr, 4, 0); }).code,
              static_cast<int32_t>(0xBFFA8604u));

    vusdo::DataConsumer<int, vusdo::LeftShiftModifier> threeBytes{3, &modifiers};
    // Two channels of three bytes make the 6 bytes below exactly one frame, which leaves the
    // sample width as the only thing to refuse.
    threeBytes.setDestination(pointers.data(), 2, 10);
    const auto width = codeOf([&] { threeBytes.consume(raw, 6, 0); });
    EXPECT_EQ(width.code, static_cast<int32_t>(0xBFFA8607u));
    EXPECT_EQ(width.errorConstant, "error");
    EXPECT_EQ(width.translator, "mxlator_vu3710API");

    // No channels is accepted when binding and refused only on consume.
    consumer.setDestination(pointers.data(), 0, 10);
    EXPECT_EQ(codeOf([&] { consumer.consume(raw, 8, 0); }).code,
              static_cast<int32_t>(0xBFFA8611u));
    EXPECT_EQ(lastChannels(), 0u);

    // Nine is one more than the eight modifiers, and the pointer table holds just two entries, so
    // the refusal has to come before either is indexed.
    consumer.setDestination(pointers.data(), 9, 10);
    EXPECT_EQ(codeOf([&] { consumer.consume(raw, 8, 0); }).code,
              static_cast<int32_t>(0xBFFA8602u));

    // A missing destination table raises the same code as a missing raw block.
    consumer.setDestination(nullptr, 2, 10);
    EXPECT_EQ(codeOf([&] { consumer.consume(raw, 8, 0); }).code,
              static_cast<int32_t>(0xBFFA8604u));
    EXPECT_EQ(produced(), 0u);
}

}  // namespace
