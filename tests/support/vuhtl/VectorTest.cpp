/*
 * Tests the vuhtl vector: capacity steps, insertion of ranges, repeated values and empty elements,
 * and behaviour on failure. As with the text class, calls take a status and do nothing once it
 * holds an error. Insertion has two routes, into a new buffer or by shifting in place, and the
 * tests aim at both, with plain numbers and with strings that own memory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/PlatformTesting.h"
#include "support/vuhtl/Vector.h"

namespace vuhtl {
namespace {

using vutest::OwnedStatus;

template <typename T>
std::vector<T> items(const Vector<T>& v) {
    return std::vector<T>(v.begin(), v.end());
}

TEST(VuhtlVector, GrowsTo8ThenByHalf) {
    OwnedStatus status;
    Vector<uint32_t> v;
    const uint32_t three[] = {1, 2, 3};
    v.insertRange(0, three, three + 3, status);
    EXPECT_EQ(v.capacity(), 8u);
    // Three plus five elements fill the capacity of 8 exactly. The ninth element below makes it 8
    // + 4 = 12.
    v.insertRange(3, 5, 7u, status);
    EXPECT_EQ(v.capacity(), 8u);
    v.insertRange(0, 1, 0u, status);
    EXPECT_EQ(v.capacity(), 12u);
    EXPECT_EQ(items(v), (std::vector<uint32_t>{0, 1, 2, 3, 7, 7, 7, 7, 7}));
    EXPECT_EQ(status.code, 0);
}

TEST(VuhtlVector, InsertsAtAPositionFromItsOwnElements) {
    OwnedStatus status;
    for (size_t reserved : {0u, 32u}) {  // with and without growth
        Vector<uint32_t> v;
        v.insertRange(0, reserved, 0u, status).resize(0, status);
        const uint32_t values[] = {10, 20, 30, 40, 50, 60, 70};
        v.insertRange(0, values, values + 7, status);
        v.insertRange(1, v.begin() + 2, v.begin() + 4, status);  // source inside
        // The vector now reads 10, 30, 40, 20, 30 and so on, so v[4] is 30. After shifting up by
        // two, that slot holds 40, which is what a late read of the value would insert.
        v.insertRange(0, 2, v[4], status);                       // value inside
        EXPECT_EQ(items(v), (std::vector<uint32_t>{30, 30, 10, 30, 40, 20, 30, 40, 50, 60, 70}))
            << reserved;
    }

    Vector<char> bytes;
    bytes.insertRange(0, 3, 'x', status).insertRange(1, 2, '-', status);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "x--xx");
    bytes.resize(7, status);
    EXPECT_EQ(bytes[6], '\0');
    EXPECT_EQ(status.code, 0);
}

TEST(VuhtlVector, StringElementsKeepTheirOrder) {
    OwnedStatus status;
    Vector<String> names;
    // Eight strings fill the first capacity, so the next insertion has to grow.
    for (const char* text : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
        names.pushBack(String::constructFromCString(text, status), status);
    }
    names.insertEmpty(2, 1, status);  // grows: strings move into the new buffer
    names.insertEmpty(0, 1, status);  // no growth: strings rotate in place
    std::string joined;
    for (const String& name : names) joined += std::string(name.c_str()) + ",";
    EXPECT_EQ(joined, ",a,b,,c,d,e,f,g,h,");
    EXPECT_EQ(names.capacity(), 12u);
    EXPECT_EQ(status.code, 0);
}

TEST(VuhtlVector, FailureLeavesTheVectorUnchanged) {
    OwnedStatus status;
    Vector<void*> pointers;
    pointers.insertRange(0, 2, nullptr, status);
    // 2 + SIZE_MAX wraps around to 1, which would seem to fit in the capacity of 8. The size check
    // has to hold without that sum.
    pointers.insertRange(1, SIZE_MAX, nullptr, status);
    EXPECT_EQ(status.code, vuerr::kMemoryFull);
    EXPECT_EQ(pointers.size(), 2u);
    EXPECT_EQ(pointers.capacity(), 8u);

    // Nothing happens once the status holds an error.
    pointers.insertRange(0, 1, &status, status);
    // Even shrinking, which needs no memory, is skipped.
    pointers.resize(0, status);
    EXPECT_EQ(pointers.size(), 2u);
    EXPECT_EQ(status.code, vuerr::kMemoryFull);
}

}  // namespace
}  // namespace vuhtl
