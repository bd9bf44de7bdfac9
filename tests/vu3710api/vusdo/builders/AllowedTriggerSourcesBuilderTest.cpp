// The allowed trigger sources: the channel names for channel trigger types,
// an empty list otherwise.
#include "vusdo/builders/AllowedTriggerSourcesBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vu3710api/vusdo/builders/RuleTesting.h"

namespace {

using namespace builders_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using vusdo::TriggerType;
using Names = std::vector<std::string>;

// The tests put a trigger type into the input node, resolve the builder directly and read the list
// it wrote. The channel names are the indices as text, so two channels give "0" and "1". The
// output is filled with "stale" before each resolve, so a builder that skipped the write, or added
// to the old list, would be noticed.
TEST(AllowedTriggerSourcesBuilder, ListsTheChannelsForChannelTriggerTypes) {
    RuleBench bench;
    auto& type = bench.node<TriggerType>();
    auto& sources = bench.node<Names>();
    vusdo::AllowedTriggerSourcesBuilder builder(bench.root, 2, type, sources);
    EXPECT_EQ(builder.getName(), "AllowedTriggerSourcesBuilder");
    EXPECT_THAT(builder.getSourceNames(), ElementsAre("0", "1"));

    for (int value : {1, 2, 3, 4, 5, 1001, 1003}) {
        type.put(static_cast<TriggerType>(value));
        sources.put({"stale"});
        builder.resolve();
        EXPECT_THAT(sources.value(), ElementsAre("0", "1")) << value;
    }
    for (int value : {6, 1002, 1004, 0}) {
        type.put(static_cast<TriggerType>(value));
        sources.put({"stale"});
        builder.resolve();
        EXPECT_THAT(sources.value(), IsEmpty()) << value;
    }
}

// With a channel count of zero there are no names to offer, and the builder must still replace the
// old list with an empty one.
TEST(AllowedTriggerSourcesBuilder, NoChannelsGiveNoSources) {
    RuleBench bench;
    auto& type = bench.node<TriggerType>(TriggerType::Edge);
    auto& sources = bench.node<Names>({"stale"});
    vusdo::AllowedTriggerSourcesBuilder builder(bench.root, 0, type, sources);
    builder.resolve();
    EXPECT_THAT(sources.value(), IsEmpty());
}

}  // namespace
