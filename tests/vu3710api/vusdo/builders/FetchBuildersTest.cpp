// Fetch coercion rules: block size and DMA time-out, record range, number of
// samples, waveform count, bits per sample and channel scaling.
#include "vusdo/builders/FetchBuilders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/numeric/conversion/converter_policies.hpp>
#include <cstdint>
#include <limits>

#include "vu3710api/vusdo/builders/RuleTesting.h"

namespace {

using namespace builders_test;
using ::testing::ElementsAre;

// Connects the block size rule to a requested count in samples (attribute 1150316), a sample width
// in bits and an output in bytes. The bench comes first because the members after it are
// initialised through it, in declaration order. The output starts at 77, a value that the
// rejection tests use to see that nothing was written.
class CoerceDataTransferBlockSize : public ::testing::Test {
  protected:
    void coerce() { vusdo::coerceDataTransferBlockSize(blockIn, widthIn, depthOut); }

    RuleBench bench;
    TestAttribute<long>& block = bench.attribute<long>(1150316, 4096);
    TestNode<int>& width = bench.node<int>(16);
    TestNode<unsigned int>& depth = bench.node<unsigned int>(77);
    midt::AttributeDesiredReaderAccessor<long>& blockIn = bench.adr(block);
    midt::CoercedReaderAccessor<int>& widthIn = bench.cr(width);
    midt::CoercedWriterAccessor<unsigned int>& depthOut = bench.cw(depth);
};

// The result is samples times whole bytes per sample: 1366 samples of 24 bits give 1366 x 3 = 4098
// bytes.
TEST_F(CoerceDataTransferBlockSize, GivesTheFifoDepthInBytes) {
    struct Case {
        long samples;
        int width;
        unsigned int bytes;
    };
    // The rows sit on the accepted limits, 4096 and 4294901760 bytes. For widths of 24, 40, 48 and
    // 56 bits no count gives exactly 4096, so the smallest passing one lands slightly above: 586 x
    // 7 = 4102, whereas 585 x 7 = 4095 would fall short.
    const Case cases[] = {
        {2048, 16, 4096},
        {4096, 8, 4096},
        {1024, 32, 4096},
        {4294901760, 8, 4294901760u},
        {2147450880, 16, 4294901760u},
        {1366, 24, 4098},
        {820, 40, 4100},
        {683, 48, 4098},
        {586, 56, 4102},
    };
    for (const Case& c : cases) {
        block.setByUser(c.samples);
        width.put(c.width);
        coerce();
        EXPECT_EQ(depth.value(), c.bytes) << c.samples << " x " << c.width;
    }
}

TEST_F(CoerceDataTransferBlockSize, RejectsABlockOutsideTheByteLimits) {
    // The minimum and maximum are counts of samples, as the error reports them, although the
    // limits themselves are in bytes.
    struct Case {
        long samples;
        int width;
        int64_t minimum;
        int64_t maximum;
    };
    // The maximum is rounded down where the minimum is rounded up. For 56 bits, 4294901760 / 7 is
    // about 613557394.3, so 613557394 is the largest count that still fits.
    const Case cases[] = {
        {2047, 16, 2048, 2147450880},
        {4294901761, 8, 4096, 4294901760},
        {-1, 16, 2048, 2147450880},
        // The minimum named is the smallest count that passes: ceil(4096 / bytes).
        {1365, 24, 1366, 1431633920},
        {819, 40, 820, 858980352},
        {682, 48, 683, 715816960},
        {585, 56, 586, 613557394},
        // n x 4 wraps to 4096 in 64 bits; compared in samples it is far too large.
        {4611686018427388928, 32, 1024, 1073725440},
    };
    for (const Case& c : cases) {
        block.setByUser(c.samples);
        width.put(c.width);
        const RaisedError error = captureRaised([&] { coerce(); });
        EXPECT_EQ(error.code, kInvalidValue);
        EXPECT_EQ(error.file, "vusdo/builders/FetchBuilders");
        EXPECT_EQ(error.line, 103);
        EXPECT_THAT(error.entries, ElementsAre(identifierUsage(1150316),
                                               int64Usage("kUsageTypeInvalidValue", c.samples),
                                               int64Usage("kUsageTypeMinValue", c.minimum),
                                               int64Usage("kUsageTypeMaxValue", c.maximum)))
            << c.samples << " x " << c.width;
        // A rejected block leaves the depth at its starting value, so the check has to come before
        // the write.
        EXPECT_EQ(depth.value(), 77u);
    }
}

// Widths 0 and 7 both come to zero whole bytes, and -8 to a negative number. Limits in samples
// would need a division by that, so the error carries a comment in place of the minimum and
// maximum.
TEST_F(CoerceDataTransferBlockSize, RejectsASampleWidthBelowOneByteWithoutDividingByIt) {
    for (int sampleWidth : {0, 7, -8}) {
        block.setByUser(4096);
        width.put(sampleWidth);
        const RaisedError error = captureRaised([&] { coerce(); });
        // The reported line is the same as for a block outside the limits; only the entries tell
        // the two cases apart.
        EXPECT_EQ(error.line, 103);
        EXPECT_THAT(
            error.entries,
            ElementsAre(identifierUsage(1150316), int64Usage("kUsageTypeInvalidValue", 4096),
                        R"({"type":"comment","comment":"Binary sample width below one byte"})"))
            << sampleWidth;
    }
}

// The time-out in milliseconds is bytes / 1000 with the fraction dropped, but not less than 10000.
// So 10000999 bytes still give 10000, 20000000 give 20000, and the largest unsigned int gives
// 4294967, which fits an int.
TEST(ComputeDmaTimeout, GivesOneMillisecondPerKilobyteAndAtLeastTenSeconds) {
    const std::pair<unsigned int, int> cases[] = {
        {0, 10000}, {4096, 10000}, {20000000, 20000}, {10000999, 10000}, {4294967295u, 4294967}};
    for (const auto& [bytes, timeout] : cases) {
        EXPECT_EQ(vusdo::computeDmaTimeout(bytes), timeout) << bytes;
    }
}

// Holds the inputs and both outputs of the record range rule. By default the acquisition has 5
// records and the count is -1, which asks for all records from the first one on. The outputs start
// at 99, which none of the accepted cases produces.
class CoerceFetchRecordRange : public ::testing::Test {
  protected:
    void coerce() {
        vusdo::coerceFetchRecordRange(numberIn, countIn, recordsIn, firstOut, fetchOut);
    }

