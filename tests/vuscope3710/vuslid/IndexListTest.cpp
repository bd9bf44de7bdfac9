/*
 * Checks how a text such as "0-2,5" becomes a list of indices, and how such a list becomes channel
 * names. parseIndicesString does the first step under a limit given by its caller.
 * channelNamesFromIndexList adds the second, asking a getter for the name of one index after
 * another. Here the getter ends in FakeChannelNames, whose static settings make a chosen index
 * fail or warn.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vuscope3710/vuslid/SidlTesting.h"
#include "vuslid/getChannelNameFromString/ChannelNameFromIndexGetter.h"
#include "vuslid/indexParser/parseIndicesString.h"

namespace vuslid {
namespace index_list_test {

namespace {

using testing::OwnedStatus;
using testing::readStatus;

constexpr int32_t kBadName = static_cast<int32_t>(0xBFFA0054);
constexpr int32_t kNoIndex = static_cast<int32_t>(0xBFFA003D);

// Ranges include both ends, use '-' or ':' and may run downwards. A blank is allowed after the
// range sign but not before it: "0 -2" is refused once 0 has been stored. A trailing comma passes
// and a leading one does not. Indices stored before an error stay, and "1-x" leaves 1 and a 0.
TEST(IndexList, ParsesOrRefusesEachList) {
    struct Case {
        const char* text;
        int32_t code;
        std::vector<uint32_t> indices;  // also what stays after an error
    };
    const std::vector<Case> cases = {
        {"0-2", 0, {0, 1, 2}},
        {"2:0", 0, {2, 1, 0}},
        {"1,1", 0, {1, 1}},
        {"0- 2", 0, {0, 1, 2}},
        {"3,", 0, {3}},
        {" 4 , 5 ", 0, {4, 5}},
        {"4294967295", 0, {4294967295u}},
        {"0 -2", kBadName, {0}},
        {"", kNoIndex, {}},
        {"   ", kNoIndex, {}},
        {nullptr, kNoIndex, {}},
        {"a", kBadName, {}},
        {"-1", kBadName, {}},
        {",1", kBadName, {}},
        {"1-x", kBadName, {1, 0}},
        // Beyond 32 bits, or a range wider than the limit, is refused.
        {"4294967296", kBadName, {}},
        {"99999999999999999999999", kBadName, {}},
        {"0-4294967295", kBadName, {}},
        {"5,0-2000", kBadName, {5}},
    };
    // Limits how many indices a range may span, not how large an index may be: "4294967295" alone
    // is accepted. "0-4294967295" spans 2^32 indices, a count that would wrap to 0 in 32 bits.
    constexpr uint32_t kCount = 1024;  // the names the lists select from
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        OwnedStatus status;
        vuhtl::Vector<uint32_t> indices;
        parseIndicesString(c.text, indices, status, kCount);
        EXPECT_EQ(status.code, c.code);
        EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.end()), c.indices);
        if (c.code == kBadName) {
            const auto raised = readStatus(status);
            EXPECT_EQ(raised.errorConstant, "ivierrors::ERR_BAD_CHANNEL_NAME");
            EXPECT_EQ(raised.translator, "mxlator_vuDavuv");
        }
        // A list without an index gives the bare code, with no JSON text attached.
        if (c.code == kNoIndex) {
            EXPECT_EQ(status.jsonText(), nullptr);
        }
    }
}

TEST(IndexList, RangesAreBoundedByTheCallersLimit) {
    OwnedStatus status;
    vuhtl::Vector<uint32_t> indices;
    // "3-0" spans four indices, exactly the limit, while "4-0" spans five.
    parseIndicesString("3-0", indices, status, 4);
    EXPECT_EQ(status.code, 0);
    parseIndicesString("4-0", indices, status, 4);
    EXPECT_EQ(status.code, kBadName);
}

TEST(IndexList, TheWholeListIsBoundedByTheCountAndItsLength) {
    // 140 KB of full ranges would select 20 M indices.
    std::string list;
    while (list.size() < 140 * 1024) list += "0-1023,";
    OwnedStatus status;
    vuhtl::Vector<uint32_t> indices;
    parseIndicesString(list.c_str(), indices, status, 1024);
    EXPECT_EQ(status.code, kBadName);
    // The bound on the total is the count plus the length of the text. This list is 143360
    // characters long, so at most 144384 indices may be stored before the refusal.
    EXPECT_LE(indices.size(), 1024 + list.size());

    // Repeats within the bound stay, as do many plain numbers.
    OwnedStatus repeated;
    // Nine characters and a count of 4 allow 13 indices, and this list has nine. The vector still
    // belongs to the call before, so the exact comparison also shows that parsing starts by
    // emptying it.
    parseIndicesString("0-3,3-0,1", indices, repeated, 4);
    EXPECT_EQ(repeated.code, 0);
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.end()),
              (std::vector<uint32_t>{0, 1, 2, 3, 3, 2, 1, 0, 1}));
    std::string plain;
    for (int i = 0; i < 5000; ++i) plain += "1,";
    OwnedStatus many;
    parseIndicesString(plain.c_str(), indices, many, 4);
    EXPECT_EQ(many.code, 0);
    EXPECT_EQ(indices.size(), 5000u);
}

// The driver's channel-name function over channels "0".."3" (one-based index),
// with a warning or an error for the indices a test picks.
struct FakeChannelNames {
    // Works in two steps, as the getter needs it: size 0 asks for the space including the NUL, and
    // a second call copies the name. Numbers are one-based, so index 1 gives "0". For emptyIndex
    // the space is 1, a NUL alone, which means an empty name.
    static int32_t call(uint32_t, int32_t index, int32_t size, char* buffer) {
        if (index < 1 || index > 4) return static_cast<int32_t>(0xBFFA0020);
        if (index == emptyIndex) return size == 0 ? 1 : 0;
        const std::string name = std::to_string(index - 1);
        if (size == 0) return static_cast<int32_t>(name.size() + 1);
        std::strncpy(buffer, name.c_str(), static_cast<size_t>(size));
        return index == warningIndex ? 0x3FFA0001 : 0;
    }
    // Static because call is handed over as a plain function and has no object to read from. The
    // value -1 switches a setting off, as it matches no index from 1 to 4.
    static inline int32_t emptyIndex = -1;
    static inline int32_t warningIndex = -1;
};

struct ChannelNames : ::testing::Test {
    // The settings outlive a test, so they are reset here, also after a test that failed halfway.
    void TearDown() override {
        FakeChannelNames::emptyIndex = -1;
        FakeChannelNames::warningIndex = -1;
    }
    std::string names(const char* list, OwnedStatus& status) {
        // The getter is given the adapter's address, so the adapter is declared first and
        // destroyed last.
        GetChannelNameAdapter adapter(FakeChannelNames::call);
        ChannelNameFromIndexGetter getter(&adapter, 7);
        vuhtl::String out;
        channelNamesFromIndexList(list, getter, out, status, 4);
        return out.c_str();
    }
};

TEST_F(ChannelNames, JoinsTheNamesOfTheListedIndices) {
    OwnedStatus status;
    EXPECT_EQ(names("1,3", status), "1,3");
    EXPECT_EQ(names("3-2", status), "3,2");
    EXPECT_EQ(status.code, 0);
}

TEST_F(ChannelNames, StopsAtTheFirstFailureKeepingTheNamesBefore) {
    OwnedStatus status;
    // Index 9 is asked for as 10, which the fake refuses. The 0 after it is not looked up, so the
    // result ends with "2".
    EXPECT_EQ(names("2,9,0", status), "2");
    const auto raised = readStatus(status);
    EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA0020));
    EXPECT_EQ(raised.errorConstant, "bufferSize");

    // One-based, so this is index 1 of the list. The name "0" before it is kept, and the empty
    // name itself is an error. The setting is cleared again below, because the warned list
    // contains the same index.
    FakeChannelNames::emptyIndex = 2;
    OwnedStatus empty;
    EXPECT_EQ(names("0,1", empty), "0");
    EXPECT_EQ(empty.code, -52003);

    // A warning is passed on; the names, the warned one included, are kept.
    FakeChannelNames::emptyIndex = -1;
    FakeChannelNames::warningIndex = 1;
    OwnedStatus warned;
    EXPECT_EQ(names("0,1", warned), "0,1");
    EXPECT_EQ(warned.code, 0x3FFA0001);
}

// The number passes the parser, as it fits 32 bits and is no range. The lookup has to refuse it,
// with the code the fake gives for numbers outside 1 to 4. Adding one for the one-based call must
// not lead to a valid channel.
TEST_F(ChannelNames, TheLargestIndexDoesNotWrapToChannelZero) {
    OwnedStatus status;
    names("4294967295", status);
    EXPECT_EQ(status.code, static_cast<int32_t>(0xBFFA0020));
}

}  // namespace

}  // namespace index_list_test
}  // namespace vuslid
