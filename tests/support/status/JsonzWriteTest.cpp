/*
 * Checks the writing side of the JSON functions, which insert members into text held in a fixed
 * buffer. jsonz_initBuffer prepares the buffer and returns a cursor; each write inserts at the
 * cursor and returns the next one, or null when there is no room. The put functions fail on a full
 * buffer, while the add functions can call a grow handler and retry. Since text and cursor may
 * move when the buffer grows, callers must continue with the returned cursor.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/status/jsonz.h"

namespace {

// Bytes of a whole buffer, sentinel included, for byte-identical comparisons.
std::string bytes(const std::vector<char>& buffer) {
    // Built from the whole range, so null bytes inside the buffer are compared as well.
    return {buffer.begin(), buffer.end()};
}

TEST(JsonzWrite, MembersAppendInOrderWithoutWhitespace) {
    char buffer[64];
    char* cursor = jsonz_initBuffer(buffer, sizeof buffer, "{}");
    // The cursor stands on the closing brace, and new members go in front of it.
    ASSERT_EQ(cursor, buffer + 1);
    cursor = jsonz_putString(cursor, "a", "x");
    cursor = jsonz_putInt(cursor, "n", 1);
    ASSERT_NE(cursor, nullptr);
    EXPECT_STREQ(buffer, R"({"a":"x","n":1})");
    EXPECT_EQ(*cursor, '}');
    // The put calls receive no size. The last byte keeps the mark J written by jsonz_initBuffer,
    // and writes must not touch it.
    EXPECT_EQ(buffer[sizeof buffer - 1], 'J');
}

TEST(JsonzWrite, MemberAtOpeningBraceGoesFirst) {
    char buffer[64];
    jsonz_initBuffer(buffer, sizeof buffer, R"({"old":2})");
    // Passing the opening brace as cursor inserts in front of existing members, so the comma goes
    // after the new one.
    char* cursor = jsonz_putInt(buffer, "new", 1);
    ASSERT_NE(cursor, nullptr);
    EXPECT_STREQ(buffer, R"({"new":1,"old":2})");
    EXPECT_EQ(*cursor, ',');
    // The returned cursor keeps the order of further members.
    ASSERT_NE(jsonz_putBool(cursor, "b", true), nullptr);
    EXPECT_STREQ(buffer, R"({"new":1,"b":true,"old":2})");

    jsonz_initBuffer(buffer, sizeof buffer, "{ }");
    ASSERT_NE(jsonz_putInt(buffer, "only", 1), nullptr);
    // Blank space alone does not count as a member: no comma is added, and the space stays behind
    // the new text.
    EXPECT_STREQ(buffer, R"({"only":1 })");
}

TEST(JsonzWrite, ContainersNestAndClose) {
    char buffer[128];
    char* cursor = jsonz_initBuffer(buffer, sizeof buffer, "{}");
    const jsonz_GrowHandler noGrow;
    cursor = jsonz_addArray(cursor, "list", noGrow);
    // Array elements have no name, hence the null.
    cursor = jsonz_addUnsignedInt(cursor, nullptr, 4000000000u, noGrow);
    cursor = jsonz_addObject(cursor, nullptr, noGrow);
    cursor = jsonz_addUInt64(cursor, "big", 18446744073709551615ull, noGrow);
    // Containers close from the inside out, here the object and then the list, leaving the cursor
    // behind each closer.
    cursor = jsonz_closeArray(jsonz_closeObject(cursor));
    const char* raw = "[null]";
    cursor = jsonz_addRaw(cursor, "raw", &raw, noGrow);
    cursor = jsonz_addInt(cursor, "neg", -2147483647 - 1, noGrow);
    ASSERT_NE(cursor, nullptr);
    EXPECT_STREQ(buffer, R"({"list":[4000000000,{"big":18446744073709551615}],"raw":[null],)"
                         R"("neg":-2147483648})");
    // A null cursor passes through every call here, so a chain of writes needs a single check at
    // its end.
    EXPECT_EQ(jsonz_closeObject(nullptr), nullptr);
    EXPECT_EQ(jsonz_putInt(nullptr, "x", 1), nullptr);
}

TEST(JsonzWrite, EscapesControlBytesQuoteAndDelete) {
    char buffer[128];
    char* cursor = jsonz_initBuffer(buffer, sizeof buffer, "{}");
    ASSERT_NE(jsonz_putString(cursor, "s\n", "\t\"\x01\x7F/\\\b\f\r\xC3\xA9"), nullptr);
    EXPECT_STREQ(buffer, R"({"s\n":"\t\"\u0001\u007f/\\\b\f\r)"
                         "\xC3\xA9"
                         R"("})");
}

TEST(JsonzWrite, CapacityIsSizeMinusTwo) {
    char buffer[8];
    // Two of the 8 bytes are reserved for the terminator and the mark, so 6 characters fit and 7
    // do not.
    EXPECT_EQ(jsonz_initBuffer(buffer, sizeof buffer, "1234567"), nullptr);
    ASSERT_NE(jsonz_initBuffer(buffer, sizeof buffer, "123456"), nullptr);
    EXPECT_EQ(buffer[6], '\0');
    EXPECT_EQ(buffer[7], 'J');

    // ["abc"] would be 7 characters, one too many; ["ab"] fills the buffer.
    char* cursor = jsonz_initBuffer(buffer, sizeof buffer, "[]");
    EXPECT_EQ(jsonz_putString(cursor, nullptr, "abc"), nullptr);
    // The old cursor is still valid after the failed write, because that write changed nothing.
    ASSERT_NE(jsonz_putString(cursor, nullptr, "ab"), nullptr);
    EXPECT_STREQ(buffer, R"(["ab"])");
    EXPECT_EQ(buffer[7], 'J');
}

TEST(JsonzWrite, InitKeepsExistingTextWhenNull) {
    char buffer[16] = "{\"k\":1}";
    buffer[10] = 'x';  // garbage after the text is cleared
    char* cursor = jsonz_initBuffer(buffer, sizeof buffer, nullptr);
    // The kept text has 7 characters, with its closing brace at offset 6.
    ASSERT_EQ(cursor, buffer + 6);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string("{\"k\":1}\0\0\0\0\0\0\0\0J", 16));
}

TEST(JsonzWrite, FailedWriteLeavesBufferByteIdentical) {
    // 24 bytes hold 22 characters. The text has 9, and the smallest addition tried needs 20.
    std::vector<char> buffer(24);
    char* cursor = jsonz_initBuffer(buffer.data(), buffer.size(), R"({"a":[1]})");
    const std::string before = bytes(buffer);
    EXPECT_EQ(jsonz_putString(cursor, "name", "0123456789"), nullptr);
    EXPECT_EQ(jsonz_putString(buffer.data(), "name", "0123456789"), nullptr);
    EXPECT_EQ(jsonz_putUInt64(cursor, "n", 12345678901234567ull), nullptr);
    EXPECT_EQ(bytes(buffer), before);
}

// Grow callback over a std::vector: counts calls and may stop after a limit.
struct Grower {
    std::vector<char> buffer;
    int calls = 0;
    int limit = 100;

    // Gets the cursor of the failed write and returns the same place in the larger buffer, or null
    // to give up.
    static char* grow(char* cursor, void* user) {
        auto* self = static_cast<Grower*>(user);
        ++self->calls;
        if (self->calls > self->limit) return nullptr;
        // Taken before the swap: afterwards the cursor points into the old storage, which is freed
        // on return.
        const ptrdiff_t offset = cursor - self->buffer.data();
        std::vector<char> larger(self->buffer.size() + 4);
        std::memcpy(larger.data(), self->buffer.data(), std::strlen(self->buffer.data()) + 1);
        self->buffer.swap(larger);
        // Null keeps the copied text and sets the mark at the new last byte, so later writes see
        // the added room.
        jsonz_initBuffer(self->buffer.data(), self->buffer.size(), nullptr);
        return self->buffer.data() + offset;
    }
};

TEST(JsonzWrite, GrowingWriterRetriesAtRelocatedCursor) {
    Grower grower;
    grower.buffer.resize(8);
    char* cursor = jsonz_initBuffer(grower.buffer.data(), grower.buffer.size(), "{}");
    const jsonz_GrowHandler handler{&Grower::grow, &grower};
    // "x":"0123456789" needs 16 more characters: 8 + 4k - 2 >= 18 takes k = 3.
    cursor = jsonz_addString(cursor, "x", "0123456789", handler);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(grower.calls, 3);
    EXPECT_STREQ(grower.buffer.data(), R"({"x":"0123456789"})");
    EXPECT_EQ(cursor, grower.buffer.data() + 17);

    grower.calls = 0;
    // The text fills its 20-byte buffer. One growth to 24 bytes allows 22 characters, but 35 are
    // needed, so the handler is called a second time and refuses.
    grower.limit = 1;
    EXPECT_EQ(jsonz_addString(cursor, "y", "0123456789", handler), nullptr);
    EXPECT_EQ(grower.calls, 2);
    EXPECT_STREQ(grower.buffer.data(), R"({"x":"0123456789"})");

    // The failed write grew the buffer once: take a fresh cursor.
    cursor = jsonz_endOfContainer(grower.buffer.data());
    // With 18 of 22 characters used, the 6 more needed do not fit, and an empty handler cannot
    // grow the buffer.
    EXPECT_EQ(jsonz_addInt(cursor, "z", 1, jsonz_GrowHandler{}), nullptr);
    EXPECT_EQ(jsonz_addInt(nullptr, "z", 1, handler), nullptr);
}

}  // namespace