    RuleBench bench;
    TestAttribute<long>& number = bench.attribute<long>(1150079, 0);
    TestAttribute<long>& count = bench.attribute<long>(1150080, -1);
    TestNode<unsigned long>& records = bench.node<unsigned long>(5);
    TestNode<unsigned long>& first = bench.node<unsigned long>(99);
    TestNode<unsigned long>& fetch = bench.node<unsigned long>(99);
    midt::AttributeDesiredReaderAccessor<long>& numberIn = bench.adr(number);
    midt::AttributeDesiredReaderAccessor<long>& countIn = bench.adr(count);
    midt::CoercedReaderAccessor<unsigned long>& recordsIn = bench.cr(records);
    midt::CoercedWriterAccessor<unsigned long>& firstOut = bench.cw(first);
    midt::CoercedWriterAccessor<unsigned long>& fetchOut = bench.cw(fetch);
};

TEST_F(CoerceFetchRecordRange, FetchesTheRequestedOrAllRemainingRecords) {
    struct Case {
        long number;
        long count;
        unsigned long first;
        unsigned long fetched;
    };
    // With -1 the number fetched is the records left after the first: starting at 2 of 5 gives 5 -
    // 2 = 3. Explicit counts may reach exactly to the last record, as {4, 1} and {0, 5} do.
    const Case cases[] = {{0, -1, 0, 5}, {2, -1, 2, 3}, {4, 1, 4, 1}, {0, 5, 0, 5}, {1, 3, 1, 3}};
    for (const Case& c : cases) {
        number.setByUser(c.number);
        count.setByUser(c.count);
        coerce();
        EXPECT_EQ(first.value(), c.first);
        EXPECT_EQ(fetch.value(), c.fetched) << c.number << ", " << c.count;
    }
}

// The expected line tells which check refused the request: 28 for the first record, 40 for the
// count, and 50 for a first record and count that are each acceptable but together run past the
// end.
TEST_F(CoerceFetchRecordRange, RejectsRecordsOutsideTheAcquisition) {
    struct Case {
        unsigned long records;
        long number;
        long count;
        int64_t line;
        std::vector<std::string> entries;
    };
    // Records are numbered from 0, so with 5 of them the last valid first record is 4.
    const std::string maxOf4 = uint64Usage("kUsageTypeMaxValue", 4);
    // Starting at 3 with a count of 3 would need 6 records where there are 5, so both attributes
    // are named. In the last row, 1 plus the largest long does not fit a long; the request must
    // still be refused and not pass through a wrapped sum.
    const Case cases[] = {
        {5,
         5,
         -1,
         28,
         {identifierUsage(1150079), int64Usage("kUsageTypeInvalidValue", 5),
          int32Usage("kUsageTypeMinValue", 0), maxOf4}},
        {5,
         -1,
         -1,
         28,
         {identifierUsage(1150079), int64Usage("kUsageTypeInvalidValue", -1),
          int32Usage("kUsageTypeMinValue", 0), maxOf4}},
        // Without records no first record is valid (and nothing wraps).
        {0,
         0,
         -1,
         28,
         {identifierUsage(1150079), int64Usage("kUsageTypeInvalidValue", 0),
          int32Usage("kUsageTypeMinValue", 0),
          uint64Usage("kUsageTypeMaxValue", std::numeric_limits<uint64_t>::max())}},
        {5, 0, 0, 40, {identifierUsage(1150080), int64Usage("kUsageTypeInvalidValue", 0)}},
        {5, 0, -2, 40, {identifierUsage(1150080), int64Usage("kUsageTypeInvalidValue", -2)}},
        {5,
         3,
         3,
         50,
         {identifierUsage(1150079), int64Usage("kUsageTypeInvalidValue", 3),
          identifierUsage(1150080), int64Usage("kUsageTypeInvalidValue", 3)}},
        {5,
         1,
         std::numeric_limits<long>::max(),
         50,
         {identifierUsage(1150079), int64Usage("kUsageTypeInvalidValue", 1),
          identifierUsage(1150080),
          int64Usage("kUsageTypeInvalidValue", std::numeric_limits<long>::max())}},
    };
    for (const Case& c : cases) {
        records.put(c.records);
        number.setByUser(c.number);
        count.setByUser(c.count);
        const RaisedError error = captureRaised([&] { coerce(); });
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.entries, c.entries) << c.number << ", " << c.count;
        EXPECT_EQ(first.value(), 99u);
        EXPECT_EQ(fetch.value(), 99u);
    }
}

