// The fetch destinations over the graphical environment's array handles, on
// the runtime stand-in (whose blocks move on every resize).
#include <cmath>
#include <limits>

#include "entrypoints/ClusterArrayBuffer.h"
#include "entrypoints/WS1DBuffer.h"
#include "entrypoints/WSMultiBuffer.h"
#include "vuscope3710/DriverSessionTesting.h"
#include "vuscope3710/entrypoints/HostRuntimeTesting.h"

namespace vutest {
namespace host_array_buffers_test {
namespace {

using namespace vuscopecommon;

// Exercises the destinations that place fetched waveforms into host array handles. Each
// destination is driven in the same order: prepare makes room and hands out sample pointers and a
// record buffer, the test fills them as the driver would, and finish cuts the arrays to what
// arrived or empties them on failure. The fixture's fetch helper covers the first two steps. Since
// a resize moves the block, the tests dereference a handle again after prepare or finish instead
// of keeping an old address. The cluster array tests also count live handles, because there each
// element owns a sample handle of its own.
constexpr ViStatus kTooMany = static_cast<ViStatus>(0xBFFA402B);
constexpr ViStatus kNoMemory = static_cast<ViStatus>(0xBFFF003C);
constexpr ViAttr kComponents = 1100122;

int32_t dim(WsHandle handle, int i) {
    return dimensionsOf(handle)[i];
}
// The result points into the current block, so take it anew after anything that may resize the
// handle.
HostWaveformInfo* infoClusters(WsHandle handle) {
    return reinterpret_cast<HostWaveformInfo*>(*handle + kHostArrayHeader);
}
HostWaveformCluster* waveformClusters(WsHandle handle) {
    return reinterpret_cast<HostWaveformCluster*>(*handle + kHostArrayHeader);
}
// The fields get distinct values so that a swapped copy shows up: the absolute start lies 10 above
// the relative one, and the two reserved fields hold 7 and 8.
WaveformInfoRecord record(int32_t samples, double xIncrement = 1e-9, double relativeX = 0.0) {
    WaveformInfoRecord r{};
    r.sampleCount = samples;
    r.sampleInterval = xIncrement;
    r.relativeStartTime = relativeX;
    r.absoluteStartTime = relativeX + 10.0;
    r.gain = 2.0;
    r.offset = 0.5;
    r.reserved0 = 7.0;
    r.reserved1 = 8.0;
    return r;
}

class HostArrayBuffersTest : public DriverSessionTest {
  protected:
    // Prepares destination for records.size() waveforms of numSamples and
    // fetches the records (and, for doubles, sample values row * 10000 + index).
    template <typename D>
    ViStatus fetch(D& destination, uint64_t numSamples,
                   const std::vector<WaveformInfoRecord>& records, int32_t numChannels = 1) {
        WaveformInfoRecord* info = nullptr;
        const ViStatus status = destination.prepare(
            numChannels, numSamples, static_cast<int32_t>(records.size()), 1, pointers_, &info);
        // After a failed prepare the pointers and the record buffer must not be used. The caller
        // passes the status on to finish itself.
        if (status < 0) return status;
        for (size_t i = 0; i < records.size(); ++i) {
            info[i] = records[i];
            auto* samples = static_cast<double*>(pointers_[i]);
            // Both limits are needed: a record may claim more samples than were requested, and a
            // row has room for numSamples only. With numSamples 0 nothing is written.
            for (int32_t s = 0; s < records[i].sampleCount && static_cast<uint64_t>(s) < numSamples;
                 ++s) {
                // The value names its origin, so a moved row can be recognised: sample 5 of row 2
                // is 20005.
                samples[s] = static_cast<double>(i * 10000 + static_cast<size_t>(s));
            }
        }
        return status;
    }
    StandInRuntime host_;
    // Filled by prepare with one start address per waveform. The addresses lead into the host's
    // blocks and go stale when a block is resized.
    SamplePointers pointers_;
};

// A one-dimensional array has room for one waveform only, so asking for two must fail before any
// change. The unchanged block address, dimension 5 and size of 48 bytes (8 header + 40 data) prove
// it.
TEST_F(HostArrayBuffersTest, OneDimensionalRefusesTwoWaveformsBeforeTouchingTheHandle) {
    WsHandle data = host_.array({5}, 8, 40);
    uint8_t* block = *data;
    HostWaveformInfo info{};
    tWS1DBuffer<double> destination(host_.runtime(), vi_, kSampleReal64, data, &info);
    WaveformInfoRecord* records = nullptr;
    EXPECT_EQ(destination.prepare(1, 100, 2, 1, pointers_, &records), kTooMany);
    EXPECT_EQ(takeError(vi_).primary, kTooMany);
    EXPECT_EQ(*data, block);
    EXPECT_EQ(dim(data, 0), 5);
    EXPECT_EQ(host_.runtime().getHandleSize(data), 48u);
}

// Two rows of 1000 doubles would need 16000 bytes, while this block has 16 bytes of data. The test
// therefore calls prepare directly: the fetch helper could write samples past the end of the
// block.
TEST_F(HostArrayBuffersTest, ArrayWhoseDimensionsCoverTheRequestKeepsItsBlock) {
    // The dimension sizes claim room that the block size would deny: only the
    // sizes are looked at.
    WsHandle data = host_.array({2, 1000}, 8, 16);
    uint8_t* block = *data;
    WsHandle infos = host_.array({0}, 8, 0);
    tWSMultiBuffer<2, double> destination(host_.runtime(), vi_, kSampleReal64, data, infos);
    WaveformInfoRecord* records = nullptr;
    ASSERT_EQ(destination.prepare(1, 1000, 2, 1, pointers_, &records), VI_SUCCESS);
    EXPECT_EQ(*data, block);
    EXPECT_EQ(host_.runtime().getHandleSize(data), 24u);
    // Prepare leaves the dimensions at zero even when it keeps the block, so the array counts as
    // empty until finish sets the real sizes.
    EXPECT_EQ(dim(data, 0), 0);
    EXPECT_EQ(dim(data, 1), 0);
}

// The sample type given to the constructor sets the element width, not the template argument:
// 16-bit samples take 2 bytes although the variant is signed char. Three rows of 1000 thus need
// 6000 bytes after the 8-byte header.
TEST_F(HostArrayBuffersTest, ShortArrayGrowsAndHandsOutOneRowPerWaveform) {
    WsHandle data = host_.array({0, 0}, 8, 0);
    WsHandle infos = host_.array({0}, 8, 0);
    tWSMultiBuffer<2, signed char> destination(host_.runtime(), vi_, kSampleInt16, data, infos);
    WaveformInfoRecord* records = nullptr;
    ASSERT_EQ(destination.prepare(2, 1000, 3, 1, pointers_, &records), VI_SUCCESS);
    EXPECT_GE(host_.runtime().getHandleSize(data), 8u + 3 * 1000 * 2);
    ASSERT_EQ(pointers_.size(), 3u);
    // Rows lie one after the other at the requested length, 2000 bytes apart, so row 2 starts at 8
    // + 4000. The handle is dereferenced after prepare because growing moved the block.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(pointers_[i], *data + 8 + i * 2000) << i;
    // The driver writes its records into storage of the destination. They reach the host's
    // information array only in finish.
    EXPECT_EQ(records, destination.records().data());
}

// Data starts after one 4-byte size per dimension, rounded up to 8 for the double variant. Three
// dimensions take 12 bytes, which stays 12 for signed char and becomes 16 for double; two
// dimensions take 8 in either case.
TEST_F(HostArrayBuffersTest, ElementOffsetsFollowDimensionsAndVariant) {
    const auto offsetOf = [&](iFetchDestination& destination, WsHandle data) {
        WaveformInfoRecord* records = nullptr;
        EXPECT_EQ(destination.prepare(1, 4, 1, 1, pointers_, &records), VI_SUCCESS);
        // The subtraction must follow prepare, since both addresses have to belong to the block as
        // it is after growing.
        return static_cast<uint8_t*>(pointers_[0]) - *data;
    };
    HostWaveformInfo info{};
    WsHandle infos1 = host_.array({0}, 8, 0);
    WsHandle infos2 = host_.array({0, 0}, 8, 0);
    WsHandle d[6];
    // Each block gets the largest header of the cases, 16 bytes with three zero sizes, so it can
    // serve a destination of one, two or three dimensions.
    for (WsHandle& h : d) h = host_.array({0, 0, 0}, 16, 0);
    tWS1DBuffer<signed char> a(host_.runtime(), vi_, kSampleInt8, d[0], &info);
    tWS1DBuffer<double> b(host_.runtime(), vi_, kSampleReal64, d[1], &info);
    tWSMultiBuffer<2, signed char> c(host_.runtime(), vi_, kSampleInt8, d[2], infos1);
    tWSMultiBuffer<2, double> e(host_.runtime(), vi_, kSampleReal64, d[3], infos1);
    tWSMultiBuffer<3, signed char> f(host_.runtime(), vi_, kSampleInt8, d[4], infos2);
    tWSMultiBuffer<3, double> g(host_.runtime(), vi_, kSampleReal64, d[5], infos2);
    EXPECT_EQ(offsetOf(a, d[0]), 4);
    EXPECT_EQ(offsetOf(b, d[1]), 8);
    EXPECT_EQ(offsetOf(c, d[2]), 8);
    EXPECT_EQ(offsetOf(e, d[3]), 8);
    EXPECT_EQ(offsetOf(f, d[4]), 12);
    EXPECT_EQ(offsetOf(g, d[5]), 16);
}

// A failed resize comes back as the status of prepare, but the session's error stays 0. Finish
// must still be called with that status, as it is the step that clears the old 4 by 4 sizes and
// the information count.
TEST_F(HostArrayBuffersTest, FailedGrowthIsReportedUnrecordedAndFinishEmptiesBothArrays) {
    WsHandle data = host_.array({4, 4}, 8, 0);
    WsHandle infos = host_.array({4}, 8, 0);
    tWSMultiBuffer<2, double> destination(host_.runtime(), vi_, kSampleReal64, data, infos);
    host_.failNthSetHandleSize(1);
    WaveformInfoRecord* records = nullptr;
    EXPECT_EQ(destination.prepare(1, 1000, 3, 1, pointers_, &records), kNoMemory);
    EXPECT_EQ(takeError(vi_).primary, 0);
    destination.finish(kNoMemory);
    EXPECT_EQ(dim(data, 0), 0);
    EXPECT_EQ(dim(data, 1), 0);
    EXPECT_EQ(dim(infos, 0), 0);
}

// Rows are fetched 1000 elements apart and then packed to the longest waveform, 600. Row 1 moves
// from element 1000 to 600 and row 2 from 2000 to 1200, so the last valid element is 1200 + 599 =
// 1799.
TEST_F(HostArrayBuffersTest, TwoDimensionalFinishCutsRowsToTheLongestWaveform) {
    WsHandle data = host_.array({0, 0}, 8, 0);
    WsHandle infos = host_.array({0}, 8, 0);
    tWSMultiBuffer<2, double> destination(host_.runtime(), vi_, kSampleReal64, data, infos);
    ASSERT_EQ(fetch(destination, 1000, {record(600), record(500), record(600)}), VI_SUCCESS);
    destination.finish(VI_SUCCESS);
    EXPECT_EQ(dim(data, 0), 3);
    EXPECT_EQ(dim(data, 1), 600);
    const auto* samples = reinterpret_cast<const double*>(*data + 8);
    EXPECT_EQ(samples[599], 599.0);
    EXPECT_EQ(samples[600], 10000.0);  // row 1 moved from element 1000
    // Row 1 has only 500 samples, so its last one is at 600 + 499. The remaining 100 elements of
    // the row hold no fetched sample and are not checked.
    EXPECT_EQ(samples[1099], 10499.0);
    EXPECT_EQ(samples[1200], 20000.0);  // row 2 moved from element 2000
    EXPECT_EQ(samples[1799], 20599.0);
    ASSERT_EQ(dim(infos, 0), 3);
    // The second record is examined because its count differs from the longest: the information
    // keeps each waveform's own 500 samples although the row is 600 wide.
    const HostWaveformInfo& second = infoClusters(infos)[1];
    EXPECT_EQ(second.actualSamples, 500);
    EXPECT_EQ(second.gain, 2.0);
    EXPECT_EQ(second.offset, 0.5);
    EXPECT_EQ(second.absoluteInitialX, 10.0);
    EXPECT_EQ(second.reserved1, 7.0);
    EXPECT_EQ(second.reserved2, 8.0);
}

// The waveform count runs up to the last record with samples. With counts 0, 0, 0, 40, 0 that is
// index 3, so four rows stay and only the trailing empty one is dropped; removing the leading ones
// would shift waveform 3 to another index.
TEST_F(HostArrayBuffersTest, InvalidRecordsBeforeTheLastValidOneStay) {
    WsHandle data = host_.array({0, 0}, 8, 0);
    WsHandle infos = host_.array({0}, 8, 0);
    tWSMultiBuffer<2, double> destination(host_.runtime(), vi_, kSampleReal64, data, infos);
    ASSERT_EQ(fetch(destination, 100, {record(0), record(0), record(0), record(40), record(0)}),
              VI_SUCCESS);
    destination.finish(VI_SUCCESS);
    EXPECT_EQ(dim(data, 0), 4);
    EXPECT_EQ(dim(data, 1), 40);
    ASSERT_EQ(dim(infos, 0), 4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(infoClusters(infos)[i].actualSamples, 0) << i;
    EXPECT_EQ(infoClusters(infos)[3].actualSamples, 40);
}

// With no samples requested, a record counts as valid when its interval differs from zero. NaN
// differs from zero and so counts, while -0.0 compares equal to 0.0 and does not.
TEST_F(HostArrayBuffersTest, InformationOnlyFetchCountsRecordsWithAnInterval) {
    const struct {
        double xIncrement;
        int32_t expectedCount;
    } cases[] = {{1e-9, 2}, {0.0, 0}, {std::numeric_limits<double>::quiet_NaN(), 2}, {-0.0, 0}};
    for (const auto& c : cases) {
        WsHandle data = host_.array({0, 0}, 8, 0);
        WsHandle infos = host_.array({0}, 8, 0);
        tWSMultiBuffer<2, double> destination(host_.runtime(), vi_, kSampleReal64, data, infos);
        // The first record has a zero interval on purpose. It still counts when the second is
        // valid, which makes the expected count 2 and not 1.
        ASSERT_EQ(fetch(destination, 0, {record(0, 0.0), record(0, c.xIncrement)}), VI_SUCCESS);
        destination.finish(VI_SUCCESS);
        EXPECT_EQ(dim(data, 0), c.expectedCount) << c.xIncrement;
        EXPECT_EQ(dim(infos, 0), c.expectedCount) << c.xIncrement;
    }
}

// The first dimension is the waveform count divided by channels times components. Four waveforms
// on 2 channels with 1 component give 2 records of 2 waveforms; three give only 1 complete record
// of 2.
TEST_F(HostArrayBuffersTest, ThreeDimensionalFinishGroupsWaveformsByRecord) {
    const struct {
        int32_t components;
        int32_t waveforms;
        int32_t expected[3];
    } cases[] = {
        {1, 4, {2, 2, 30}},
        {0, 4, {0, 0, 0}},   // no component: nothing to group by
        {1, 3, {1, 2, 30}},  // 1.5 records round up to 2, which the block cannot hold
    };
    for (const auto& c : cases) {
        IviStandIn_SetAttributeViInt32(vi_, kComponents, c.components);
        WsHandle data = host_.array({0, 0, 0}, 16, 0);
        WsHandle infos = host_.array({0, 0}, 8, 0);
        tWSMultiBuffer<3, double> destination(host_.runtime(), vi_, kSampleReal64, data, infos);
        std::vector<WaveformInfoRecord> records(static_cast<size_t>(c.waveforms), record(20));
        // The longest waveform is not the first, so the third dimension of 30 has to come from the
        // maximum over the records.
        records[1].sampleCount = 30;
        ASSERT_EQ(fetch(destination, 50, records, 2), VI_SUCCESS);
        destination.finish(VI_SUCCESS);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dim(data, i), c.expected[i]) << c.waveforms << " " << i;
        EXPECT_EQ(dim(infos, 0), c.expected[0]);
        EXPECT_EQ(dim(infos, 1), c.expected[1]);
        // Three sizes of 4 bytes are padded to 16 for doubles, hence the different data offset
        // from the two-dimensional tests.
        const auto* samples = reinterpret_cast<const double*>(*data + 16);
        if (c.expected[0] > 0) {
            EXPECT_EQ(samples[30], 10000.0);  // row 1 moved from 50 to 30
        }
    }
}

TEST_F(HostArrayBuffersTest, InformationArrayThatCannotGrowEmptiesBothArrays) {
    WsHandle data = host_.array({0, 0}, 8, 0);
    WsHandle infos = host_.array({0}, 8, 0);
    tWSMultiBuffer<2, double> destination(host_.runtime(), vi_, kSampleReal64, data, infos);
    ASSERT_EQ(fetch(destination, 10, {record(10), record(10)}), VI_SUCCESS);
    // Armed after the fetch, so growing the sample array in prepare succeeds and the first resize
    // inside finish fails.
    host_.failNthSetHandleSize(1);
    destination.finish(VI_SUCCESS);
    // The information block keeps its bare 8-byte header. The sample array is emptied too, as
    // samples without matching information would leave the two arrays with different counts.
    EXPECT_EQ(host_.runtime().getHandleSize(infos), 8u);
    EXPECT_EQ(dim(infos, 0), 0);
    EXPECT_EQ(dim(data, 0), 0);
    EXPECT_EQ(dim(data, 1), 0);
}

// A record may report more samples than were asked for. The row length is capped at the request,
// min(1000000, 10) = 10, while the information still carries the reported count.
TEST_F(HostArrayBuffersTest, SamplesBeyondTheRequestAreNotCounted) {
    WsHandle data = host_.array({0, 0}, 8, 0);
    WsHandle infos = host_.array({0}, 8, 0);
    tWSMultiBuffer<2, double> destination(host_.runtime(), vi_, kSampleReal64, data, infos);
    WaveformInfoRecord* info = nullptr;
    ASSERT_EQ(destination.prepare(1, 10, 2, 1, pointers_, &info), VI_SUCCESS);
    info[0] = record(1000000);
    info[1] = record(5);
    destination.finish(VI_SUCCESS);
    EXPECT_EQ(dim(data, 1), 10);
    EXPECT_EQ(infoClusters(infos)[0].actualSamples, 1000000);
}

// Finish copies the record for success and for warnings, which are positive, and clears the
// information for negative statuses or when no waveform came. The gain of 42 makes a missed write
// visible, since neither outcome expects it.
TEST_F(HostArrayBuffersTest, OneWaveformFinishCopiesRecordZeroOrClears) {
    const struct {
        ViStatus status;
        bool fetchOne;
        int32_t expectedCount;
        double expectedGain;
    } cases[] = {{VI_SUCCESS, true, 30, 2.0},
                 {0x3FFA0101, true, 30, 2.0},
                 {static_cast<ViStatus>(0xBFFA7001), true, 0, 0.0},
                 {VI_SUCCESS, false, 0, 0.0}};  // a fetch that returned no waveform
    for (const auto& c : cases) {
        WsHandle data = host_.array({0}, 8, 0);
        HostWaveformInfo info{};
        info.alignment = 0xA5A5A5A5;
        info.gain = 42.0;
        tWS1DBuffer<double> destination(host_.runtime(), vi_, kSampleReal64, data, &info);
        ASSERT_EQ(fetch(destination, 40,
                        c.fetchOne ? std::vector{record(30)} : std::vector<WaveformInfoRecord>{}),
                  VI_SUCCESS);
        destination.finish(c.status);
        EXPECT_EQ(dim(data, 0), c.expectedCount) << c.status;
        EXPECT_EQ(info.actualSamples, c.expectedCount);
        EXPECT_EQ(info.gain, c.expectedGain);
        // The padding member keeps its pattern in every case, so finish must write the fields one
        // by one and not overwrite the whole cluster.
        EXPECT_EQ(info.alignment, 0xA5A5A5A5u);
    }
}

TEST_F(HostArrayBuffersTest, WaveformClusterTakesItsTimingFromTheRecord) {
    WsHandle samples = host_.array({0}, 8, 0);
    HostWaveformCluster waveform{9.0, 9.0, samples};
    HostWaveformInfo info{};
    {
        tClusterBuffer destination(host_.runtime(), vi_, kSampleReal64, &info, &waveform);
        ASSERT_EQ(fetch(destination, 16, {record(12, 2e-9, 0.25)}), VI_SUCCESS);
        destination.finish(VI_SUCCESS);
    }
    EXPECT_EQ(waveform.t0, 0.25);
    EXPECT_EQ(waveform.dt, 2e-9);
    EXPECT_EQ(dim(waveform.samples, 0), 12);
    EXPECT_EQ(reinterpret_cast<double*>(*waveform.samples + 8)[11], 11.0);
    // This destination is finished without a prepare. A negative status must then still wipe the
    // timing, sample count and information left by the earlier fetch.
    tClusterBuffer failed(host_.runtime(), vi_, kSampleReal64, &info, &waveform);
    failed.finish(-1);
    EXPECT_EQ(waveform.t0, 0.0);
    EXPECT_EQ(waveform.dt, 0.0);
    EXPECT_EQ(dim(waveform.samples, 0), 0);
    EXPECT_EQ(info.xIncrement, 0.0);
}

// Adds handle accounting for arrays whose elements own sample handles. Tests build an array with
// clusters and register it with track; TearDown then releases the sample handles still reachable
// and compares the live count with the one taken in SetUp.
class ClusterArrayTest : public HostArrayBuffersTest {
  protected:
    // An array of count waveform clusters, each with a sample array of 4 doubles.
    WsHandle clusters(int32_t count) {
        WsHandle array =
            host_.array({count}, 8, sizeof(HostWaveformCluster) * static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            // A loose handle is used because the destination may dispose of it; one owned by the
            // fixture would then be disposed of twice. Its size is the 8-byte header plus 4
            // doubles.
            waveformClusters(array)[i].samples = host_.loose(8 + 32);
            dimensionsOf(waveformClusters(array)[i].samples)[0] = 4;
        }
        return array;
    }
    void TearDown() override {
        for (WsHandle array : arrays_) {
            // Only clusters inside the current dimension are released here. A sample handle that
            // the destination cut off without disposing of it stays alive and fails the count
            // below.
            for (int32_t i = 0; i < dim(array, 0); ++i) {
                if (waveformClusters(array)[i].samples != nullptr)
                    host_.runtime().disposeHandle(waveformClusters(array)[i].samples);
            }
        }
        // What may remain are the tracked arrays and one information array, which host_ releases
        // later. The 1 relies on each test creating exactly one array besides the tracked ones.
        EXPECT_EQ(host_.liveHandles(), liveAtStart_ + static_cast<int>(arrays_.size()) + 1);
        HostArrayBuffersTest::TearDown();
    }
    // Only the sample handles inside the array become TearDown's task; the array handle itself
    // stays with host_.
    WsHandle track(WsHandle array) {
        arrays_.push_back(array);
        return array;
    }
    void SetUp() override {
        HostArrayBuffersTest::SetUp();
        liveAtStart_ = host_.liveHandles();
    }
    std::vector<WsHandle> arrays_;
    int liveAtStart_ = 0;
};

// Three waveforms into five clusters must dispose of two sample handles, hence before - 2. The
// first cluster keeps its handle even though its array grows from 4 to 6 samples, as growing moves
// the block and not the handle.
TEST_F(ClusterArrayTest, SurplusClustersLoseTheirSampleHandles) {
    WsHandle array = track(clusters(5));
    WsHandle infos = host_.array({0}, 8, 0);
    WsHandle kept = waveformClusters(array)[0].samples;
    const int before = host_.liveHandles();
    tClusterArrayBuffer destination(host_.runtime(), vi_, kSampleReal64, array, infos);
    ASSERT_EQ(fetch(destination, 6, {record(6, 1e-3, 0.5), record(5), record(6)}), VI_SUCCESS);
    destination.finish(VI_SUCCESS);
    EXPECT_EQ(dim(array, 0), 3);
    EXPECT_EQ(dim(infos, 0), 3);
    EXPECT_EQ(host_.liveHandles(), before - 2);
    EXPECT_EQ(waveformClusters(array)[0].samples, kept);
    EXPECT_EQ(waveformClusters(array)[0].t0, 0.5);
    EXPECT_EQ(waveformClusters(array)[0].dt, 1e-3);
    EXPECT_EQ(dim(waveformClusters(array)[1].samples, 0), 5);
    EXPECT_EQ(reinterpret_cast<double*>(*waveformClusters(array)[2].samples + 8)[5], 20005.0);
}

TEST_F(ClusterArrayTest, TooFewClustersAreRebuiltWithNewSampleHandles) {
    WsHandle array = track(clusters(2));
    WsHandle infos = host_.array({0}, 8, 0);
    const int before = host_.liveHandles();
    tClusterArrayBuffer destination(host_.runtime(), vi_, kSampleReal64, array, infos);
    ASSERT_EQ(fetch(destination, 6, {record(6), record(6), record(6)}), VI_SUCCESS);
    EXPECT_EQ(destination.heldClusters(), 3);
    destination.finish(VI_SUCCESS);
    EXPECT_EQ(dim(array, 0), 3);
    // Three sample handles stand where two stood, a net gain of one. A larger count would mean
    // that old handles were left behind.
    EXPECT_EQ(host_.liveHandles(), before + 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dim(waveformClusters(array)[i].samples, 0), 6) << i;
}

// The first new sample handle succeeds and the second fails, so one cluster is held when prepare
// gives up. Unlike a failed resize of a sample array, this error is also recorded in the session.
TEST_F(ClusterArrayTest, HandleTheRuntimeCannotMakeIsRecordedAndNothingLeaks) {
    WsHandle array = track(clusters(1));
    WsHandle infos = host_.array({0}, 8, 0);
    tClusterArrayBuffer destination(host_.runtime(), vi_, kSampleReal64, array, infos);
    host_.failNthNewHandle(2);
    EXPECT_EQ(fetch(destination, 6, {record(6), record(6), record(6)}), kNoMemory);
    EXPECT_EQ(takeError(vi_).primary, kNoMemory);
    EXPECT_EQ(destination.heldClusters(), 1);
    destination.finish(kNoMemory);
    // With the dimension at 0, TearDown releases no sample handle itself. Its count therefore
    // matches only if the destination disposed of both the original handle and the one it had
    // made.
    EXPECT_EQ(dim(array, 0), 0);
    EXPECT_EQ(dim(infos, 0), 0);
}

TEST_F(ClusterArrayTest, ClusterWithoutSampleHandleGetsOne) {
    WsHandle array = track(clusters(2));
    host_.runtime().disposeHandle(waveformClusters(array)[1].samples);
    // The pointer must be nulled along with the disposal, otherwise the destination would take the
    // dead handle for a usable one.
    waveformClusters(array)[1].samples = nullptr;
    WsHandle infos = host_.array({0}, 8, 0);
    tClusterArrayBuffer destination(host_.runtime(), vi_, kSampleReal64, array, infos);
    ASSERT_EQ(fetch(destination, 6, {record(6), record(3)}), VI_SUCCESS);
    destination.finish(VI_SUCCESS);
    ASSERT_NE(waveformClusters(array)[1].samples, nullptr);
    EXPECT_EQ(dim(waveformClusters(array)[1].samples, 0), 3);
}

TEST_F(ClusterArrayTest, InformationArrayThatCannotGrowLeavesBothArraysEmpty) {
    WsHandle array = track(clusters(2));
    WsHandle infos = host_.array({0}, 8, 0);
    tClusterArrayBuffer destination(host_.runtime(), vi_, kSampleReal64, array, infos);
    ASSERT_EQ(fetch(destination, 4, {record(4), record(4)}), VI_SUCCESS);
    // Armed once prepare is done, so the failure hits finish. The array ends with dimension 0, so
    // the count in TearDown also checks that its sample handles were released.
    host_.failNthSetHandleSize(1);
    destination.finish(VI_SUCCESS);
    EXPECT_EQ(host_.runtime().getHandleSize(infos), 8u);
    EXPECT_EQ(dim(infos, 0), 0);
    EXPECT_EQ(dim(array, 0), 0);
}

}  // namespace
}  // namespace host_array_buffers_test
}  // namespace vutest
