/*
 * Tests a first-in first-out queue kept in a ring buffer. Pops move the front forward and pushes
 * run round the ring's end, so the tests check that the order survives wrapping, growth and
 * clearing. Comparing capacity() before and after shows whether the storage was kept.
 */
#include "vumrecacq/RequestQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vumrecacq::RequestQueue;

// Takes the elements out as it reads them, so checks on size or index must come first.
std::vector<int> drain(RequestQueue<int>& queue) {
    std::vector<int> out;
    while (!queue.empty()) {
        out.push_back(queue.front());
        queue.pop_front();
    }
    return out;
}

TEST(RequestQueueTest, FirstInFirstOutAcrossTheRingsEnd) {
    RequestQueue<int> queue;
    EXPECT_TRUE(queue.empty());
    for (int i = 0; i < 8; ++i) queue.push_back(i);
    const size_t capacity = queue.capacity();
    // Pop and push past the end of the ring many times over: order holds and
    // the storage stays as it is.
    int next = 8;
    for (int expected = 0; expected < 100; ++expected) {
        ASSERT_EQ(queue.front(), expected);
        // Each round pops before it pushes, so the size returns to 8 and the ring never has to
        // grow.
        queue.pop_front();
        queue.push_back(next++);
        EXPECT_EQ(queue.size(), 8u);
    }
    EXPECT_EQ(queue.capacity(), capacity);
    std::vector<int> expected;
    for (int i = 100; i < 108; ++i) expected.push_back(i);
    EXPECT_EQ(drain(queue), expected);
}

TEST(RequestQueueTest, GrowsWhileWrappedAndKeepsTheOrder) {
    RequestQueue<int> queue;
    for (int i = 0; i < 8; ++i) queue.push_back(i);
    const size_t capacity = queue.capacity();
    for (int i = 0; i < 5; ++i) queue.pop_front();
    for (int i = 8; i < 13; ++i) queue.push_back(i);  // wraps: ring full again
    ASSERT_EQ(queue.capacity(), capacity);
    for (int i = 13; i < 20; ++i) queue.push_back(i);  // grows from the wrapped state
    EXPECT_GT(queue.capacity(), capacity);
    // 0 to 4 were popped, so the 15 elements left are 5 to 19, and index 0 is the front wherever
    // it lies in the ring.
    EXPECT_EQ(queue[0], 5);
    EXPECT_EQ(queue[14], 19);
    EXPECT_EQ(queue.back(), 19);
    std::vector<int> expected;
    for (int i = 5; i < 20; ++i) expected.push_back(i);
    EXPECT_EQ(drain(queue), expected);
}

TEST(RequestQueueTest, ClearEmptiesAndKeepsTheStorage) {
    RequestQueue<int> queue;
    for (int i = 0; i < 20; ++i) queue.push_back(i);
    queue.pop_front();
    const size_t capacity = queue.capacity();
    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(queue.capacity(), capacity);
    queue.push_back(42);
    queue.push_back(43);
    EXPECT_EQ(drain(queue), (std::vector<int>{42, 43}));
    EXPECT_EQ(queue.capacity(), capacity);
}

}  // namespace
