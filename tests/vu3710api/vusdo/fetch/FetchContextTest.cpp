/*
 * Exercises how a fetch context turns a cached read pointer and an offset into a start position,
 * fills the waveform records and binds a consumer to the channel buffers. The contexts a test
 * builds share the fixture's parameters, pointer cache and records, so what one commits is visible
 * to the next. Completing a fetch writes the sample counts, and a separate commit then moves the
 * pointers. The last test works on the cache alone.
 */
#include "vusdo/fetch/FetchContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "vusdo/fetch/DataConsumer.h"

namespace {

class FetchContextTest : public ::testing::Test {
  protected:
    FetchContextTest() {
        parameters.samplesPerRecord = 1000;
        parameters.relativeTo = vusdo::FetchRelativeTo::ReadPointer;
        parameters.dataType = vusdo::FetchDataType::Int16;
        parameters.decimatedSampleRate = 250e6;
        parameters.residualDelay = 1.5e-9;
    }

    // A context of record over channels 1 and 2.
    vusdo::FetchContext context(uint64_t record) {
        // The tables go by place in the group, not by channel number: entry 0 of the buffers,
        // infos and coefficients belongs to channel 1, entry 1 to channel 2.
        return vusdo::FetchContext(record, parameters, cache, 0b110, buffer, infoPointers,
                                   coefficients, consumer);
    }

