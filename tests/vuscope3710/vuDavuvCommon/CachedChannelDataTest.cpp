/*
 * Exercises a cache that keeps fetched waveforms per channel and serves them again, in the stored
 * sample type or converted to another. Most tests enable a cache, store samples with their info
 * records, retrieve them and check both the buffer and the records. A conversion changes the
 * samples and the gain and offset together, so the two have to be checked as a pair. The cache
 * holds one sample category at a time, and a failed store blocks retrieval; clear() lifts both.
 * Buffers start at 99, so a slot the cache left alone can be told from one it wrote.
 */
#include "vuDavuvCommon/CachedChannelData.h"
#include "vuDavuvCommon/DriverStatusCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace vuscopecommon {
namespace {




// The times and reserved fields get fixed, distinct values, so a test can tell that they came
// through the cache unchanged. Only the count, gain and offset matter to the conversions.
WaveformInfoRecord record(int32_t count, double gain, double offset) {
    WaveformInfoRecord r{};
    r.absoluteStartTime = 1.5;
    r.relativeStartTime = -0.25;
    r.sampleInterval = 1e-9;
    r.sampleCount = count;
    r.gain = gain;
    r.offset = offset;
    r.reserved0 = 7.0;
    r.reserved1 = 8.0;
    return r;
}

// Stores one waveform of samples for channel in cache.
template <typename T>
void storeOne(tCachedChannelData& cache, uint32_t channel, int32_t sampleType,
              std::vector<T> samples, double gain = 1.0, double offset = 0.0) {
    // The samples vector is a local copy that dies on return, so later retrievals work only
    // because the cache copies the data during store. The size of the fetch and the count in the
    // record agree here; tests for disagreement call store directly.
    const uint32_t channels[] = {channel};
    void* pointers[] = {samples.data()};
    const WaveformInfoRecord records[] = {
        record(static_cast<int32_t>(samples.size()), gain, offset)};
    cache.store(channels, samples.size(), 1, sampleType, pointers, records);
}

// Reads one channel into a buffer of 99s and returns it, checking the status against the expected
// one. The caller's record is passed straight through, so a test can fill it beforehand and see
// whether the cache touched it.
template <typename T>
std::vector<T> retrieveOne(const tCachedChannelData& cache, uint32_t channel, int32_t sampleType,
                           size_t numSamples, WaveformInfoRecord& out, ViStatus expected = 0) {
    std::vector<T> samples(numSamples, T{99});
    const uint32_t channels[] = {channel};
    EXPECT_EQ(cache.retrieve(channels, numSamples, sampleType, samples.data(), &out), expected);
    return samples;
}


TEST(CachedChannelData, CategoriesOfTheSampleTypes) {
    // The four plain types map to 1 to 4, and other values map to 0, meaning not cacheable. 3 is
    // included because it lies between valid types without being one.
    const std::pair<int32_t, int32_t> cases[] = {{1, 1},    {2, 2},    {4, 3},    {8, 4},   {0, 0},
                                                 {3, 0},    {1000, 0}, {1001, 0}, {1002, 0}, {1003, 0}};
    for (const auto& [type, category] : cases) EXPECT_EQ(cacheSampleCategory(type), category) << type;
}

TEST(CachedChannelData, DisabledStoresAndServesNothing) {
    tCachedChannelData cache;
    storeOne<int16_t>(cache, 0, kSampleInt16, {1, 2, 3});
    // -1 means that the channel has no entry, which differs from 0, an entry without samples.
    EXPECT_EQ(cache.storedSamples(0), -1);
    cache.setEnabled(true);
    storeOne<int16_t>(cache, 0, kSampleInt16, {1, 2, 3});
    // The data was stored while the cache was enabled, yet a disabled cache serves none of it. The
    // call still returns 0 and leaves both buffer and record as they were.
    cache.setEnabled(false);
    WaveformInfoRecord out = record(5, 2.0, 3.0);
    const auto samples = retrieveOne<int16_t>(cache, 0, kSampleInt16, 3, out);
    EXPECT_EQ(samples, (std::vector<int16_t>{99, 99, 99}));
    EXPECT_EQ(out.sampleCount, 5);
    EXPECT_EQ(out.gain, 2.0);
}

TEST(CachedChannelData, Int16AsVoltsAppliesGainAndOffset) {
    tCachedChannelData cache;
    cache.setEnabled(true);
    std::vector<int16_t> stored(1000);
    // Runs from -30000 to 999 * 61 - 30000 = 30939, inside the 16-bit range. The index is
    // unsigned, so the early values wrap, and the cast turns them back into negatives.
    for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<int16_t>(i * 61 - 30000);
    storeOne(cache, 0, kSampleInt16, stored, 0.001, -0.5);
    WaveformInfoRecord out{};
    const auto volts = retrieveOne<double>(cache, 0, kSampleReal64, 1000, out);
    // The first sample gives -30000 * 0.001 - 0.5 = -30.5.
    for (size_t i = 0; i < stored.size(); ++i) ASSERT_DOUBLE_EQ(volts[i], stored[i] * 0.001 - 0.5);
    // The scaling is already in the samples, so the record must say gain 1 and offset 0, or a
    // caller applying it would scale twice. The other fields are passed on as stored.
    EXPECT_EQ(out.gain, 1.0);
    EXPECT_EQ(out.offset, 0.0);
    EXPECT_EQ(out.sampleCount, 1000);
    EXPECT_EQ(out.absoluteStartTime, 1.5);
    EXPECT_EQ(out.relativeStartTime, -0.25);
    EXPECT_EQ(out.sampleInterval, 1e-9);
    EXPECT_EQ(out.reserved0, 7.0);
    EXPECT_EQ(out.reserved1, 8.0);
}

// Integer to integer: values keep their place in the full scale and
// sample * gain stays what it was.
struct IntegerCase {
    int32_t storedType;
    int32_t requestedType;
    int64_t sample;
    int64_t expected;
    // The requested gain divided by the stored gain. It is the inverse of the change in the
    // sample, so widening by 8 bits gives 1/256.
    double gainFactor;
};

template <typename T>
std::vector<T> single(int64_t v) {
    return {static_cast<T>(v)};
}

// Stores one sample on channel 3, cast to the width that the type names; types other than the two
// named are taken as 32-bit. The offset is fixed at 0.25, which an integer conversion must leave
// alone.
void storeInteger(tCachedChannelData& cache, int32_t type, int64_t sample, double gain) {
    switch (type) {
        case kSampleInt8: storeOne(cache, 3, type, single<int8_t>(sample), gain, 0.25); break;
        case kSampleInt16: storeOne(cache, 3, type, single<int16_t>(sample), gain, 0.25); break;
        default: storeOne(cache, 3, type, single<int32_t>(sample), gain, 0.25); break;
    }
}

// Widens each result to 64 bits, so that one table can hold the expected values of all three
// widths.
int64_t retrieveInteger(const tCachedChannelData& cache, int32_t type, WaveformInfoRecord& out) {
    switch (type) {
        case kSampleInt8: return retrieveOne<int8_t>(cache, 3, type, 1, out)[0];
        case kSampleInt16: return retrieveOne<int16_t>(cache, 3, type, 1, out)[0];
        default: return retrieveOne<int32_t>(cache, 3, type, 1, out)[0];
    }
}

TEST(CachedChannelData, IntegerWidthConversions) {
    // Widening multiplies: -128 as 8 bits becomes -128 * 256 = -32768 with gain 0.5 / 256, and
    // both pairs give -64. Narrowing keeps the upper bits and so rounds down: -65537 becomes -2,
    // not -1, and -1 stays -1. The extremes check that nothing overflows on the way.
    const IntegerCase cases[] = {
        {kSampleInt8, kSampleInt8, -5, -5, 1.0},
        {kSampleInt8, kSampleInt16, -128, -32768, 1.0 / 256},
        {kSampleInt8, kSampleInt32, 127, 127LL << 24, 1.0 / 16777216},
        {kSampleInt16, kSampleInt8, 0x1234, 0x12, 256.0},
        {kSampleInt16, kSampleInt8, -1, -1, 256.0},
        {kSampleInt16, kSampleInt16, -32768, -32768, 1.0},
        {kSampleInt16, kSampleInt32, -2, -131072, 1.0 / 65536},
        {kSampleInt32, kSampleInt8, 0x7F000000, 127, 16777216.0},
        {kSampleInt32, kSampleInt8, -0x7FFFFFFF - 1, -128, 16777216.0},
        {kSampleInt32, kSampleInt16, -65537, -2, 65536.0},
        {kSampleInt32, kSampleInt32, 123456789, 123456789, 1.0},
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.storedType << " -> " << c.requestedType << " " << c.sample);
        // A new cache for each case, because a cache holds only one sample category until it is
        // cleared.
        tCachedChannelData cache;
        cache.setEnabled(true);
        storeInteger(cache, c.storedType, c.sample, 0.5);
        WaveformInfoRecord out{};
        EXPECT_EQ(retrieveInteger(cache, c.requestedType, out), c.expected);
        EXPECT_DOUBLE_EQ(out.gain, 0.5 * c.gainFactor);
        EXPECT_EQ(out.offset, 0.25);
        EXPECT_EQ(out.sampleCount, 1);
    }
}