// -1 and any count above the record length take the record length.
TEST(CoerceFetchNumberOfSamples, TakesTheRecordLengthForMinusOneAndAsItsMaximum) {
    RuleBench bench;
    auto& samples = bench.attribute<long>(1150500, -1);
    auto& length = bench.node<long>(1000);
    auto& result = bench.node<unsigned long>();
    auto& samplesIn = bench.adr(samples);
    auto& lengthIn = bench.cr(length);
    auto& out = bench.cw(result);

    // A request of 0 is kept as 0 and does not mean "all". Counts above the length, such as 1001,
    // are limited to 1000 without an error.
    const std::pair<long, unsigned long> cases[] = {{-1, 1000},   {0, 0},       {5, 5},
                                                    {1000, 1000}, {1001, 1000}, {5000, 1000}};
    for (const auto& [requested, expected] : cases) {
        samples.setByUser(requested);
        vusdo::coerceFetchNumberOfSamples(samplesIn, lengthIn, out);
        EXPECT_EQ(result.value(), expected) << requested;
    }

    // The minimum reported is 0 even though -1 is accepted, because -1 is a special request and
    // not a count.
    samples.setByUser(-2);
    const RaisedError error =
        captureRaised([&] { vusdo::coerceFetchNumberOfSamples(samplesIn, lengthIn, out); });
    EXPECT_EQ(error.line, 69);
    EXPECT_THAT(error.entries,
                ElementsAre(identifierUsage(1150500), int64Usage("kUsageTypeInvalidValue", -2),
                            int32Usage("kUsageTypeMinValue", 0)));

    // Here -1 selects the record length, which is now negative. Converting -3 to the unsigned
    // result has to throw; a plain cast would turn it into a huge sample count.
    samples.setByUser(-1);
    length.put(-3);
    EXPECT_THROW(vusdo::coerceFetchNumberOfSamples(samplesIn, lengthIn, out),
                 boost::numeric::negative_overflow);
}

// The factors are unsigned but the product is stored in a signed long, so the limit is 2^63 - 1.
TEST(ComputeFetchWaveformCount, MultipliesRecordsByChannelsWithinInt64) {
    RuleBench bench;
    auto& records = bench.node<unsigned long>();
    auto& channels = bench.node<unsigned int>();
    auto& count = bench.node<long>();
    auto& recordsIn = bench.cr(records);
    auto& channelsIn = bench.cr(channels);
    auto& out = bench.cw(count);

    records.put(5);
    channels.put(2);
    vusdo::computeFetchWaveformCount(recordsIn, channelsIn, out);
    EXPECT_EQ(count.value(), 10);

    // The first product, 2^63, is just one too large. The second, 2^65, would wrap to 0 in 64
    // bits, so looking only at the finished product would not catch it.
    const std::pair<unsigned long, unsigned int> tooMany[] = {
        {1ul << 62, 2}, {1ul << 63, 4}, {std::numeric_limits<unsigned long>::max(), 2}};
    for (const auto& [recordCount, channelCount] : tooMany) {
        records.put(recordCount);
        channels.put(channelCount);
        EXPECT_THROW(vusdo::computeFetchWaveformCount(recordsIn, channelsIn, out),
                     boost::numeric::positive_overflow)
            << recordCount << " x " << channelCount;
    }
}

