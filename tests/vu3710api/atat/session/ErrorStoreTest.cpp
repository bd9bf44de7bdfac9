// The error store: the first error stays until a clear, a warning gives way
// to an error, and the copies follow the status rules and the buffer rule.
#include <gtest/gtest.h>

#include <string>

#include "atat/session/ErrorStore.h"

namespace {

// Adds ownership to vuerr::Status: the destructor releases the JSON text, so tests can pass
// temporaries.
struct OwnedStatus : vuerr::Status {
    // With code 0 the text is ignored and the status stays empty.
    OwnedStatus(int32_t newCode = 0, const char* text = nullptr) {
        if (newCode != 0) {
            setCode(newCode);
            if (text != nullptr) resetJson(text);
        }
    }
    ~OwnedStatus() { release(); }
    // A status without text gives an empty string, since building a std::string from null is
    // undefined.
    std::string text() const { return jsonText() != nullptr ? jsonText() : ""; }
};

// Code 0 is not stored. Warning 5 is, then gives way to error -7, after which neither -8 nor 9
// gets in. The temporaries release their text after each statement, so the store must keep its
// own.
TEST(ErrorStore, KeepsTheFirstErrorAndLetsAWarningGiveWay) {
    atat::ErrorStore store;
    EXPECT_EQ(store.json(), "");
    EXPECT_FALSE(store.store(OwnedStatus()));
    EXPECT_TRUE(store.store(OwnedStatus(5, R"({"w":1})")));
    EXPECT_TRUE(store.store(OwnedStatus(-7, R"({"first":1})")));
    EXPECT_FALSE(store.store(OwnedStatus(-8, R"({"second":1})")));
    EXPECT_FALSE(store.store(OwnedStatus(9, R"({"later warning":1})")));
    EXPECT_EQ(store.code(), -7);
    EXPECT_EQ(store.json(), R"({"first":1})");

    // Copying out follows the same rule: a status holding warning 3 takes over -7, one already
    // holding -1 keeps it.
    OwnedStatus warned(3);
    EXPECT_TRUE(store.copyTo(warned));
    EXPECT_EQ(warned.code, -7);
    EXPECT_EQ(warned.text(), R"({"first":1})");
    OwnedStatus failed(-1);
    EXPECT_FALSE(store.copyTo(failed));
    EXPECT_EQ(failed.code, -1);

    store.clear();
    EXPECT_EQ(store.code(), 0);
    // A null buffer of size 0 asks only for the size: "{}" and its terminator make 3.
    EXPECT_EQ(store.copyJson(nullptr, 0), 3u);
    EXPECT_EQ(store.json(), "{}");
    EXPECT_TRUE(store.store(OwnedStatus(-8, R"({"again":1})")));
    EXPECT_EQ(store.json(), R"({"again":1})");
}

TEST(ErrorStore, CopyJsonCutsToTheBuffer) {
    atat::ErrorStore store;
    store.store(OwnedStatus(-1, R"({"k":"value"})"));
    // 13 characters plus the terminator, so 14.
    const unsigned long needed = std::string(R"({"k":"value"})").size() + 1;
    struct Case {
        unsigned long size;
        const char* expected;
    };
    // Size 5 leaves room for four characters and the terminator; size 1 for the terminator alone.
    const Case cases[] = {{1, ""}, {5, R"({"k")"}, {needed, R"({"k":"value"})"},
                          {needed + 10, R"({"k":"value"})"}};
    for (const Case& c : cases) {
        // Filled with 'x' so that a missing terminator would show in the comparison.
        std::string buffer(needed + 10, 'x');
        EXPECT_EQ(store.copyJson(buffer.data(), c.size), needed) << c.size;
        EXPECT_STREQ(buffer.c_str(), c.expected) << c.size;
    }
    std::string untouched(4, 'x');
    // With size 0 not even a terminator may be written.
    EXPECT_EQ(store.copyJson(untouched.data(), 0), needed);
    EXPECT_EQ(untouched, "xxxx");
}

}  // namespace