TEST(CachedChannelData, Int16AsInt8GivesTheUpperBytes) {
    tCachedChannelData cache;
    cache.setEnabled(true);
    std::vector<int16_t> stored(1000);
    // The last three values pass 32767 and wrap: i = 997 gives 32805, stored as -32731. The check
    // below compares with the stored value, so the wrap only adds more negative samples.
    for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<int16_t>(i * 65 - 32000);
    storeOne(cache, 1, kSampleInt16, stored, 0.002, 0.0);
    WaveformInfoRecord out{};
    const auto bytes = retrieveOne<int8_t>(cache, 1, kSampleInt8, 1000, out);
    // The shift keeps the sign: -32000 >> 8 is -125.
    for (size_t i = 0; i < stored.size(); ++i) ASSERT_EQ(bytes[i], stored[i] >> 8);
    EXPECT_DOUBLE_EQ(out.gain, 256 * 0.002);
}

TEST(CachedChannelData, VoltsAreQuantisedAroundTheRangeCentre) {
    tCachedChannelData cache;
    cache.setEnabled(true);
    storeOne<double>(cache, 0, kSampleReal64, {0.0, 1.0, -2.0});
    WaveformInfoRecord out{};
    // The volts span -2 to 1, so the centre -0.5 becomes the offset, and the span of 3 is divided
    // into 254 steps, from -127 to 127. 0.0 lies 0.5 above the centre: 0.5 * 254 / 3 = 42.3, which
    // gives 42. -128 is not used, which keeps the scale symmetric.
    EXPECT_EQ(retrieveOne<int8_t>(cache, 0, kSampleInt8, 3, out),
              (std::vector<int8_t>{42, 127, -127}));
    EXPECT_DOUBLE_EQ(out.gain, 3.0 / 254);
    EXPECT_DOUBLE_EQ(out.offset, -0.5);

    const auto words = retrieveOne<int16_t>(cache, 0, kSampleInt16, 3, out);
    EXPECT_EQ(words[1], 32767);
    EXPECT_EQ(words[2], -32767);
    // The same rule with wider limits: 65534 is 2 * 32767, and for 32 bits 4294967294 is 2 *
    // 2147483647.
    EXPECT_DOUBLE_EQ(out.gain, 3.0 / 65534);

    const auto longs = retrieveOne<int32_t>(cache, 0, kSampleInt32, 3, out);
    EXPECT_EQ(longs[1], 2147483647);
    EXPECT_EQ(longs[2], -2147483647);
    EXPECT_DOUBLE_EQ(out.gain, 3.0 / 4294967294.0);
}

