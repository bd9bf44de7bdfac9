/*
 * Checks how channel lists become ordered channel indices, and which error each malformed list
 * raises. The fixture's parser works on text that may carry a device prefix and answers queries
 * about the last selection, while ChannelParser is also tested alone on bare names. A parser is
 * reused for several lists, so each parse has to replace what the one before it left. Errors are
 * compared by code and, where a case asks for it, by the details that readStatus extracts from the
 * status.
 */
#include "vuslid/FullyQualifiedChannelParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vuscope3710/vuslid/SidlTesting.h"

namespace vuslid {
namespace {

using testing::FixedRepCapInfo;
using testing::OwnedStatus;
using testing::readStatus;

// The top bit is set in all four codes, so they are negative as int32_t; the table test relies on
// this when it picks the failing rows with code < 0.
constexpr int32_t kBadName = static_cast<int32_t>(0xBFFA0054);
constexpr int32_t kUnknownName = static_cast<int32_t>(0xBFFA0020);
constexpr int32_t kDuplicate = static_cast<int32_t>(0xBFFA003E);
constexpr int32_t kNoDevice = static_cast<int32_t>(0xBFFA917F);

// One device entry "Dev1" over the channels 0..3.
struct Dev1Parser : ::testing::Test {
    // Fails the running test if the query itself reports an error, so an empty result means an
    // empty selection and not a refused call.
    std::vector<uint32_t> indices() {
        OwnedStatus status;
        vuhtl::Vector<uint32_t> out;
        parser.getChannelIndices("Dev1", out, status);
        EXPECT_EQ(status.code, 0);
        return {out.begin(), out.end()};
    }
    std::string qualifiedList() {
        OwnedStatus status;
        vuhtl::String list;
        parser.getQualifiedChannelList(list, status);
        return list.c_str();
    }

