/*
 * Checks the status record, which pairs a code with a JSON text held in a buffer from the record's
 * allocator callback. A code is offered first, and only if it is taken is the context written or
 * the other record's text merged in. Writers append through a cursor that stands on a closing
 * bracket, and the buffer grows in doubling steps while they do. A merge may hand the buffer
 * itself to another record, so the tests compare pointers as well as text.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/status/Status.h"

namespace vuerr {
namespace status_test {

namespace {

// A status that owns its text for the length of a test.
struct OwnedStatus : Status {
    ~OwnedStatus() { release(); }
};

// The fields are file, line, component and error constant, in that order, which differs from the
// order of the keys in the JSON.
const ErrorContext kContext{"src/file.cpp", 42, "vu3710api", "errorThing"};

TEST(StatusCode, FirstErrorWinsAndErrorReplacesWarning) {
    struct Case {
        int32_t first, second, expected;
        bool secondTaken;
    };
    // Negative codes are errors, positive ones warnings and zero is success. A code is taken only
    // if it is not zero and either nothing is set or an error meets a warning: 5 then -3 gives -3,
    // but 5 then 7 keeps 5.
    const Case cases[] = {
        {0, 0, 0, false}, {5, -3, -3, true},  {-3, -7, -3, false},
        {5, 7, 5, false}, {-3, 5, -3, false}, {0, 7, 7, true},
    };
    for (const Case& c : cases) {
        Status status;
        status.setCode(c.first);
        EXPECT_EQ(status.setCode(c.second), c.secondTaken) << c.first << " then " << c.second;
        EXPECT_EQ(status.code, c.expected) << c.first << " then " << c.second;
    }
    OwnedStatus status;
    status.resetJson(R"({"old":1})");
    // Taking a code drops the old context, so details of an earlier event can't be read as
    // belonging to the new one.
    status.setCode(-1);
    EXPECT_STREQ(status.json, "{}");
}

TEST(StatusContext, WritesKeysInOrderInto512Bytes) {
    OwnedStatus status;
    bool ok = false;
    // The return value tells whether the code was taken, while ok tells whether the context could
    // be written.
    EXPECT_TRUE(status.setCodeWithContext(-52005, kContext, &ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(status.capacity, 512u);
    EXPECT_EQ(status.json[511], 'J');
    EXPECT_STREQ(status.json, R"({"error_constant":"errorThing","file":"src/file.cpp","line":42,)"
                              R"("component":"vu3710api"})");

    OwnedStatus noComponent;
    // A null component leaves its key out instead of writing an empty or null value.
    noComponent.setCodeWithContext(-1, {"f", 1, nullptr, "c"});
    EXPECT_STREQ(noComponent.json, R"({"error_constant":"c","file":"f","line":1})");

    OwnedStatus location;
    // The location form omits error_constant even though the context carries one.
    location.setCodeWithLocation(-1, kContext);
    EXPECT_STREQ(location.json, R"({"file":"src/file.cpp","line":42,"component":"vu3710api"})");

    // A code that is not taken leaves the context alone.
    EXPECT_FALSE(status.setCodeWithContext(-7, {"other", 1, nullptr, "x"}, &ok));
    EXPECT_TRUE(ok);
    EXPECT_NE(std::strstr(status.json, "errorThing"), nullptr);
}

TEST(StatusContext, GrowthDoublesAndKeepsCursorPosition) {
    OwnedStatus status;
    StatusContextWriter writer = StatusContextWriter::openForStatus(status);
    ASSERT_TRUE(writer);
    EXPECT_EQ(status.capacity, 512u);
    writer.addArray("items");
    const std::string item(100, 'x');
    std::string expected = R"({"items":[)";
    // After n items the text has 103n + 11 characters. Four give 423, and the fifth gives 526 and
    // forces 1024 bytes; the tenth gives 1041 and forces 2048, which still holds all fifteen.
    for (int i = 0; i < 15; ++i) {
        writer.addStringMember(nullptr, item.c_str());
        ASSERT_TRUE(writer);
        // The cursor stays at the array's closer, whatever buffer holds it.
        EXPECT_EQ(*writer.cursor(), ']');
        // Growth may move the text, so the expected position is looked up anew in status.json each
        // time. The items hold only 'x', so the first ']' is the array's closer.
        EXPECT_EQ(writer.cursor(), std::strchr(status.json, ']'));
        expected += (i ? ",\"" : "\"") + item + "\"";
        if (i == 4) {
            EXPECT_EQ(status.capacity, 1024u);
        }
    }
    EXPECT_EQ(status.capacity, 2048u);
    writer.closeArray().addIntMember("after", 1);
    EXPECT_EQ(std::string(status.json), expected + R"(],"after":1})");
}

TEST(StatusContext, ResetAndAppendCursor) {
    OwnedStatus status;
    char* cursor = status.resetJson(R"({"a":1})");
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(*cursor, '}');
    // The argument is the room wanted behind the text. Two bytes fit, so the cursor stays where it
    // was. A negative size is refused, and so is one that passes the largest int32_t once the
    // seven characters present are added; both leave the text in place.
    EXPECT_EQ(status.appendCursor(2), cursor);
    EXPECT_EQ(status.appendCursor(-2), nullptr);
    EXPECT_EQ(status.appendCursor(0x7FFFFFFE), nullptr);
    EXPECT_NE(status.json, nullptr);
    // A text taken from the record's own buffer survives its growth.
    const std::string longText = "{\"k\":\"" + std::string(600, 'y') + "\"}";
    status.resetJson(longText.c_str());
    // Source and destination are the same memory here, so the text must not be cleared before it
    // has been copied.
    ASSERT_NE(status.resetJson(status.json + 0), nullptr);
    EXPECT_EQ(std::string(status.json), longText);

    Status fresh;
    // A record without a buffer gets one on demand, starting as an empty object.
    ASSERT_NE(fresh.appendCursor(2), nullptr);
    EXPECT_STREQ(fresh.json, "{}");
    fresh.release();
    EXPECT_EQ(fresh.json, nullptr);
    EXPECT_EQ(fresh.capacity, 0u);
}

// Same behaviour as the default allocator, but a different callback.
bool otherAllocator(vuStatus* status, int32_t size) {
    return defaultStatusAllocator(status, size);
}

TEST(StatusMerge, MovesBetweenEqualAllocatorsAndCopiesOtherwise) {
    OwnedStatus source;
    source.setCodeWithContext(-9, kContext);
    const char* buffer = source.json;
    OwnedStatus target;
    target.setCodeWithContext(4, {"w", 1, nullptr, "warn"});
    bool ok = false;
    // Both records use the same allocator, so the buffer changes hands without a copy. The source
    // loses its text and capacity but keeps its code, and the error replaces the target's warning.
    EXPECT_TRUE(target.mergeFrom(source, &ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(target.code, -9);
    EXPECT_EQ(target.json, buffer);
    EXPECT_EQ(target.capacity, 512u);
    EXPECT_EQ(source.json, nullptr);
    EXPECT_EQ(source.capacity, 0u);
    EXPECT_EQ(source.code, -9);

    OwnedStatus foreign;
    // The callback is set before the first text is made, so the buffer comes from it. A record
    // with another allocator can't take that buffer over, because it would later release it
    // through the wrong callback; it copies instead.
    foreign.allocator = &otherAllocator;
    foreign.setCodeWithContext(-9, kContext);
    OwnedStatus copy;
    EXPECT_TRUE(copy.mergeFrom(foreign, &ok));
    EXPECT_TRUE(ok);
    EXPECT_NE(copy.json, foreign.json);
    EXPECT_STREQ(copy.json, foreign.json);

    // Not taken: nothing moves.
    OwnedStatus error;
    error.setCodeWithContext(-1, {"e", 1, nullptr, "first"});
    EXPECT_FALSE(error.mergeFrom(copy));
    EXPECT_NE(copy.json, nullptr);
    EXPECT_NE(std::strstr(error.json, "first"), nullptr);
}

TEST(StatusMerge, CopyAndAssign) {
    OwnedStatus source;
    source.setCodeWithContext(-9, kContext);
    OwnedStatus copy;
    // Unlike mergeFrom, this copies even when the allocators match, so the source stays complete.
    EXPECT_TRUE(copy.mergeCopy(source));
    EXPECT_STREQ(copy.json, source.json);
    EXPECT_NE(copy.json, source.json);

    OwnedStatus assigned;
    assigned.setCodeWithContext(-1, kContext);
    Status empty;
    empty.code = 3;
    // Assignment doesn't follow the rule that the first error wins: warning 3 replaces error -1,
    // and the absent text of the source clears the target's.
    EXPECT_TRUE(assigned.assign(empty));
    EXPECT_EQ(assigned.code, 3);
    EXPECT_EQ(assigned.json, nullptr);
    EXPECT_TRUE(assigned.assign(source));
    EXPECT_EQ(assigned.code, -9);
    EXPECT_STREQ(assigned.json, source.json);
}

TEST(StatusAllocator, SizesAndFailures) {
    Status status;
    // Sizes are rounded up by doubling from 512, so 513 gives 1024 bytes and a later request for
    // 1024 keeps the same buffer. Zero releases the buffer, and a negative size fails.
    EXPECT_FALSE(defaultStatusAllocator(&status, -1));
    EXPECT_TRUE(defaultStatusAllocator(&status, 513));
    EXPECT_EQ(status.capacity, 1024u);
    EXPECT_STREQ(status.json, "{}");
    const char* buffer = status.json;
    EXPECT_TRUE(defaultStatusAllocator(&status, 1024));
    EXPECT_EQ(status.json, buffer);
    EXPECT_TRUE(defaultStatusAllocator(&status, 0));
    EXPECT_EQ(status.json, nullptr);
    EXPECT_EQ(status.capacity, 0u);
}

TEST(StatusContext, ErrnoWriter) {
    OwnedStatus status;
    status.setCode(-52008);
    errno = 2;
    // The value of errno is captured on construction. This has to come before the writer is
    // opened, as the allocation there may change errno.
    const ErrnoInfo info;
    EXPECT_EQ(info.value, 2);
    StatusContextWriter writer = StatusContextWriter::openForStatus(status);
    addErrnoContext(writer, info);
    ASSERT_TRUE(writer);
    EXPECT_STREQ(
        status.json,
        R"({"internal_error":{"api":"errno","code":2,"string":"No such file or directory"}})");
}

}  // namespace

}  // namespace status_test
}  // namespace vuerr