TEST(CachedChannelData, AllZeroVoltsQuantiseToZeroWithUnitScale) {
    tCachedChannelData cache;
    cache.setEnabled(true);
    storeOne<double>(cache, 0, kSampleReal64, std::vector<double>(10, 0.0));
    WaveformInfoRecord out{};
    // The span is 0 here, and dividing by it would yield no usable scale, so the record gets gain
    // 1 and offset 0.
    EXPECT_EQ(retrieveOne<int16_t>(cache, 0, kSampleInt16, 10, out), std::vector<int16_t>(10, 0));
    EXPECT_EQ(out.gain, 1.0);
    EXPECT_EQ(out.offset, 0.0);
}

TEST(CachedChannelData, NonFiniteVoltsQuantiseToDefinedValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    tCachedChannelData cache;
    cache.setEnabled(true);
    storeOne<double>(cache, 0, kSampleReal64, {nan, 1.0, -2.0});
    WaveformInfoRecord out{};
    // The NaN becomes 0 and takes no part in finding the range: the gain is still 3 / 254, from
    // 1.0 and -2.0 alone.
    EXPECT_EQ(retrieveOne<int8_t>(cache, 0, kSampleInt8, 3, out),
              (std::vector<int8_t>{0, 127, -127}));
    EXPECT_DOUBLE_EQ(out.gain, 3.0 / 254);

    cache.clear();
    storeOne<double>(cache, 0, kSampleReal64, {inf, 1.0, -inf, nan});
    const auto longs = retrieveOne<int32_t>(cache, 0, kSampleInt32, 4, out);
    // An infinite range has no finite scale, so the samples are converted at gain 1 and offset 0.
    // The infinities are clamped to the limits of the type, 1.0 stays 1 and the NaN becomes 0.
    EXPECT_EQ(longs, (std::vector<int32_t>{INT32_MAX, 1, INT32_MIN, 0}));
    EXPECT_EQ(out.gain, 1.0);
    EXPECT_EQ(out.offset, 0.0);

    cache.clear();
    // Each value is finite, but the span of 2e308 exceeds the largest double, about 1.8e308. The
    // samples are clamped to the type's limits, including -128, which the scaled conversion does
    // not produce.
    storeOne<double>(cache, 0, kSampleReal64, {1e308, -1e308, 5e307});
    const auto bytes = retrieveOne<int8_t>(cache, 0, kSampleInt8, 3, out);
    EXPECT_EQ(bytes, (std::vector<int8_t>{127, -128, 127}));
}

