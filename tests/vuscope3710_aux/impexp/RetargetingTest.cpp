/*
 * Checks how instrument names in attribute values are moved from a document's instruments to a
 * session's. RetargetingMaps pairs two channel lists by position, and its replaceInstrumentLists
 * extends two instrument lists with matching engine entries. Those parallel lists then serve as
 * keys and values for FullyQualifiedAttributeValueRetargeter, which rewrites terminal names or
 * channel lists, while AttributeValueRetargeterMap picks the retargeter for an attribute id.
 * Results are compared as exact strings, so blanks count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "impexp/importexport/AttributeValueRetargeterMap.h"
#include "impexp/importexport/FullyQualifiedAttributeValueRetargeter.h"
#include "impexp/importexport/RetargetingMaps.h"
#include "vuscope3710_aux/AuxTesting.h"

namespace {

using Names = std::vector<std::string>;
using ChannelMap = std::map<std::string, std::string>;

// keys[i] is replaced by values[i]. Only the start of values is passed on, so it must hold at
// least as many names as keys.
std::string retarget(const impexp::AttributeValueRetargeterInterface<std::string>& retargeter,
                     const Names& keys, const Names& values, const std::string& value) {
    return retargeter.retarget(keys.begin(), keys.end(), values.begin(), "0", value);
}

const impexp::FullyQualifiedAttributeValueRetargeter kTerminalNames{false};
const impexp::FullyQualifiedAttributeValueRetargeter kChannelLists{true};

// Terminal names are handled one by one: blanks are trimmed, empty entries dropped and the rest
// joined with a bare comma, and only a name with a leading slash and a part after the instrument
// is rewritten. A channel list is all or nothing: in "DavuvA/0,DavuvC/1" the unpaired DavuvC keeps
// DavuvA/0 as it was too, and a list left alone keeps its blanks.
TEST(FullyQualifiedAttributeValueRetargeterTest, RewritesTheDocumentInstrument) {
    const struct {
        bool channelList;
        const char* value;
        const char* result;
    } cases[] = {
        {false, "/DavuvA/TrigOut", "/DavuvB/TrigOut"},
        {false, "/davuva/TrigOut", "/DavuvB/TrigOut"},
        {false, "/scopea/TrigOut", "/scopea/TrigOut"},
        {false, " /DavuvA/TrigOut , ,TrigIn", "/DavuvB/TrigOut,TrigIn"},
        {false, "/DavuvC/TrigOut", "/DavuvC/TrigOut"},
        {false, "/DavuvA/Engine0/SampleClock", "/DavuvB/Engine0/SampleClock"},
        {false, "/A", "/A"},
        {false, "/DavuvA", "/DavuvA"},
        {false, "", ""},
        {true, "DavuvA/0, DavuvA/1", "DavuvB/0,DavuvB/1"},
        {true, "davuvA/0, DAVUVA/1", "DavuvB/0,DavuvB/1"},
        {true, "DavuvC/0, DavuvC/1", "DavuvC/0, DavuvC/1"},
        {true, "DavuvA/0,DavuvC/1", "DavuvA/0,DavuvC/1"},
        {true, " , ,", " , ,"},
        {true, "", ""},
        {false, "DavuvA/0, DavuvA/1", "DavuvA/0,DavuvA/1"},
    };
    const Names keys{"DavuvA"};
    const Names values{"DavuvB"};
    for (const auto& c : cases) {
        const auto& retargeter = c.channelList ? kChannelLists : kTerminalNames;
        EXPECT_EQ(retarget(retargeter, keys, values, c.value), c.result)
            << (c.channelList ? "channel list " : "terminal names ") << '"' << c.value << '"';
    }
}

// Both keys match, since case is ignored, so the order of the pairs decides.
TEST(FullyQualifiedAttributeValueRetargeterTest, FirstPairingOfAnInstrumentWins) {
    const Names keys{"DavuvA", "davuva"};
    const Names values{"First", "Second"};
    EXPECT_EQ(retarget(kTerminalNames, keys, values, "/DAVUVA/TrigOut"), "/First/TrigOut");
    EXPECT_EQ(retarget(kChannelLists, keys, values, "davuvA/3"), "First/3");
}

// Without pairs, terminal names are still split and rejoined, whereas a channel list comes back
// verbatim.
TEST(FullyQualifiedAttributeValueRetargeterTest, NoPairsKeepsNamesButDropsBlanks) {
    const Names none;
    EXPECT_EQ(retarget(kTerminalNames, none, none, " /DavuvA/TrigOut , "), "/DavuvA/TrigOut");
    EXPECT_EQ(retarget(kChannelLists, none, none, "DavuvA/0, DavuvA/1"), "DavuvA/0, DavuvA/1");
}

// An empty or null list on either side means no pairing, not a count mismatch: "DavuvA/0" against
// "" raises nothing. The instrument lists can serve all rounds because each leaves them unchanged.
TEST(RetargetingMapsTest, EmptyChannelListsPairNothing) {
    Names documentInstruments{"DavuvA", "DavuvC"};
    Names sessionInstruments{"DavuvB"};
    for (const auto& [document, session] : std::vector<std::pair<const char*, const char*>>{
             {"", ""}, {"DavuvA/0", ""}, {"", "DavuvB/0"}, {nullptr, "DavuvB/0"}}) {
        impexp::RetargetingMaps maps(document, session, documentInstruments, sessionInstruments);
        EXPECT_TRUE(maps.channelMap().empty());
        maps.replaceInstrumentLists(documentInstruments, sessionInstruments);
        EXPECT_EQ(documentInstruments, (Names{"DavuvA", "DavuvC"}));
        EXPECT_EQ(sessionInstruments, Names{"DavuvB"});
    }
}

TEST(RetargetingMapsTest, SwappedChannelsPairEnginesCrosswise) {
    Names documentInstruments{"DavuvA"};
    Names sessionInstruments{"DavuvB"};
    impexp::RetargetingMaps maps("DavuvA/0,DavuvA/1", "DavuvB/1,DavuvB/0", documentInstruments,
                                 sessionInstruments);
    EXPECT_EQ(maps.channelMap(), (ChannelMap{{"DavuvA/0", "DavuvB/1"}, {"DavuvA/1", "DavuvB/0"}}));
    maps.replaceInstrumentLists(documentInstruments, sessionInstruments);
    // Channel n gives the entry Engine n, appended after the plain instrument. An index still
    // names one pair in both lists: DavuvA/0 goes to DavuvB/1, so DavuvA/Engine0 stands opposite
    // DavuvB/Engine1.
    EXPECT_EQ(documentInstruments, (Names{"DavuvA", "DavuvA/Engine0", "DavuvA/Engine1"}));
    EXPECT_EQ(sessionInstruments, (Names{"DavuvB", "DavuvB/Engine1", "DavuvB/Engine0"}));
    // The engine's own pair wins although the plain DavuvA pair comes earlier in the lists.
    EXPECT_EQ(retarget(kTerminalNames, documentInstruments, sessionInstruments,
                       "/DavuvA/Engine0/SampleClock"),
              "/DavuvB/Engine1/SampleClock");
    // Engine7 has no pair, so the plain instrument pair applies and the engine part is kept.
    EXPECT_EQ(retarget(kTerminalNames, documentInstruments, sessionInstruments,
                       "/DavuvA/Engine7/SampleClock"),
              "/DavuvB/Engine7/SampleClock");
}

// Counted, the blank entry would make three channels against two and shift DavuvA/1 out of its
// place.
TEST(RetargetingMapsTest, EmptyEntriesAreSkippedBeforeCounting) {
    impexp::RetargetingMaps maps("DavuvA/0, ,DavuvA/1", "DavuvB/0,DavuvB/1", {}, {});
    EXPECT_EQ(maps.channelMap(), (ChannelMap{{"DavuvA/0", "DavuvB/0"}, {"DavuvA/1", "DavuvB/1"}}));
}

TEST(RetargetingMapsTest, CountMismatchNamesBothListsSessionFirst) {
    const auto raised = auxtest::raised(
        [] { impexp::RetargetingMaps maps("DavuvA/0,DavuvA/1", "DavuvB/0", {}, {}); });
    EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA87B0u));
    EXPECT_EQ(raised.errorConstant, "errors::incompatibleSessionChannels");
    EXPECT_EQ(raised.file, "impexp/importexport/RetargetingMaps");
    EXPECT_EQ(raised.line, 37);
    EXPECT_EQ(raised.component, "vuscope3710_aux");
    EXPECT_EQ(raised.translator, "mxlator_vuDavuv");
    EXPECT_EQ(raised.entries,
              (Names{"impexp_kUsageTypeAttributeConfigurationSessionChannels=DavuvB/0/string",
                     "impexp_kUsageTypeExpectedSessionChannels=DavuvA/0,DavuvA/1/string"}));
}

// Both lists count two, so nothing is raised. The later pair replaces the earlier one, leaving
// DavuvA/0 with Y/1 and a single engine pair. Y comes from the channel itself, though the session
// list holds only X.
TEST(RetargetingMapsTest, RepeatedDocumentChannel) {
    Names documentInstruments{"DavuvA"};
    Names sessionInstruments{"X"};
    impexp::RetargetingMaps maps("DavuvA/0,DavuvA/0", "X/0,Y/1", documentInstruments,
                                 sessionInstruments);
    EXPECT_EQ(maps.channelMap(), (ChannelMap{{"DavuvA/0", "Y/1"}}));
    maps.replaceInstrumentLists(documentInstruments, sessionInstruments);
    EXPECT_EQ(documentInstruments, (Names{"DavuvA", "DavuvA/Engine0"}));
    EXPECT_EQ(sessionInstruments, (Names{"X", "Y/Engine1"}));
}

// A channel without an instrument name borrows the single one in its list, so "0" against "1"
// pairs DavuvA/Engine0 with DavuvB/Engine1.
TEST(RetargetingMapsTest, BareChannelsTakeTheOnlyDocumentInstrument) {
    Names documentInstruments{"DavuvA"};
    Names sessionInstruments{"DavuvB"};
    impexp::RetargetingMaps maps("0,1", "1,0", documentInstruments, sessionInstruments);
    EXPECT_EQ(maps.channelMap(), (ChannelMap{{"0", "1"}, {"1", "0"}}));
    maps.replaceInstrumentLists(documentInstruments, sessionInstruments);
    EXPECT_EQ(documentInstruments, (Names{"DavuvA", "DavuvA/Engine0", "DavuvA/Engine1"}));
    EXPECT_EQ(sessionInstruments, (Names{"DavuvB", "DavuvB/Engine1", "DavuvB/Engine0"}));

    // With no document instrument, or two, a bare channel has no clear owner: channels are still
    // paired, but no engine entries are added.
    for (const Names& instruments : {Names{}, Names{"DavuvA", "DavuvC"}}) {
        Names document = instruments;
        Names session{"DavuvB"};
        impexp::RetargetingMaps only("0,1", "1,0", document, session);
        EXPECT_EQ(only.channelMap(), (ChannelMap{{"0", "1"}, {"1", "0"}}));
        only.replaceInstrumentLists(document, session);
        EXPECT_EQ(document, instruments);
        EXPECT_EQ(session, Names{"DavuvB"});
    }
}

TEST(AttributeValueRetargeterMapTest, FirstRegistrationStaysAndUnknownIdsKeepValues) {
    impexp::AttributeValueRetargeterMap map;
    auto terminals = std::make_shared<impexp::FullyQualifiedAttributeValueRetargeter>(false);
    auto lists = std::make_shared<impexp::FullyQualifiedAttributeValueRetargeter>(true);
    map.setRetargeter(1150098, terminals);
    map.setRetargeter(1150098, lists);
    map.setRetargeter(1150099, lists);
    // One reference is the local variable, the other the entry for 1150099; the ignored second
    // registration of 1150098 holds none.
    EXPECT_EQ(lists.use_count(), 2);
    EXPECT_EQ(&map.getRetargeter(1150098), terminals.get());
    EXPECT_EQ(&map.getRetargeter(1150099), lists.get());

    const Names keys{"DavuvA"};
    const Names values{"DavuvB"};
    EXPECT_EQ(retarget(map.getRetargeter(1150098), keys, values, "DavuvA/0, DavuvA/1"),
              "DavuvA/0,DavuvA/1");
    EXPECT_EQ(retarget(map.getRetargeter(1150099), keys, values, "DavuvA/0, DavuvA/1"),
              "DavuvB/0,DavuvB/1");
    // An unregistered id still yields a retargeter, one that returns the value with its blanks.
    EXPECT_EQ(retarget(map.getRetargeter(7), keys, values, " /DavuvA/TrigOut , "),
              " /DavuvA/TrigOut , ");
}

}  // namespace