// Types 1, 2 and 4 have fixed sizes of 8, 16 and 32 bits, while 8 and 0 take the width from the
// input node, here 14.
TEST(ComputeBitsInFetch, GivesTheSampleBitsOfEachDataType) {
    RuleBench bench;
    auto& type = bench.node<vusdo::FetchDataType>();
    auto& width = bench.node<int>(14);
    auto& bits = bench.node<int>(99);
    auto& typeIn = bench.cr(type);
    auto& widthIn = bench.cr(width);
    auto& out = bench.cw(bits);

    // Type 3 has to come first: it leaves the output unwritten, which shows only while the node
    // still holds its initial 99. After any other row the old value would be that row's result.
    const std::pair<int, int> cases[] = {{3, 99}, {1, 8}, {2, 16}, {4, 32}, {8, 14}, {0, 14}};
    for (const auto& [dataType, expected] : cases) {
        type.put(static_cast<vusdo::FetchDataType>(dataType));
        vusdo::computeBitsInFetch(typeIn, widthIn, out);
        EXPECT_EQ(bits.value(), expected) << dataType;
    }
}

// The gain is the span of the range divided by 2^bits, and the offset is the middle of the range.
// For 0 to 2 V at 8 bits that is 2 / 256 volts per code and an offset of 1.
TEST(ComputeChannelScaling, GivesTheRangeCentreAndTheVoltsPerCode) {
    RuleBench bench;
    auto& range = bench.node<vusdo::Interval>();
    auto& bits = bench.node<int>();
    auto& gain = bench.node<double>();
    auto& offset = bench.node<double>();
    auto& rangeIn = bench.cr(range);
    auto& bitsIn = bench.cr(bits);
    auto& gainOut = bench.cw(gain);
    auto& offsetOut = bench.cw(offset);

    struct Case {
        vusdo::Interval range;
        int bits;
        double gain;
        double offset;
    };
    const Case cases[] = {{{-1.0, 1.0}, 14, 2.0 / 16384, 0.0}, {{0.0, 2.0}, 8, 2.0 / 256, 1.0}};
    for (const Case& c : cases) {
        range.put(c.range);
        bits.put(c.bits);
        vusdo::computeChannelScaling(rangeIn, bitsIn, gainOut, offsetOut);
        // Exact comparison of doubles works here because the spans are divided by powers of two,
        // which loses no digits.
        EXPECT_EQ(gain.value(), c.gain);
        EXPECT_EQ(offset.value(), c.offset);
    }
}

// The ratio is the requested span over the hardware span. The offset is the distance between the
// two centres, expressed in codes of the hardware range.
TEST(ComputeRangeAdjustment, GivesTheGainRatioAndTheCentreDifferenceInCodes) {
    RuleBench bench;
    auto& requested = bench.node<vusdo::Interval>();
    auto& hardware = bench.node<vusdo::Interval>({-1.0, 1.0});
    auto& bits = bench.node<int>(14);
    auto& ratio = bench.node<double>();
    auto& offset = bench.node<double>();
    auto& requestedIn = bench.cr(requested);
    auto& hardwareIn = bench.cr(hardware);
    auto& bitsIn = bench.cr(bits);
    auto& ratioOut = bench.cw(ratio);
    auto& offsetOut = bench.cw(offset);

    // For a request of 0 to 1 V on hardware of -1 to 1 V, the ratio is 1 / 2 = 0.5. The centres
    // are 0.5 V apart and one code is 2 / 16384 V, which gives 4096 codes.
    const std::tuple<vusdo::Interval, double, double> cases[] = {
        {{-0.5, 0.5}, 0.5, 0.0}, {{0.0, 1.0}, 0.5, 4096.0}, {{-1.0, 1.0}, 1.0, 0.0}};
    for (const auto& [range, expectedRatio, expectedOffset] : cases) {
        requested.put(range);
        vusdo::computeRangeAdjustment(requestedIn, hardwareIn, bitsIn, ratioOut, offsetOut);
        EXPECT_EQ(ratio.value(), expectedRatio);
        EXPECT_EQ(offset.value(), expectedOffset);
    }
}

TEST(ComputeTimestampPeriod, IsTheInverseOfTheAdcRate) {
    RuleBench bench;
    auto& rate = bench.node<double>(1e9);
    auto& period = bench.node<double>();
    auto& rateIn = bench.cr(rate);
    auto& out = bench.cw(period);
    vusdo::computeTimestampPeriod(rateIn, out);
    // The expected value is written as the same division, so both sides round alike and can be
    // compared exactly.
    EXPECT_EQ(period.value(), 1.0 / 1e9);
}

}  // namespace