TEST(CachedChannelData, ShortEntryFillsPartOfEachWaveformSlot) {
    tCachedChannelData cache;
    cache.setEnabled(true);
    std::vector<int16_t> a(1000, 5);
    std::vector<int16_t> b(1000, -7);
    const uint32_t channels[] = {0, 1};
    void* pointers[] = {a.data(), b.data()};
    const WaveformInfoRecord records[] = {record(1000, 1.0, 0.0), record(1000, 1.0, 0.0)};
    cache.store(channels, 1000, 2, kSampleInt16, pointers, records);

    std::vector<int16_t> buffer(4000, 99);
    WaveformInfoRecord out[2]{};
    // Asks for 2000 samples per channel while each entry holds 1000. The second channel starts at
    // index 2000, a full requested slot after the first, not right behind the first channel's
    // data. The rest of each slot stays at 99, and the sample count tells the caller how much is
    // valid.
    ASSERT_EQ(cache.retrieve(channels, 2000, kSampleInt16, buffer.data(), out), 0);
    EXPECT_EQ(out[0].sampleCount, 1000);
    EXPECT_EQ(out[1].sampleCount, 1000);
    EXPECT_EQ(buffer[999], 5);
    EXPECT_EQ(buffer[1000], 99);
    EXPECT_EQ(buffer[2000], -7);
    EXPECT_EQ(buffer[2999], -7);
    EXPECT_EQ(buffer[3000], 99);
}

