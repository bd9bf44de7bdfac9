// Channel and stream list parsers bound to a session.
#include "vuDavuvCommon/RepCapParser.h"

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "vuscope3710/DriverSessionTesting.h"

namespace vuscopecommon {
namespace {

constexpr ViStatus kUnknownChannelName = static_cast<ViStatus>(0xBFFA0020u);
constexpr ViStatus kBadSyntax = static_cast<ViStatus>(0xBFFA0054u);

// A two-channel session ("0", "1") with two streams.
class RepCapParserTest : public vutest::DriverSessionTest {
  protected:
    // Both tables must be in the engine before a test builds its parser, because the parsers take
    // their valid names from the session.
    void SetUp() override {
        DriverSessionTest::SetUp();
        ASSERT_EQ(Ivi_BuildChannelTable(vi_, "0,1", VI_FALSE, VI_NULL), VI_SUCCESS);
        ASSERT_EQ(Ivi_BuildRepCapTable(vi_, "P2PStreams", "0,1"), VI_SUCCESS);
    }

    // Copies the parser's current selection into standard strings, so that the tests can compare
    // it as a whole; it does not parse anything itself.
    std::vector<std::string> names(tRepCapParser& parser) {
        vuhtl::Vector<vuhtl::String> found;
        vutest::OwnedStatus status;
        parser.getNames(found, status);
        EXPECT_EQ(status.code, 0);
        std::vector<std::string> out;
        for (size_t i = 0; i < found.size(); ++i) out.emplace_back(found[i].c_str());
        return out;
    }
    std::string elaboration() { return takeError(vi_).elaboration; }
};

// Null and the empty text mean the same here: both select "0" and "1".
TEST_F(RepCapParserTest, EmptyListSelectsEveryChannelInIndexOrder) {
    vutest::OwnedStatus status;
    tDavuvChannelParser parser(vi_, "PXI1Slot2", status);
    ASSERT_EQ(status.code, 0);
    // The cast gives both entries the type const char*; with a bare nullptr the element type of
    // the braced list could not be deduced.
    for (const char* list : {static_cast<const char*>(nullptr), ""}) {
        // Selecting only "1" first makes sure the empty list replaces an earlier selection instead
        // of leaving it.
        EXPECT_EQ(parser.parse("1"), 0);
        EXPECT_EQ(parser.parse(list), 0);
        EXPECT_EQ(names(parser), (std::vector<std::string>{"0", "1"}));
        vutest::OwnedStatus counting;
        EXPECT_EQ(parser.countNames(counting), 2);
    }
}

// The device prefix of "PXI1Slot2/0" is accepted and left out of the name. Names and indices both
// keep the order of the list, so "1" with index 1 comes first.
TEST_F(RepCapParserTest, ListOrderAndIndices) {
    vutest::OwnedStatus status;
    tDavuvChannelParser parser(vi_, "PXI1Slot2", status);
    EXPECT_EQ(parser.parse("1,PXI1Slot2/0"), 0);
    EXPECT_EQ(names(parser), (std::vector<std::string>{"1", "0"}));
    vuhtl::Vector<uint32_t> indices;
    parser.getIndices(indices, status);
    ASSERT_EQ(indices.size(), 2u);
    EXPECT_EQ(indices[0], 1u);
    EXPECT_EQ(indices[1], 0u);
}

// The text is well formed but names no channel, so the elaboration adds a second line with the
// names that would be accepted.
TEST_F(RepCapParserTest, UnknownChannelGivesTwoLines) {
    vutest::OwnedStatus status;
    tDavuvChannelParser parser(vi_, "PXI1Slot2", status);
    EXPECT_EQ(parser.parse("7"), kUnknownChannelName);
    EXPECT_EQ(elaboration(),
              "The channel list is not valid: 7\nValid channel names: 0,1\n");
}

TEST_F(RepCapParserTest, BadSyntaxGivesTheFirstLineOnly) {
    vutest::OwnedStatus status;
    tDavuvChannelParser parser(vi_, "PXI1Slot2", status);
    const ViStatus result = parser.parse("0,,");
    // Only the sign is checked, because the exact code of the parse is not part of what this test
    // fixes.
    EXPECT_LT(result, 0);
    const std::string text = elaboration();
    EXPECT_EQ(text, "The channel list is not valid: 0,,\n");
    vutest::OwnedStatus syntax;
    syntax.setCode(kBadSyntax);
    // checkStatus is handed a status but no list, so the "0,," in the text below must come from
    // what the parser kept of its last parse.
    EXPECT_EQ(parser.checkStatus(syntax), kBadSyntax);
    EXPECT_EQ(elaboration(), "The channel list is not valid: 0,,\n");
}

// The code is above zero and thus a warning. The channel parser turns it into 0, while the stream
// parser returns it unchanged.
TEST_F(RepCapParserTest, WarningsAreDroppedByTheChannelParserOnly) {
    vutest::OwnedStatus status;
    tDavuvChannelParser channels(vi_, "PXI1Slot2", status);
    tP2PStreamListParser streams(vi_, 2, "PXI1Slot2", status);
    ASSERT_EQ(status.code, 0);
    vutest::OwnedStatus warning;
    warning.setCode(0x3FFA0001);
    EXPECT_EQ(channels.checkStatus(warning), 0);
    EXPECT_EQ(streams.checkStatus(warning), 0x3FFA0001);
}

// The unknown stream "5" still returns its error code, but the unchanged call count shows that the
// stream parser records no elaboration for it.
TEST_F(RepCapParserTest, StreamParserPassesErrorsBare) {
    vutest::OwnedStatus status;
    tP2PStreamListParser streams(vi_, 2, "PXI1Slot2", status);
    const int calls = IviStandIn_CallCount("Ivi_SetErrorInfo");
    EXPECT_EQ(streams.parse("1,0"), 0);
    EXPECT_EQ(names(streams), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(streams.parse("5"), kUnknownChannelName);
    EXPECT_EQ(IviStandIn_CallCount("Ivi_SetErrorInfo"), calls);
}

// What a parse leaves: its status, the error information it recorded, the
// names, indices and count of its selection.
struct ParseOutcome {
    ViStatus status = 0;
    std::string elaboration;
    std::vector<std::string> names;
    std::vector<uint32_t> indices;
    int count = 0;

    // The defaulted comparison covers each field in turn, so a field added later is compared
    // without a change here.
    bool operator==(const ParseOutcome&) const = default;
};

// Lets the test framework print both outcomes in readable form when a step differs.
std::ostream& operator<<(std::ostream& out, const ParseOutcome& o) {
    out << "status " << o.status << ", error \"" << o.elaboration << "\", names";
    for (const std::string& name : o.names) out << ' ' << name;
    out << ", indices";
    for (const uint32_t index : o.indices) out << ' ' << index;
    return out << ", count " << o.count;
}

// A parser that parses list after list keeps the selection of a list of the
// same text as the last one accepted instead of parsing it again: each step
// must give what a parser that never parsed before gives.
TEST_F(RepCapParserTest, RepeatedListsGiveWhatAFreshParseGives) {
    // Parses one list and collects all that a caller can observe of the result.
    const auto outcome = [this](tRepCapParser& parser, const char* list) {
        ParseOutcome o;
        o.status = parser.parse(list);
        // The error text is fetched only after a failure; after success it stays empty, so two
        // good outcomes do not differ by it.
        o.elaboration = o.status < 0 ? elaboration() : std::string();
        // After a refusal the names, indices and count keep their defaults, so the selection left
        // in the parser is not compared.
        if (o.status < 0) return o;
        o.names = names(parser);
        vutest::OwnedStatus status;
        vuhtl::Vector<uint32_t> indices;
        parser.getIndices(indices, status);
        EXPECT_EQ(status.code, 0);
        o.indices.assign(indices.begin(), indices.end());
        o.count = parser.countNames(status);
        return o;
    };
    // Repeats of an accepted list, of a refused one, of a list after a
    // refusal, texts of the same selection, the empty and the null list.
    const char* const steps[] = {
        "0,1", "0,1", "1,0", "1,0", "0,1", "7",   "7",          "0,1", "0,1",
        "0,0", "0,0", "0,1", "",    "",    "0",   nullptr,      "",    nullptr,
        "1",   "1 ",  " 1",  "1",   "0-1", "0-1", "PXI1Slot2/1", "1",  "Other/1",
        "1",   "0,,", "0,1", "0,1",
    };
    vutest::OwnedStatus status;
    // This one parser lives through all the steps, so a selection wrongly kept from an earlier
    // list would show up in a later step.
    tDavuvChannelParser remembering(vi_, "PXI1Slot2", status);
    ASSERT_EQ(status.code, 0);
    for (size_t i = 0; i < std::size(steps); ++i) {
        const char* list = steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + ": " + (list ? '"' + std::string(list) + '"' : "null"));
        // The whole outcome, error text included, is taken before the fresh parser runs, because
        // both parsers record their errors on the same session.
        const ParseOutcome kept = outcome(remembering, list);
        vutest::OwnedStatus freshStatus;
        // Built anew in each step, so it has no earlier list that could influence the result.
        tDavuvChannelParser fresh(vi_, "PXI1Slot2", freshStatus);
        ASSERT_EQ(freshStatus.code, 0);
        EXPECT_EQ(kept, outcome(fresh, list));
    }
}

// Spaces and tabs count as blank just like null and the empty text; one other character anywhere
// makes the list not blank.
TEST(RepCapParser, BlankLists) {
    EXPECT_TRUE(tRepCapParser::isBlankList(nullptr));
    EXPECT_TRUE(tRepCapParser::isBlankList(""));
    EXPECT_TRUE(tRepCapParser::isBlankList(" \t"));
    EXPECT_FALSE(tRepCapParser::isBlankList(" a"));
}

}  // namespace
}  // namespace vuscopecommon
