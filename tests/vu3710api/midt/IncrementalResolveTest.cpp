// After one change, resolving the root runs exactly the builders downstream of
// it, on a graph of a few hundred builders.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "midt/Dependency.h"
#include "midt/DesiredDependency.h"
#include "midt/NodeBase.h"
#include "vu3710api/midt/TestGraph.h"

namespace {

// Checks how far one change spreads through 20 chains of 15 builders, 300 in total. The fixture
// wires the graph, resolves it once and clears the log, so a test sees in the log just the runs
// that its own change caused. The run counters are not reset and still include that first resolve.
// A test then marks a vertex, resolves the root and compares the log or the counters.
constexpr int kChains = 20;
constexpr int kChainLength = 15;

// kChains chains of kChainLength builders under one root. The head of chain c
// reads the desired side of attribute c and a shared attribute; every other
// builder reads the node written by its predecessor.
class IncrementalResolve : public ::testing::Test {
  protected:
    IncrementalResolve() : shared(1000, "", sharedDirtyable) {
        for (int c = 0; c < kChains; ++c) {
            dirtyables.push_back(std::make_unique<midt_test::FakeDirtyable>());
            // The vectors hold pointers, so the objects keep their addresses while the vectors
            // grow. The attribute keeps using the dirtyable passed here.
            attributes.push_back(std::make_unique<midt::internal::DesiredDependency>(
                1250000 + c, "", *dirtyables.back()));
            for (int k = 0; k < kChainLength; ++k) {
                const std::string id = std::to_string(c) + "." + std::to_string(k);
                nodes.push_back(std::make_unique<midt::internal::NodeBase>("Node " + id));
                builders.push_back(
                    std::make_unique<midt_test::LoggingBuilder>(root, "Builder " + id, &log));
                auto& builder = *builders.back();
                if (k == 0) {
                    builder.reads(*attributes.back());
                    builder.reads(shared);
                } else {
                    // Nodes are appended chain by chain, so the predecessor's node already exists
                    // at index c * 15 + k - 1.
                    builder.reads(node(c, k - 1));
                }
                builder.writes(*nodes.back());
            }
        }
        root.resolve();
        log.clear();
    }
    // Chains lie one after another: builder(7, 0) is element 7 * 15 = 105.
    midt_test::LoggingBuilder& builder(int c, int k) { return *builders[c * kChainLength + k]; }
    midt::internal::NodeBase& node(int c, int k) { return *nodes[c * kChainLength + k]; }
    int totalRuns() const {
        return std::accumulate(builders.begin(), builders.end(), 0,
                               [](int sum, const auto& b) { return sum + b->runs; });
    }
    // Names from position from to the end of the chain, in the order they must run: chainNames(3,
    // 10) gives the five names "Builder 3.10" to "Builder 3.14".
    std::vector<std::string> chainNames(int c, int from) {
        std::vector<std::string> names;
        for (int k = from; k < kChainLength; ++k) names.push_back(builder(c, k).getName());
        return names;
    }

    // Declared before the builders, which hold a pointer to it, so it is destroyed after them.
    std::vector<std::string> log;
    midt::Dependency root{"Verify Root Node"};
    // Must precede shared, whose constructor takes a reference to it.
    midt_test::FakeDirtyable sharedDirtyable;
    midt::internal::DesiredDependency shared;
    std::vector<std::unique_ptr<midt_test::FakeDirtyable>> dirtyables;
    std::vector<std::unique_ptr<midt::internal::DesiredDependency>> attributes;
    std::vector<std::unique_ptr<midt::internal::NodeBase>> nodes;
    std::vector<std::unique_ptr<midt_test::LoggingBuilder>> builders;
};

TEST_F(IncrementalResolve, FirstResolveRanEveryBuilderOnce) {
    EXPECT_EQ(builders.size(), static_cast<std::size_t>(kChains * kChainLength));
    for (const auto& b : builders) EXPECT_EQ(b->runs, 1) << b->getName();
}

TEST_F(IncrementalResolve, OneChangedAttributeRunsOnlyItsChain) {
    dirtyables[7]->dirty = true;
    attributes[7]->markResolveRequired();
    root.resolve();
    EXPECT_EQ(log, chainNames(7, 0));
    // 300 runs from the fixture's resolve plus 15 for the one chain make 315.
    EXPECT_EQ(totalRuns(), kChains * kChainLength + kChainLength);
    // Resolving also clears the dirty state behind the attribute.
    EXPECT_FALSE(dirtyables[7]->dirty);

    log.clear();
    root.resolve();
    EXPECT_TRUE(log.empty());
}

TEST_F(IncrementalResolve, ChangedIntermediateNodeRunsOnlyWhatFollowsIt) {
    // Builder 9 writes this node and builder 10 reads it. The mark travels to readers and not back
    // to the writer, so the log starts at 10.
    node(3, 9).getDependency().markResolveRequired();
    root.resolve();
    EXPECT_EQ(log, chainNames(3, 10));
}

TEST_F(IncrementalResolve, SharedAttributeRunsEveryBuilderOnce) {
    shared.markResolveRequired();
    root.resolve();
    EXPECT_EQ(log.size(), static_cast<std::size_t>(kChains * kChainLength));
    // One run from the fixture and one from this change, although the mark reaches the root
    // through 20 chains.
    for (const auto& b : builders) EXPECT_EQ(b->runs, 2) << b->getName();
}

}  // namespace
