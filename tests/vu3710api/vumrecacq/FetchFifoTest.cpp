/*
 * Runs FetchFifo against a FakeFifo and checks both what it returns and which acquire, release,
 * stop and start calls it makes. A test queues bytes, describes a request with request(), reads it
 * chunk by chunk and gives the bytes back with release. The recurring theme is the padding behind
 * a request's data: it is either pending, acquired together with the data, or owed, still to be
 * taken from the FIFO before the next request's data. SetUp passes the traits in and configures
 * once, so the counters of the fake do not start at zero.
 */
#include "vumrecacq/FetchFifo.h"

#include <gtest/gtest.h>

#include "FakeFifo.h"
#include "RaisedEngineError.h"

namespace {

using namespace vumrecacq;
using vumrecacq_test::raisedBy;

class FetchFifoTest : public ::testing::Test {
  protected:
    vumrecacq_test::FakeFifo<unsigned char> fifo;
    // Declared after fifo because it is built on it; members are constructed in this order and
    // destroyed in reverse.
    FetchFifo fetch{fifo};

    void SetUp() override {
        HWTraits traits;
        traits.traitWord33 = 2;
        traits.bytesPerSample = 2;
        fetch.receiveHardwareTraits(traits);
        fetch.configure();
    }
    // Builds a request whose only chunk covers all of its data, so reading the chunk to its end
    // also ends the request. At 4 bytes per sample, 100 bytes make 25 samples.
    ActiveRecordRequest request(uint64_t bytes, uint64_t padding) {
        ActiveRecordRequest r;
        r.isActive = true;
        r.chunkBytesLeft = bytes;
        r.chunkSamples = bytes / 4;
        r.request.byteCount = bytes;
        r.request.paddingBytes = padding;
        r.request.firstSample = 100;
        return r;
    }
    void fill(size_t n) {
        for (size_t i = 0; i < n; ++i) fifo.elements.push_back(static_cast<unsigned char>(i));
    }
    // Drops the data pointer and returns the byte count. The word size is checked on each call,
    // even when a read delivers nothing.
    uint64_t read(ActiveRecordRequest& r, RecordDataInfo& info) {
        const uint8_t* data = nullptr;
        uint64_t bytes = 0;
        uint32_t perWord = 0;
        fetch.readChunk(r, 0, data, bytes, info, perWord);
        EXPECT_EQ(perWord, 2u);
        return bytes;
    }
};

TEST_F(FetchFifoTest, ConfigureReachesTheFpgaOnlyForANewConfiguration) {
    // These first counts come from the configure call in SetUp.
    EXPECT_EQ(fifo.stops, 1);
    EXPECT_EQ(fifo.configuredDepths, (std::vector<size_t>{262144}));
    EXPECT_EQ(fifo.starts, 1);
    EXPECT_TRUE(fifo.properties.empty());
    EXPECT_EQ(fetch.acquireLimit(), 262144u);
    // Nothing has changed since SetUp, so this second call must not stop or restart the FIFO.
    fetch.configure();
    EXPECT_EQ(fifo.starts, 1);
    fetch.setConfiguration({4096, 0});
    fetch.configure();
    EXPECT_EQ(fifo.configuredDepths.back(), 4096u);
    EXPECT_EQ(fifo.starts, 2);
    // Only the second value differs, so the depth is not configured again and its list stays at
    // two entries, but setting the property still needs a stop and a start.
    fetch.setConfiguration({4096, 9});
    fetch.configure();
    EXPECT_EQ(fifo.configuredDepths.size(), 2u);
    ASSERT_EQ(fifo.properties.size(), 1u);
    EXPECT_EQ(fifo.properties[0], (std::pair<uint32_t, uint64_t>{4, 9}));
    EXPECT_EQ(fifo.stops, 3);
    EXPECT_EQ(fifo.starts, 3);
}

TEST_F(FetchFifoTest, AChunkThatEndsTheRequestTakesThePaddingAlong) {
    fill(112);
    ActiveRecordRequest r = request(100, 12);
    RecordDataInfo info;
    // Starts at 99 so that the expected 0 proves it was written: the request carries no timestamp
    // words.
    uint64_t wordsOut = 99;
    info.timestampWordsOut = &wordsOut;
    EXPECT_EQ(read(r, info), 100u);
    EXPECT_EQ(fifo.acquireRequests, (std::vector<size_t>{112}));
    EXPECT_EQ(fetch.acquiredBytes(), 112u);
    EXPECT_EQ(fetch.paddingPending(), 12u);
    EXPECT_EQ(r.chunkBytesLeft, 0u);
    EXPECT_EQ(r.bytesRead, 100u);
    EXPECT_EQ(info.chunkFirstSample, 100u);
    EXPECT_EQ(info.fetchWordsPerSample, 2u);
    EXPECT_EQ(wordsOut, 0u);
    // The caller names only the 100 data bytes; passing true adds the 12 pending padding bytes,
    // which makes 112.
    fetch.release(100, true);
    EXPECT_EQ(fifo.releases, (std::vector<size_t>{112}));
    EXPECT_EQ(fetch.acquiredBytes(), 0u);
}

TEST_F(FetchFifoTest, PartialPaddingIsCompletedAndShortDataStaysOpen) {
    fill(104);
    fifo.acquireCap = 104;
    ActiveRecordRequest r = request(100, 12);
    RecordDataInfo info;
    // Brings the queue to the full 112 bytes while the cap still limits one acquire to 104. The
    // first acquire thus returns 100 data and 4 padding bytes, and a second one has to ask for the
    // missing 8.
    fifo.elements.resize(104 + 8);
    EXPECT_EQ(read(r, info), 100u);
    EXPECT_EQ(fifo.acquireRequests, (std::vector<size_t>{112, 8}));
    EXPECT_EQ(fetch.acquiredBytes(), 112u);
    fetch.release(112, false);

    // Less than the data alone, so the first read ends inside the data with 60 of 100 bytes and no
    // padding.
    fifo.acquireCap = 60;
    fill(200);
    r = request(100, 12);
    EXPECT_EQ(read(r, info), 60u);
    EXPECT_EQ(fetch.paddingPending(), 0u);
    EXPECT_EQ(r.chunkBytesLeft, 40u);
    fifo.acquireCap = 100;
    EXPECT_EQ(read(r, info), 40u);
    EXPECT_EQ(fifo.acquireRequests.back(), 52u);  // the rest plus the padding again
    EXPECT_EQ(fetch.paddingPending(), 12u);
}

// Padding the FIFO has not handed out yet (it came late, or it did not fit
// beside a full chunk) must never be read as the next request's data.
TEST_F(FetchFifoTest, OwedPaddingIsDroppedBeforeTheNextRequestsData) {
    struct Case {
        const char* name;
        size_t depth;      // FIFO depth, 0: the default
        size_t dataBytes;  // of the first request (padding 12)
        size_t padArrived; // padding bytes the FIFO holds at the first read
        std::vector<size_t> firstAcquires;
        // Padding acquired along with the data; the remainder of the 12 bytes must show up as
        // owed.
        uint64_t pendingAfterFirst;
    };
    // Row one asks for 112, gets 108, and asks in vain for 4 more. In row two the depth of 64
    // leaves no room for padding. In row three 70 - 64 = 6 padding bytes fit, and 6 stay owed.
    const Case cases[] = {
        {"late padding", 0, 100, 8, {112, 4}, 8},
        {"padding beside a full chunk", 64, 64, 12, {64}, 0},
        {"part of the padding fits", 70, 64, 12, {70}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one FetchFifo, so queue, call lists and owed padding are reset before
        // each row.
        fifo.elements.clear();
        fifo.acquireRequests.clear();
        fifo.releases.clear();
        fetch.drain();
        fetch.setConfiguration({c.depth == 0 ? 0x40000 : c.depth, 0});
        fetch.configure();
        for (size_t i = 0; i < c.dataBytes; ++i) fifo.elements.push_back(0x11);
        // Padding is 0xEE and data 0x11, so a padding byte that slips into the next request shows
        // up in the comparison with 1, 2, 3, 4.
        for (size_t i = 0; i < c.padArrived; ++i) fifo.elements.push_back(0xEE);
        ActiveRecordRequest first = request(c.dataBytes, 12);
        RecordDataInfo info;
        EXPECT_EQ(read(first, info), c.dataBytes);
        EXPECT_EQ(fifo.acquireRequests, c.firstAcquires);
        EXPECT_EQ(fetch.paddingPending(), c.pendingAfterFirst);
        EXPECT_EQ(fetch.paddingOwed(), 12 - c.pendingAfterFirst);
        fetch.release(c.dataBytes, true);
        EXPECT_EQ(fetch.acquiredBytes(), 0u);

        // The rest of the padding arrives, then the next request's data.
        for (size_t i = c.padArrived; i < 12; ++i) fifo.elements.push_back(0xEE);
        fifo.push({1, 2, 3, 4});
        ActiveRecordRequest second = request(4, 0);
        // Calls readChunk directly because the read helper does not hand out the data pointer
        // needed below.
        const uint8_t* data = nullptr;
        uint64_t bytes = 0;
        uint32_t perWord = 0;
        fetch.readChunk(second, 0, data, bytes, info, perWord);
        // Has to stop the test on failure, since the next line reads four bytes through data.
        ASSERT_EQ(bytes, 4u);
        EXPECT_EQ(std::vector<uint8_t>(data, data + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
        EXPECT_EQ(fetch.paddingOwed(), 0u);
        // Only the new data counts as acquired; the dropped padding has already been given back.
        EXPECT_EQ(fetch.acquiredBytes(), 4u);
        fetch.release(4, true);
    }
}

TEST_F(FetchFifoTest, OwedPaddingThatHasNotComeHoldsBackTheNextReadAndDrainForgetsIt) {
    for (size_t i = 0; i < 100; ++i) fifo.elements.push_back(0x11);
    ActiveRecordRequest first = request(100, 12);
    RecordDataInfo info;
    EXPECT_EQ(read(first, info), 100u);
    EXPECT_EQ(fetch.paddingOwed(), 12u);
    fetch.release(100, true);

    // Two of the 12 owed bytes arrive. They are taken and dropped, which leaves 10, and the second
    // request stays as it was.
    fifo.push({0xEE, 0xEE});
    ActiveRecordRequest second = request(4, 0);
    EXPECT_EQ(read(second, info), 0u);  // 10 padding bytes still to come
    EXPECT_EQ(second.chunkBytesLeft, 4u);
    EXPECT_EQ(fetch.paddingOwed(), 10u);
    EXPECT_EQ(fetch.acquiredBytes(), 0u);

    // After a drain no padding is expected any more, so the next four bytes count as data at once.
    fetch.drain();
    EXPECT_EQ(fetch.paddingOwed(), 0u);
    fifo.push({1, 2, 3, 4});
    EXPECT_EQ(read(second, info), 4u);
    fetch.release(4, true);
}

TEST_F(FetchFifoTest, ReleaseAndDrain) {
    // Releasing nothing is allowed without any acquired bytes and does not reach the FIFO.
    fetch.release(0, false);
    EXPECT_TRUE(fifo.releases.empty());
    fill(4);
    ActiveRecordRequest r = request(4, 0);
    RecordDataInfo info;
    read(r, info);
    // Four bytes are acquired, so five is one too many and raises before anything is released.
    auto raised = raisedBy([&] { fetch.release(5, false); });
    EXPECT_EQ(raised.code, -52003);
    EXPECT_TRUE(raised.has("\"vumrecacq\":\"all elements in this recordRequest have already been "
                           "released. Calling release on more elements is bad!\""))
        << raised.json;
    fifo.zeroReads = 0;
    // The queue is empty, so a single zero-length query is enough. The four acquired bytes are
    // forgotten as well.
    fetch.drain();
    EXPECT_EQ(fetch.acquiredBytes(), 0u);
    EXPECT_EQ(fifo.zeroReads, 1);
    fill(10);
    fetch.drain();
    EXPECT_TRUE(fifo.elements.empty());
    fill(10);
    // Three new elements appear after the read that should have emptied the queue, so drain finds
    // it still filled and raises.
    fifo.refillAfterRead = 3;
    raised = raisedBy([&] { fetch.drain(); });
    EXPECT_EQ(raised.code, -52003);
    EXPECT_TRUE(raised.has("fetch fifo should now be empty"));
    fifo.refillAfterRead = 0;

    const uint8_t* data = nullptr;
    uint64_t bytes = 0;
    uint32_t perWord = 0;
    raised = raisedBy([&] { fetch.readChunkDirect(r, 0, data, bytes, info, perWord); });
    EXPECT_EQ(raised.code, -52002);
}

TEST_F(FetchFifoTest, TimestampWordsOfTheRequest) {
    fill(8);
    ActiveRecordRequest r = request(8, 0);
    const uint64_t words[] = {1, 2, 3, 4};
    // The request has four words but the caller wants two, so only the first two are copied and
    // counted.
    r.request.timestampWords.assign(words, 4);
    uint64_t buffer[2] = {};
    uint64_t out = 0;
    RecordDataInfo info;
    info.timestampBuffer = buffer;
    info.timestampCapacity = 2;
    info.timestampWordsWanted = 2;
    info.timestampWordsOut = &out;
    read(r, info);
    EXPECT_EQ(out, 2u);
    EXPECT_EQ(buffer[1], 2u);
}

}  // namespace