    vusdo::FetchParameters parameters;
    // Slots for channels 0 to 2; an index equal to the size throws, so a mask with channel 3 would
    // need a larger cache.
    vusdo::ReadPointerCache cache{3};
    std::vector<vusdo::ScalingCoefficients> coefficients{{3.0, -0.5}, {4.0, 0.25}};
    std::vector<vudatamanip::StaticCastModifier> casts{{}, {}};
    // Two raw bytes per sample. It is given the address of casts, which therefore has to be
    // declared before it.
    vusdo::DataConsumer<short, vudatamanip::StaticCastModifier> consumer{2, &casts};
    // Room for four samples per channel although the parameters ask for 1000, so a test must limit
    // the count before it converts into these.
    short samples[2][4] = {};
    void* buffer[2] = {samples[0], samples[1]};
    vusdo::WaveformInfo infos[2];
    vusdo::WaveformInfo* infoPointers[2] = {&infos[0], &infos[1]};
};

TEST_F(FetchContextTest, ReadPointerFetchesContinueWhereTheLastOneEnded) {
    auto record3 = context(3);
    EXPECT_EQ(record3.getStartPosition(), 0);
    // With nothing read yet the position is 0, and the context reports Start in place of the
    // ReadPointer that was asked for.
    EXPECT_EQ(record3.getEffectiveRelativeTo(), vusdo::FetchRelativeTo::Start);
    record3.completeFetch(0, 1000);
    EXPECT_EQ(infos[0].sampleCount, 1000);
    EXPECT_EQ(infos[1].sampleCount, 1000);
    // The pointers move when the fetch commits them, not before.
    EXPECT_EQ(cache.getPosition(2, 3, false), 0u);
    EXPECT_EQ(context(3).getStartPosition(), 0);
    record3.commitReadPointers();
    // The whole group moved; the lowest channel gives the start.
    EXPECT_EQ(cache.getPosition(2, 3, false), 1000u);
    EXPECT_EQ(context(3).getStartPosition(), 1000);

    parameters.offset = -10;
    // The offset is added to the cached position: 1000 - 10 = 990.
    EXPECT_EQ(context(3).getStartPosition(), 990);
    parameters.offset = 0;

    // Each record keeps its own position: another record starts at its
    // first sample and leaves record 3 where it was, also when a fetch moves
    // it in between (as one fetch of several records does).
    EXPECT_EQ(context(4).getStartPosition(), 0);
    auto record4 = context(4);
    record4.completeFetch(0, 300);
    record4.commitReadPointers();
    EXPECT_EQ(context(3).getStartPosition(), 1000);
    EXPECT_EQ(context(4).getStartPosition(), 300);
    // An initiate forgets them all.
    cache.resetAll();
    EXPECT_EQ(context(3).getStartPosition(), 0);
    EXPECT_EQ(context(4).getStartPosition(), 0);
}

TEST_F(FetchContextTest, FetchOfNothingKeepsTheReadPointerButWritesTheCount) {
    cache.setPosition(1, 5, 40);
    auto record5 = context(5);
    // Set after construction, which clears the record, so the 0 below can only come from
    // completeFetch.
    infos[0].sampleCount = 77;
    record5.completeFetch(40, 0);
    record5.commitReadPointers();
    EXPECT_EQ(infos[0].sampleCount, 0);
    EXPECT_EQ(cache.getPosition(1, 5, false), 40u);
    EXPECT_EQ(context(5).getStartPosition(), 40);
}

TEST_F(FetchContextTest, OtherReferencesReturnTheOffsetAndLeaveTheCache) {
    for (auto code : {vusdo::FetchRelativeTo::Start, vusdo::FetchRelativeTo::Trigger,
                      vusdo::FetchRelativeTo::Pretrigger, vusdo::FetchRelativeTo::Now}) {
        parameters.relativeTo = code;
        parameters.offset = -25;
        auto c = context(2);
        // The offset comes back as it is, even negative; no cached position is added and the
        // reference code is kept.
        EXPECT_EQ(c.getStartPosition(), -25);
        EXPECT_EQ(c.getEffectiveRelativeTo(), code);
    }
    EXPECT_EQ(cache.getPosition(1, 2, false), 0u);
    cache.setPosition(1, 9, 12);
    EXPECT_EQ(cache.getPosition(1, 2, false), 0u);  // create false leaves the slot
    EXPECT_EQ(cache.getPosition(1, 9, false), 12u);
}

TEST_F(FetchContextTest, ConstructionClearsTheRecordsAndWritesTheCoefficients) {
    // Filled before construction, so each zero below was written by the constructor.
    std::memset(infos, 0x5A, sizeof infos);
    auto c = context(0);
    EXPECT_EQ(infos[0].gain, 3.0);
    EXPECT_EQ(infos[0].offset, -0.5);
    EXPECT_EQ(infos[1].gain, 4.0);
    EXPECT_EQ(infos[1].offset, 0.25);
    EXPECT_EQ(infos[1].padding, 0u);
    EXPECT_EQ(infos[1].reserved0, 0.0);
    EXPECT_FALSE(c.hasTimeOffset());

    c.setTimeOffset(2e-6);
    EXPECT_TRUE(c.hasTimeOffset());
    EXPECT_EQ(c.getTimeOffset(), 2e-6);
    c.setWaveformTiming(10.5, -1e-7);
    for (const auto& info : infos) {
        EXPECT_EQ(info.absoluteStartTime, 10.5);
        EXPECT_EQ(info.relativeStartTime, -1e-7);
        // The interval is the reciprocal of the decimated rate: 1 / 250e6 is 4 ns.
        EXPECT_EQ(info.sampleInterval, 1.0 / 250e6);
    }
    EXPECT_EQ(c.getResidualDelay(), 1.5e-9);
    EXPECT_EQ(c.getChannelCount(), 2u);
    EXPECT_EQ(c.getDataType(), vusdo::FetchDataType::Int16);
}

TEST_F(FetchContextTest, SampleCountIsLimitedToTheRequestAndBindsTheConsumer) {
    auto c = context(0);
    // A limit above the request changes nothing: 5000 leaves 1000, then 3 lowers it.
    c.limitSampleCount(5000);
    EXPECT_EQ(c.getSampleCount(), 1000u);
    c.limitSampleCount(3);
    EXPECT_EQ(c.getSampleCount(), 3u);
    // The count has to be limited first, because it becomes the room per channel.
    auto& bound = c.prepareConsumer();
    const short raw[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // 16 bytes hold four frames of two 2-byte samples, but there is room for three. Frame 2 is
    // raw[4] and raw[5], the 5 and 6 below, and the fourth frame is dropped.
    EXPECT_EQ(bound.consume(raw, sizeof raw, 0), 3u);
    EXPECT_EQ(samples[0][2], 5);
    EXPECT_EQ(samples[1][2], 6);
    EXPECT_EQ(samples[0][3], 0);
}

TEST(ReadPointerCache, ChannelOutOfRangeRaisesTheStandardError) {
    vusdo::ReadPointerCache cache(2);
    try {
        cache.getPosition(2, 0, true);
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& error) {
        // This is libstdc++'s own text for vector::at, so the check depends on that library.
        EXPECT_EQ(std::string(error.what()),
                  "vector::_M_range_check: __n (which is 2) >= this->size() (which is 2)");
    }
    EXPECT_THROW(cache.setPosition(5, 0, 0), std::out_of_range);
    cache.setPosition(1, 3, 8);
    cache.resetAll();
    EXPECT_EQ(cache.getPosition(1, 3, false), 0u);
}

}  // namespace