TEST(CachedChannelData, StoredCountIsCappedByLimitAndByWhatWasFetched) {
    tCachedChannelData cache;
    cache.setEnabled(true);
    storeOne(cache, 0, kSampleInt8, std::vector<int8_t>(500000, 1));
    // An entry holds at most 300000 samples; the rest of the 500000 is dropped without an error.
    EXPECT_EQ(cache.storedSamples(0), 300000);

    // A record claiming more than the fetch delivered, or a negative count.
    std::vector<int8_t> samples(10, 3);
    const uint32_t channels[] = {1, 2};
    void* pointers[] = {samples.data(), samples.data()};
    const WaveformInfoRecord records[] = {record(5000, 1.0, 0.0), record(-4, 1.0, 0.0)};
    cache.store(channels, 10, 2, kSampleInt8, pointers, records);
    // The record claims 5000 samples but the fetch delivered 10, so only 10 may be read from the
    // source buffer. The negative count is treated as 0 and still creates an entry, hence 0 and
    // not -1 for channel 2.
    EXPECT_EQ(cache.storedSamples(1), 10);
    EXPECT_EQ(cache.storedSamples(2), 0);
}

TEST(CachedChannelData, OnlyTheFirstRecordOfAMultiRecordFetchAndLaterRepeatsWin) {
    tCachedChannelData cache;
    cache.setEnabled(true);
    std::vector<int8_t> w0(4, 1), w1(4, 2), w2(4, 3);
    // Channel 6 is listed twice and three waveforms come in. The first two belong to the first
    // record of the fetch, one per listed channel, and the third starts the next record and is
    // ignored.
    const uint32_t channels[] = {6, 6};
    void* pointers[] = {w0.data(), w1.data(), w2.data()};
    const WaveformInfoRecord records[] = {record(4, 1, 0), record(2, 1, 0), record(4, 1, 0)};
    cache.store(channels, 4, 3, kSampleInt8, pointers, records);
    WaveformInfoRecord out{};
    // The second waveform replaces the first as a whole: its two samples are served, and nothing
    // of the older four remains behind them.
    EXPECT_EQ(retrieveOne<int8_t>(cache, 6, kSampleInt8, 4, out), (std::vector<int8_t>{2, 2, 99, 99}));

    // Fewer waveforms than channels: only those fetched are kept.
    const uint32_t three[] = {7, 8, 9};
    cache.store(three, 4, 1, kSampleInt8, pointers, records);
    EXPECT_EQ(cache.storedSamples(7), 4);
    EXPECT_EQ(cache.storedSamples(8), -1);
}

TEST(CachedChannelData, OneSampleTypeUntilCleared) {
    tCachedChannelData cache;
    cache.setEnabled(true);
    storeOne<int8_t>(cache, 0, kSampleInt8, {1, 2});
    // The cache already holds 8-bit samples, so this store of another category is ignored, and the
    // first entry stays in place.
    storeOne<double>(cache, 1, kSampleReal64, {1.0, 2.0});
    EXPECT_EQ(cache.storedSamples(1), -1);
    EXPECT_EQ(cache.storedCategory(), 1);
    // Clearing drops the entries and the category with them, so the next store may set a new one.
    cache.clear();
    EXPECT_EQ(cache.storedSamples(0), -1);
    storeOne<double>(cache, 1, kSampleReal64, {1.0, 2.0});
    EXPECT_EQ(cache.storedSamples(1), 2);
    EXPECT_EQ(cache.storedCategory(), 4);
}

TEST(CachedChannelData, ComplexTypesAreNeitherStoredNorServed) {
    tCachedChannelData cache;
    cache.setEnabled(true);
    for (int32_t type : {kSampleComplexInt16, kSampleComplexReal64, kSample2ByteElement}) {
        storeOne<double>(cache, 0, type, {1.0, 2.0});
        EXPECT_EQ(cache.storedSamples(0), -1) << type;
    }
    // With real data in the cache, the refusal below is due to the requested type and not to an
    // empty cache. It leaves buffer and record untouched and returns 0.
    storeOne<int32_t>(cache, 0, kSampleInt32, {1, 2});
    WaveformInfoRecord out = record(9, 4.0, 4.0);
    const auto samples = retrieveOne<int32_t>(cache, 0, kSampleComplexInt16, 2, out);
    EXPECT_EQ(samples, (std::vector<int32_t>{99, 99}));
    EXPECT_EQ(out.sampleCount, 9);
}

