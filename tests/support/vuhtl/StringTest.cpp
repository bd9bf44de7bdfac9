/*
 * Exercises the growing text buffer of vuhtl: its capacity steps, edits whose source lies in the
 * buffer itself, reuse and release of storage, and failure. The editing calls that may need memory
 * take a status, which works both ways: a failure is stored in it, and a status that already holds
 * an error turns the call into a no-op. Tests therefore use a fresh OwnedStatus wherever an
 * earlier one may have failed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "support/PlatformTesting.h"
#include "support/vuhtl/String.h"

namespace vuhtl {
namespace {

using vutest::OwnedStatus;

TEST(VuhtlString, CapacityStartsAt127AndGrowsByHalf) {
    OwnedStatus status;
    String text;
    EXPECT_STREQ(text.c_str(), "");  // never null before allocation
    text.assignCString("abc", status);
    EXPECT_EQ(text.capacity(), 127u);
    const std::string block(200, 'x');
    text.append(block.data(), block.data() + block.size(), status);
    // Growth by half would give 127 + 63 = 190, less than the 203 characters needed, so the
    // capacity becomes exactly what is needed.
    EXPECT_EQ(text.capacity(), 203u);
    text.appendCString("y", status);
    // One more character needs 204, and half again is enough this time: 203 + 101 = 304.
    EXPECT_EQ(text.capacity(), 304u);
    EXPECT_EQ(text.size(), 204u);
    EXPECT_EQ(std::string(text.c_str()), "abc" + block + "y");
    EXPECT_EQ(status.code, 0);

    // Even an empty source allocates the first buffer, unlike a default-constructed text.
    String fromText = String::constructFromCString("", status);
    EXPECT_EQ(fromText.capacity(), 127u);
    EXPECT_STREQ(fromText.c_str(), "");
}

TEST(VuhtlString, AppendingItselfDoublesTheText) {
    OwnedStatus status;
    // Fits without growth, then forces the buffer to move while the source is inside it.
    for (size_t length : {10u, 100u}) {
        std::string expected(length, 'a');
        for (size_t i = 0; i < length; ++i) expected[i] = static_cast<char>('a' + i % 26);
        String text = String::constructFromBuffer(expected.data(), length, status);
        text.append(text.c_str(), text.c_str() + text.size(), status);
        EXPECT_EQ(std::string(text.c_str()), expected + expected) << length;
        // The source "cde" lies behind the insertion point, so opening the gap moves it. The text
        // must become "acdebcde..." as if the source had been copied out first.
        text.insert(1, text.c_str() + 2, text.c_str() + 5, status);
        EXPECT_EQ(std::string(text.c_str()),
                  (expected + expected).insert(1, expected.substr(2, 3)));
    }
    EXPECT_EQ(status.code, 0);
}

TEST(VuhtlString, EditsInPlace) {
    OwnedStatus status;
    String text = String::constructFromCString("\r\nhello world\n\n", status);
    text.trimLineEnds();
    EXPECT_STREQ(text.c_str(), "hello world");
    text.erase(5, 11);
    EXPECT_STREQ(text.c_str(), "hello");
    // The text has only six characters when position 99 is used, so a position past the end means
    // appending.
    text.insert(0, "<", "<" + 1, status).insert(99, ">", ">" + 1, status);
    EXPECT_STREQ(text.c_str(), "<hello>");

    const char* buffer = text.data();
    text.assignCString("bye", status);  // fits: the buffer is reused
    EXPECT_EQ(text.data(), buffer);
    EXPECT_STREQ(text.c_str(), "bye");
    text.assignCString("", status);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.data(), buffer);
    // Assigning "" keeps the buffer for later use, while freeStorage gives it up and brings data
    // back to null and the capacity to 0.
    text.freeStorage();
    EXPECT_EQ(text.data(), nullptr);
    EXPECT_EQ(text.capacity(), 0u);
    EXPECT_EQ(status.code, 0);
}

TEST(VuhtlString, OperationsOnAFailedStatusDoNothing) {
    const std::string big(500, 'b');
    const std::function<void(String&, vuerr::Status&)> operations[] = {
        [](String& s, vuerr::Status& st) { s.reserve(1000, st); },
        [&](String& s, vuerr::Status& st) { s.append(big.data(), big.data() + big.size(), st); },
        [](String& s, vuerr::Status& st) { s.appendCString("x", st); },
        [](String& s, vuerr::Status& st) { s.pushBack('x', st); },
        [](String& s, vuerr::Status& st) { s.assignCString("other", st); },
        [&](String& s, vuerr::Status& st) { s.assign(big.data(), big.size(), st); },
        [](String& s, vuerr::Status& st) { s.insert(0, "x", "x" + 1, st); },
    };
    for (const auto& operation : operations) {
        // The text is built with its own status, since construction on the failed one could not be
        // relied on to store "keep".
        OwnedStatus setUp;
        String text = String::constructFromCString("keep", setUp);
        OwnedStatus status;
        status.setCode(vuerr::kInvalidParameter);
        operation(text, status);
        EXPECT_STREQ(text.c_str(), "keep");
        // The unchanged capacity shows that reserve and the long appends did not even enlarge the
        // buffer before looking at the status.
        EXPECT_EQ(text.capacity(), 127u);
        EXPECT_EQ(status.code, vuerr::kInvalidParameter);
    }
}

TEST(VuhtlString, ImpossibleSizeReportsMemoryFullAndKeepsTheText) {
    OwnedStatus status;
    String text = String::constructFromCString("keep", status);
    text.reserve(SIZE_MAX, status);
    EXPECT_EQ(status.code, vuerr::kMemoryFull);
    EXPECT_STREQ(text.c_str(), "keep");
    const auto context = vutest::parseContext(status);
    EXPECT_EQ(vutest::stringAt(context, "error_constant"), "vuapalerr_memoryFull");

    OwnedStatus wideStatus;
    WString wide;
    // One above maxSize is the smallest request that has to be refused by size alone. The text
    // never had a buffer, so data stays null.
    wide.reserve(WString::maxSize() + 1, wideStatus);
    EXPECT_EQ(wideStatus.code, vuerr::kMemoryFull);
    EXPECT_EQ(wide.data(), nullptr);
}

}  // namespace
}  // namespace vuhtl