    // Members are initialised in declaration order, and the parser takes the address of info and
    // writes to constructed, so both must stay declared before it.
    FixedRepCapInfo info = FixedRepCapInfo::numbered(4);
    OwnedStatus constructed;
    FullyQualifiedChannelParser parser{"Dev1", &info, constructed};
};

// An empty usage means that the row does not check the entries, not that the error carries none.
struct ListCase {
    const char* text;
    int32_t code;
    std::vector<uint32_t> selected;  // channel indices of Dev1 on success
    std::string usage;               // "key=value" of the error's usage entry
};

TEST_F(Dev1Parser, SelectsOrRefusesEachList) {
    // A range keeps its direction, so "3-1" gives 3, 2, 1. One trailing comma is accepted, but a
    // leading or doubled one is not. Duplicates are found after ranges are expanded: "0-2,1"
    // covers 0, 1 and 2, so the later 1 is refused. "Dev1/" is an error while "Dev1/   " selects
    // nothing, and a name without a prefix, as in "Dev1/0, 3", still selects in Dev1.
    const std::vector<ListCase> cases = {
        {"3-1", 0, {3, 2, 1}, ""},
        {"1:3", 0, {1, 2, 3}, ""},
        {"0 - 2", 0, {0, 1, 2}, ""},
        {"dev1/2", 0, {2}, ""},
        {"DEV1 /2", 0, {2}, ""},
        {"0,1,", 0, {0, 1}, ""},
        {"   ", 0, {}, ""},
        {"Dev1/   ", 0, {}, ""},
        {"Dev1/0, 3", 0, {0, 3}, ""},
        {"Dev2/2", kNoDevice, {}, "kUsageTypeDevice=Dev2"},
        {"0,,1", kBadName, {}, ""},
        {",0", kBadName, {}, ""},
        {"0,0", kDuplicate, {}, "kUsageTypeChannelName=0"},
        {"Dev1/0,0", kDuplicate, {}, "kUsageTypeChannelName=0"},
        {"0-2,1", kDuplicate, {}, "kUsageTypeChannelName=1"},
        {"0 1", kBadName, {}, "kUsageTypeChannelName=0 1"},
        {"2-", kBadName, {}, "kUsageTypeChannelName=2-"},
        {"7", kUnknownName, {}, "kUsageTypeChannelName=7"},
        {"Dev1/7", kUnknownName, {}, "kUsageTypeChannelName=Dev1/7"},
        {"/1", kBadName, {}, "kUsageTypeChannelName=/1"},
        {"Dev1/", kBadName, {}, "kUsageTypeChannelName=Dev1/"},
        {"0-\xff", kBadName, {}, ""},
        {"\xc3\xa9", kBadName, {}, ""},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.text);
        OwnedStatus status;
        parser.parse(c.text, true, status);
        const auto raised = readStatus(status);
        EXPECT_EQ(raised.code, c.code);
        if (c.code == 0) {
            // The selection is compared only after success; what a refused list leaves selected is
            // not pinned down here.
            EXPECT_EQ(indices(), c.selected);
        }
        if (!c.usage.empty()) {
            EXPECT_EQ(raised.entries, std::vector<std::string>{c.usage});
        }
        if (c.code < 0) {
            EXPECT_EQ(raised.component, "vuscope3710");
            EXPECT_EQ(raised.translator, "mxlator_vuDavuv");
            // Only the missing device has a constant of its own; bad, unknown and duplicate names
            // all arrive as "statusCode". ChannelParser used alone names a separate constant for
            // each of them.
            EXPECT_EQ(raised.errorConstant, c.code == kNoDevice
                                                ? "vumxl::kErrorDeviceEntryNotFound"
                                                : "statusCode");
        }
    }
}

TEST_F(Dev1Parser, EmptyTextSelectsEverythingOnlyWhenAsked) {
    OwnedStatus status;
    parser.parse(nullptr, true, status);
    EXPECT_EQ(indices(), (std::vector<uint32_t>{0, 1, 2, 3}));
    // The parse before this one selected all four channels, so an empty result also shows that the
    // old selection was dropped.
    parser.parse("", false, status);
    EXPECT_TRUE(indices().empty());
    EXPECT_EQ(status.code, 0);
}

TEST_F(Dev1Parser, AnswersQuestionsAboutTheSelection) {
    OwnedStatus status;
    // Given out of numeric order on purpose: the answers below must follow the order of the text
    // and not sort it.
    parser.parse("2,0", true, status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(qualifiedList(), "Dev1/2,Dev1/0");
    EXPECT_EQ(indices(), (std::vector<uint32_t>{2, 0}));

    vuhtl::Vector<vuhtl::String> names;
    parser.getDeviceNames(names, status);
    // ASSERT stops the test here, because names[0] is read next.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_STREQ(names[0].c_str(), "Dev1");
    vuhtl::String list;
    parser.getChannelList("DEV1", list, status);
    EXPECT_STREQ(list.c_str(), "2,0");
    parser.getQualifiedChannelNames(names, status);
    // names still held "Dev1" from the earlier query, so a size of 2 shows that the output is
    // replaced and not appended to.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_STREQ(names[1].c_str(), "Dev1/0");
    EXPECT_EQ(status.code, 0);

    parser.getChannelList(nullptr, list, status);  // does nothing
    EXPECT_EQ(status.code, 0);
    parser.getChannelNames("Dev9", names, status);
    const auto raised = readStatus(status);
    EXPECT_EQ(raised.code, kNoDevice);
    EXPECT_EQ(raised.entries, std::vector<std::string>{"kUsageTypeDevice=Dev9"});
}

TEST(ChannelParser, ParsesNamedChannelsAndKeepsTheFailingText) {
    // Indices are positions in this list, so "ch3-ch1" becomes 2, 1, 0, with names matched
    // regardless of case.
    const FixedRepCapInfo info({"CH1", "CH2", "CH3"});
    ChannelParser parser(&info);
    OwnedStatus status;
    parser.parse("ch3-ch1", status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(std::vector<uint32_t>(parser.indices().begin(), parser.indices().end()),
              (std::vector<uint32_t>{2, 1, 0}));

    struct Case {
        const char* text;
        int32_t code;
        const char* errorText;
        const char* constant;
    };
    const Case cases[] = {
        {"CH1, CH4", kUnknownName, "CH4", "ivierrors::ERR_UNKNOWN_CHANNEL_NAME"},
        {"CH1:CH2,CH2", kDuplicate, "CH2", "ivierrors::ERR_DUPLICATE_CHANNEL_STRING"},
        {"CH1 x,CH2", kBadName, "CH1 x", "ivierrors::ERR_BAD_CHANNEL_NAME"},
        {"CH1-,CH2", kBadName, "CH1-", "ivierrors::ERR_BAD_CHANNEL_NAME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        OwnedStatus failed;
        parser.parse(c.text, failed);
        EXPECT_EQ(failed.code, c.code);
        // The error text is the one entry that failed, without the space before it: "CH1, CH4"
        // leaves "CH4". In "CH1:CH2,CH2" it is the repeated name, not the range.
        EXPECT_STREQ(parser.errorText().c_str(), c.errorText);
        EXPECT_EQ(readStatus(failed).errorConstant, c.constant);
    }
    OwnedStatus cleared;
    parser.parse(static_cast<const char*>(nullptr), cleared);
    // The last row left "CH1-" as the error text, so parsing null must clear that as well as the
    // selection.
    EXPECT_TRUE(parser.indices().empty());
    EXPECT_STREQ(parser.errorText().c_str(), "");
}

TEST(FullyQualifiedChannelParser, AnInformationThatFailedToLoadSelectsNothing) {
    // Reports the invalid marker in place of a channel count. Null text with the flag set asks for
    // every channel, so a parser that took the marker for a real count would try to select that
    // many.
    struct Invalid : FixedRepCapInfo {
        Invalid() : FixedRepCapInfo({}) {}
        uint32_t count() const override { return kInvalidRepCapCount; }
    } info;
    OwnedStatus status;
    FullyQualifiedChannelParser parser("Dev1", &info, status);
    parser.parse(nullptr, true, status);
    vuhtl::String list;
    parser.getQualifiedChannelList(list, status);
    // Selecting nothing is the whole effect: neither construction, parse nor query may raise an
    // error.
    EXPECT_EQ(status.code, 0);
    EXPECT_STREQ(list.c_str(), "");
}

}  // namespace
}  // namespace vuslid