TEST(CachedChannelData, MissingChannelGetsAnEmptyRecordAndOthersAreServed) {
    tCachedChannelData cache;
    cache.setEnabled(true);
    storeOne<int16_t>(cache, 2, kSampleInt16, {4, 5});
    const uint32_t channels[] = {0, 2};
    std::vector<int16_t> buffer(4, 99);
    // The first record starts with a count of 2. It must be reset to zeros, or the caller would
    // take the unwritten slot for two valid samples.
    WaveformInfoRecord out[2] = {record(2, 3.0, 3.0), record(0, 0, 0)};
    EXPECT_EQ(cache.retrieve(channels, 2, kSampleInt16, buffer.data(), out), 0);
    EXPECT_EQ(out[0].sampleCount, 0);
    EXPECT_EQ(out[0].gain, 0.0);
    EXPECT_EQ(out[0].absoluteStartTime, 0.0);
    // The missing channel keeps its slot, so channel 2 still lands at index 2.
    EXPECT_EQ(buffer, (std::vector<int16_t>{99, 99, 4, 5}));
    EXPECT_EQ(out[1].sampleCount, 2);
}

TEST(CachedChannelData, CallerErrorIsReportedButDoesNotBlockLaterCalls) {
    tCachedChannelData cache;
    cache.setEnabled(true);
    storeOne<int16_t>(cache, 0, kSampleInt16, {4, 5});
    storeOne<int16_t>(cache, 1, kSampleInt16, {6, 7});
    const uint32_t channels[] = {0, 1};
    WaveformInfoRecord out[2]{};
    // A missing buffer is the caller's mistake and is only returned. It does not become the
    // cache's lasting status, so the last retrieval here succeeds.
    EXPECT_EQ(cache.retrieve(channels, 2, kSampleInt16, nullptr, out), kNullPointer);
    EXPECT_EQ(cache.retrieve(channels, 2, kSampleInt16, nullptr, nullptr), kNullPointer);
    // No samples asked: nothing to write, so no buffer needed.
    EXPECT_EQ(cache.retrieve(channels, 0, kSampleInt16, nullptr, out), 0);
    EXPECT_EQ(out[1].sampleCount, 0);
    std::vector<int16_t> buffer(4);
    EXPECT_EQ(cache.retrieve(channels, 2, kSampleInt16, buffer.data(), out), 0);
    EXPECT_EQ(buffer, (std::vector<int16_t>{4, 5, 6, 7}));
}

// Stands in for exhausted memory, so that each allocation the cache makes through it fails.
void* failingAllocate(size_t) noexcept { return nullptr; }

TEST(CachedChannelData, FailedStoreBlocksRetrieveUntilClear) {
    tCachedChannelData cache(&failingAllocate);
    cache.setEnabled(true);
    storeOne<int16_t>(cache, 0, kSampleInt16, {1, 2});
    // The failure is kept as the cache's status, since store itself does not hand it to the caller
    // here.
    EXPECT_EQ(cache.status(), kOutOfMemory);
    WaveformInfoRecord out = record(9, 4.0, 4.0);
    // The kept error comes before the other checks: it is returned for the stored channel, for an
    // absent channel with an uncacheable type and, further down, for a disabled cache. The record
    // is not touched.
    retrieveOne<int16_t>(cache, 0, kSampleInt16, 2, out, kOutOfMemory);
    retrieveOne<int16_t>(cache, 5, kSampleComplexInt16, 2, out, kOutOfMemory);
    EXPECT_EQ(out.sampleCount, 9);
    cache.setEnabled(false);
    retrieveOne<int16_t>(cache, 0, kSampleInt16, 2, out, kOutOfMemory);
    cache.clear();
    EXPECT_EQ(cache.status(), 0);
    // After clear() the cache is merely empty, and that is no error.
    retrieveOne<int16_t>(cache, 0, kSampleInt16, 2, out, 0);
}

}  // namespace
}  // namespace vuscopecommon
