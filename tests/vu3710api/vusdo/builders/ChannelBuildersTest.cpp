// Enabled-channel builders: the per-channel flags as a channel set and a
// count, the set as the text of the enabled-channels attribute, and the
// limit of 32 channel positions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "vu3710api/vusdo/builders/RuleTesting.h"
#include "vusdo/builders/EnabledChannelMask.h"
#include "vusdo/builders/EnabledChannelsBuilder.h"
#include "vusdo/builders/NumberOfEnabledChannels.h"

namespace {

using builders_test::TestAttribute;
using builders_test::TestNode;
using vusdo::ChannelSet;

// The first group of tests builds one flag node per channel and runs two builders over the same
// flags, one producing a set and the other a count. A channel's index is its bit position in the
// set, which is why the set has a limit and the count has none. The last test feeds such sets to
// the text builder and reads the attribute's coerced value. Where an input is changed in place,
// the tests mark it before they resolve the root again.
constexpr int32_t kEnabledChannels = 1150140;

// One flag node per channel and the two aggregation builders over them.
struct Aggregation {
    explicit Aggregation(const std::vector<bool>& flags) {
        vusdo::ChannelFlagInputs::Recruiters recruiters;
        for (size_t channel = 0; channel < flags.size(); ++channel) {
            // Each node is allocated separately because the builders are wired to it: growing the
            // vector moves the pointers but leaves the nodes where they are.
            inputs.push_back(
                std::make_unique<TestNode<bool>>(std::to_string(channel), flags[channel]));
            recruiters.push_back(*inputs.back());
        }
        // Made before the count builder under the same root, so it also comes first in a resolve
        // of the root.
        maskBuilder = std::make_unique<vusdo::EnabledChannelMask>(root, recruiters, mask);
        countBuilder = std::make_unique<vusdo::NumberOfEnabledChannels>(root, recruiters, count);
    }

    std::vector<std::unique_ptr<TestNode<bool>>> inputs;
    // No case expects 0xFF or a count of 99, so a builder that wrote nothing can't pass, even
    // where the result is zero.
    TestNode<ChannelSet> mask{"Bitmask of enabled channels", ChannelSet(0xFF)};
    TestNode<unsigned int> count{"enabled channels", 99};
    midt::Dependency root{"Verify Root Node"};
    // The builders are declared after the nodes and the root they are linked to, so they are
    // destroyed before them.
    std::unique_ptr<vusdo::EnabledChannelMask> maskBuilder;
    std::unique_ptr<vusdo::NumberOfEnabledChannels> countBuilder;
};

TEST(EnabledChannelBuilders, FlagsBecomeASetAndACount) {
    const struct {
        std::vector<bool> flags;
        unsigned long mask;
        unsigned int count;
    } cases[] = {
        {{true, true}, 0b11, 2},
        {{false, false}, 0, 0},
        {{false, true}, 0b10, 1},
        {{}, 0, 0},
        {std::vector<bool>(32, true), 0xFFFFFFFFul, 32},
        // A 33rd channel that is off does not matter.
        {[] {
             std::vector<bool> flags(33, false);
             flags[0] = true;
             return flags;
         }(),
         0b1, 1},
    };
    for (const auto& c : cases) {
        Aggregation aggregation(c.flags);
        aggregation.root.resolve();
        EXPECT_EQ(aggregation.mask.value().to_ulong(), c.mask) << c.flags.size() << " channels";
        EXPECT_EQ(aggregation.count.value(), c.count) << c.flags.size() << " channels";
    }
}

// Channel 32 is one past the last position, 31, and the set refuses it with an exception instead
// of dropping it. The expected message is the wording of libstdc++, so the test is tied to that
// library.
TEST(EnabledChannelBuilders, AThirtyThirdEnabledChannelDoesNotFitTheSet) {
    std::vector<bool> flags(33, false);
    flags[32] = true;
    Aggregation aggregation(flags);
    try {
        aggregation.maskBuilder->getDependencyEnabled().resolve();
        ADD_FAILURE() << "the mask builder accepted channel 32";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "bitset::set: __position (which is 32) >= _Nb (which is 32)");
    }
    // Resolved on its own, since a resolve of the root would meet the failing mask builder first.
    // Counting needs no bit position, so channel 32 counts as one.
    aggregation.countBuilder->getDependencyEnabled().resolve();
    EXPECT_EQ(aggregation.count.value(), 1u);
}

TEST(EnabledChannelBuilders, AChangedFlagRecomputesTheOutputs) {
    Aggregation aggregation({true, false});
    aggregation.root.resolve();
    // Putting a value changes the node's content; the mark on the next line makes both builders
    // due again, so the mask goes from 0b01 to 0b11 and the count from 1 to 2.
    aggregation.inputs[1]->put(true);
    aggregation.inputs[1]->recruitCoercedDependency().getDependency().markResolveRequired();
    aggregation.root.resolve();
    EXPECT_EQ(aggregation.mask.value().to_ulong(), 0b11ul);
    EXPECT_EQ(aggregation.count.value(), 2u);
    EXPECT_EQ(aggregation.maskBuilder->getName(), "mask builder");
    EXPECT_EQ(aggregation.countBuilder->getName(), "Number of enabled channels");
}

// Indices are listed in ascending order, separated by commas without spaces: bits 0, 2 and 31 give
// "0,2,31". The empty set comes first, while the attribute still holds "unset", so the empty text
// must really have been written.
TEST(EnabledChannelsBuilder, WritesTheChannelIndicesAsText) {
    const struct {
        ChannelSet channels;
        const char* text;
    } cases[] = {
        {ChannelSet(), ""},
        {ChannelSet(0b1000), "3"},
        {ChannelSet(0b11), "0,1"},
        {ChannelSet(0b10), "1"},
        {ChannelSet((1ul << 31) | 0b101), "0,2,31"},
    };
    midt_test::SessionRegistry registry;
    TestAttribute<std::string> attribute(registry, kEnabledChannels, "unset");
    TestNode<ChannelSet> channels{"Bitmask of enabled channels"};
    midt::Dependency root{"Verify Root Node"};
    vusdo::EnabledChannelsBuilder builder(root, channels, attribute);
    EXPECT_EQ(builder.getName(), "Enabled Channels Builder");
    for (const auto& c : cases) {
        channels.put(c.channels);
        channels.recruitCoercedDependency().getDependency().markResolveRequired();
        root.resolve();
        EXPECT_EQ(attribute.coerced(), c.text) << c.channels;
    }
}

}  // namespace
