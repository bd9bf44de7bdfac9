// Test double of an FPGA FIFO: reads come from a queue of elements the test
// fills; configure, start and stop are counted.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <deque>
#include <vector>

#include "vuisl/Fifo.h"

namespace vumrecacq_test {

// A single deque plays the queue, and both ways of reading take from its front: read copies into
// the caller's buffer, acquireReadElements moves the elements into a block of its own and hands
// out a pointer. The methods that act here do nothing when status already holds an error, so a
// count proves that the call arrived without one.
template <typename T>
class FakeFifo : public vuisl::Fifo<T> {
  public:
    using Status = typename vuisl::Fifo<T>::Status;
    std::deque<T> elements;
    std::vector<size_t> configuredDepths;
    int starts = 0;
    int stops = 0;
    int zeroReads = 0;
    // Elements that appear after every drain read (a FIFO that will not empty).
    size_t refillAfterRead = 0;

    void push(std::initializer_list<T> values) { elements.insert(elements.end(), values); }

    void read(T* data, size_t count, uint32_t, size_t* remaining, Status& status) override {
        if (status.isError()) return;
        // A read of zero elements takes nothing and only reports how many remain; it is counted
        // apart so that tests can see such queries.
        if (count == 0) ++zeroReads;
        // Running out of elements ends the copy early without an error or a time-out; the rest of
        // data stays untouched.
        for (size_t i = 0; i < count && !elements.empty(); ++i) {
            data[i] = elements.front();
            elements.pop_front();
        }
        // Refills only after a read that asked for elements, so a query does not grow the queue.
        // With 10 elements and a refill of 3, reading 10 leaves 3.
        if (count != 0)
            for (size_t i = 0; i < refillAfterRead; ++i) elements.push_back(T{});
        if (remaining != nullptr) *remaining = elements.size();
    }
    void write(const T*, size_t, uint32_t, size_t*, Status&) override {}
    void configure(size_t depth, size_t* granted, Status& status) override {
        if (status.isError()) return;
        configuredDepths.push_back(depth);
        // The full depth is granted as asked, without rounding up.
        if (granted != nullptr) *granted = depth;
    }
    void restart(Status&) override {}
    void start(Status& status) override {
        if (!status.isError()) ++starts;
    }
    void stop(Status& status) override {
        if (!status.isError()) ++stops;
    }

    // Acquires hand out at most this many elements per call.
    size_t acquireCap = static_cast<size_t>(-1);
    // Holds the counts as requested, before clipping, while releases holds the counts given back.
    std::vector<size_t> acquireRequests;
    std::vector<uint32_t> acquireTimeouts;
    std::vector<size_t> releases;
    std::vector<std::pair<uint32_t, uint64_t>> properties;
    std::deque<std::vector<T>> acquiredBlocks;  // keeps handed-out pointers valid

    void acquireReadElements(T** out, size_t count, uint32_t timeoutMs, size_t* acquired,
                             size_t* remaining, Status& status) override {
        if (status.isError()) return;
        acquireRequests.push_back(count);
        acquireTimeouts.push_back(timeoutMs);
        // The smallest of the three limits wins: a request for 112 with 112 queued and a cap of
        // 104 yields 104. A short or empty result is no error.
        size_t n = std::min({count, elements.size(), acquireCap});
        // Appending to a deque does not move its existing blocks, and no block is removed, so
        // earlier pointers survive later acquires and even releases.
        acquiredBlocks.emplace_back(elements.begin(), elements.begin() + n);
        elements.erase(elements.begin(), elements.begin() + n);
        *out = acquiredBlocks.back().data();
        *acquired = n;
        if (remaining != nullptr) *remaining = elements.size();
    }
    void acquireWriteElements(T**, size_t, uint32_t, size_t*, size_t*, Status&) override {}
    void acquireReadElementsEx(T**, size_t, uint32_t, size_t*, size_t*, Status&) override {}
    void acquireWriteElementsEx(T**, size_t, uint32_t, size_t*, size_t*, Status&) override {}
    // Only notes the count. It is not compared with what was acquired, so that check has to come
    // from the code under test.
    void releaseElements(size_t count, Status& status) override {
        if (!status.isError()) releases.push_back(count);
    }
    uint32_t getPeerToPeerEndpoint(Status&) override { return 0; }
    void setPropertyI32(uint32_t, int32_t, Status&) override {}
    void setPropertyU32(uint32_t, uint32_t, Status&) override {}
    void setPropertyI64(uint32_t, int64_t, Status&) override {}
    // The only property setter that records its calls; values set through the others leave no
    // trace.
    void setPropertyU64(uint32_t property, uint64_t value, Status& status) override {
        if (!status.isError()) properties.emplace_back(property, value);
    }
    void setPropertyPointer(uint32_t, void*, Status&) override {}
    int32_t getPropertyI32(uint32_t, Status&) override { return 0; }
    uint32_t getPropertyU32(uint32_t, Status&) override { return 0; }
    int64_t getPropertyI64(uint32_t, Status&) override { return 0; }
    uint64_t getPropertyU64(uint32_t, Status&) override { return 0; }
    void* getPropertyPointer(uint32_t, Status&) override { return nullptr; }
    void commitConfiguration(Status&) override {}
};

}  // namespace vumrecacq_test
