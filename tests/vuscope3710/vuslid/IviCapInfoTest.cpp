#include "vuslid/IviCapInfo.h"

#include <gtest/gtest.h>

#include "ivi_standin.h"
#include "vuscope3710/vuslid/SidlTesting.h"
#include "vuslid/FullyQualifiedChannelParser.h"

namespace vuscope3710::nVUSIDL100 {
namespace {

// A session of the engine stand-in with channels "CH0", "ch1" and two streams.
class IviCapInfoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clears what an earlier test may have left. The session has to be created before the
        // tables, which are attached to its handle.
        IviStandIn_Reset();
        ASSERT_EQ(Ivi_SpecificDriverNew("vuDavuv", "", &vi_), VI_SUCCESS);
        ASSERT_EQ(Ivi_BuildChannelTable(vi_, "CH0,ch1", VI_FALSE, VI_NULL), VI_SUCCESS);
        ASSERT_EQ(Ivi_BuildRepCapTable(vi_, "P2PStreams", "S0,S1"), VI_SUCCESS);
    }
    void TearDown() override { IviStandIn_Reset(); }

    ViSession vi_ = 0;
};

// The capability and the names are matched ignoring case, but names come back in the spelling of
// the table. Indices start at 0. An unknown name gives -1, and an index past the end gives an
// empty text, not null.
TEST_F(IviCapInfoTest, SnapshotsTheChannelNames) {
    for (const char* capability : {"Channel", "CHANNEL"}) {
        SCOPED_TRACE(capability);
        const tIviCapInfo info(vi_, capability, 2);
        EXPECT_EQ(info.count(), 2u);
        EXPECT_STREQ(info.nameList(), "CH0,ch1");
        EXPECT_EQ(info.indexOf("ch0"), 0);
        EXPECT_EQ(info.indexOf("CH1"), 1);
        EXPECT_EQ(info.indexOf("CH7"), -1);
        EXPECT_STREQ(info.nameOf(1), "ch1");
        EXPECT_STREQ(info.nameOf(2), "");
    }
}

TEST_F(IviCapInfoTest, OtherCapabilitiesUseTheirOwnNames) {
    const tIviCapInfo info(vi_, "P2PStreams", 2);
    EXPECT_STREQ(info.nameList(), "S0,S1");
    EXPECT_EQ(info.indexOf("s1"), 1);
    EXPECT_EQ(info.indexOf("CH0"), -1);
}

// count() repeats the number passed in, even when the engine has fewer names, and the surplus
// index 2 has an empty name. With a count of 0 the existing channels are hidden as well.
TEST_F(IviCapInfoTest, ACountBeyondTheEngineNamesKeepsTheGivenCount) {
    const tIviCapInfo info(vi_, "Channel", 3);
    EXPECT_EQ(info.count(), 3u);
    EXPECT_STREQ(info.nameList(), "CH0,ch1");
    EXPECT_STREQ(info.nameOf(2), "");

    const tIviCapInfo none(vi_, "Channel", 0);
    EXPECT_EQ(none.count(), 0u);
    EXPECT_STREQ(none.nameList(), "");
    EXPECT_EQ(none.indexOf("CH0"), -1);
    EXPECT_STREQ(none.nameOf(0), "");
}

TEST_F(IviCapInfoTest, ChannelListsResolveThroughTheEngine) {
    const tIviCapInfo info(vi_, "Channel", 2);
    vuslid::testing::OwnedStatus status;
    // The parser gets the address of info, which is declared earlier and so outlives it.
    vuslid::FullyQualifiedChannelParser parser("Dev1", &info, status);
    parser.parse("dev1/CH1, ch0", true, status);
    ASSERT_EQ(status.code, 0);
    vuhtl::String list;
    parser.getQualifiedChannelList(list, status);
    // The device prefix takes the spelling given to the parser and is added where it was missing.
    // The order of the request is kept, so CH1 comes before CH0.
    EXPECT_STREQ(list.c_str(), "Dev1/ch1,Dev1/CH0");
}

}  // namespace
}  // namespace vuscope3710::nVUSIDL100
