// Builders under a root, accessor links to nodes, and the two sides of an
// attribute: wiring, naming, unlinking and what resolving them does.
#include "midt/BuilderBase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "midt/CoercedDependency.h"
#include "midt/DependencyOwner.h"
#include "midt/DesiredDependency.h"
#include "midt/NodeBase.h"
#include "vu3710api/midt/GraphTesting.h"
#include "vu3710api/midt/TestGraph.h"

namespace builder_base_test {

namespace {

using midt::Dependency;
using midt::DependencyEnabledInterface;
using midt::internal::CoercedDependency;
using midt::internal::DesiredDependency;
using midt::internal::NodeBase;
using midt_test::FakeDirtyable;
using midt_test::LoggingBuilder;
using midt_test::vertexOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(BuilderBase, HangsUnderItsRootAndRunsOnTheFirstResolve) {
    Dependency root("Verify Root Node");
    LoggingBuilder first(root, "First");
    LoggingBuilder second(root, "Second");
    // Constructing a builder links it as a prerequisite of the root, in construction order, and
    // the root appears as the builder's dependent.
    EXPECT_THAT(root.getPrerequisites(), ElementsAre(vertexOf(first), vertexOf(second)));
    EXPECT_THAT(first.getDependency().getDependents(), ElementsAre(&root));
    EXPECT_TRUE(first.getDependency().isResolveRequired());
    EXPECT_EQ(first.getName(), "First");

    root.resolve();
    // The second resolve finds the root clean and returns without running a rule, so each builder
    // stays at one run.
    root.resolve();
    EXPECT_EQ(first.runs, 1);
    EXPECT_EQ(second.runs, 1);
}

TEST(BuilderBase, ResolveThroughTheVertexFaceResolvesPrerequisitesFirst) {
    std::vector<std::string> log;
    Dependency root("Verify Root Node");
    NodeBase node("Trigger Type");
    LoggingBuilder producer(root, "Producer", &log);
    // Writing makes the node depend on the producer and reading makes the consumer depend on the
    // node, so the consumer reaches the producer through the node without a direct link.
    producer.writes(node);
    LoggingBuilder consumer(root, "Consumer", &log);
    consumer.reads(node);

    // As a DependencyEnabledInterface, resolve runs the builder's vertex.
    DependencyEnabledInterface& face = consumer.getDependencyEnabled();
    // Only the consumer is resolved here, not the root. The producer still runs first because it
    // lies upstream of the node the consumer reads.
    face.resolve();
    EXPECT_THAT(log, ElementsAre("Producer", "Consumer"));
    EXPECT_FALSE(consumer.getDependency().isResolveRequired());

    // As a BuilderInterface (how roots own builders), resolve is the rule alone.
    midt::BuilderInterface& owned = consumer;
    // The rule runs although the vertex is already clean, and nothing upstream is visited, so the
    // log gains one "Consumer" and no second "Producer".
    owned.resolve();
    EXPECT_THAT(log, ElementsAre("Producer", "Consumer", "Consumer"));
}

TEST(BuilderBase, DestroyingABuilderUnlinksItFromRootAndNodes) {
    Dependency root("Verify Root Node");
    NodeBase input("Input");
    NodeBase output("Output");
    // The keeper shares the root and the input with the transient builder, so the test can tell
    // removing one builder's links from emptying the lists.
    LoggingBuilder keeper(root, "Keeper");
    keeper.reads(input);
    {
        LoggingBuilder builder(root, "Transient");
        builder.reads(input);
        builder.writes(output);
        EXPECT_EQ(root.getPrerequisites().size(), 2u);
        EXPECT_THAT(input.getDependency().getDependents(),
                    ElementsAre(vertexOf(keeper), vertexOf(builder)));
        EXPECT_THAT(output.getDependency().getPrerequisites(), ElementsAre(vertexOf(builder)));
    }
    // The destroyed builder has to leave the lists at both ends of its links; an entry left behind
    // would be a dangling pointer on the next mark or resolve. The keeper's entries stay.
    EXPECT_THAT(root.getPrerequisites(), ElementsAre(vertexOf(keeper)));
    EXPECT_THAT(input.getDependency().getDependents(), ElementsAre(vertexOf(keeper)));
    EXPECT_THAT(output.getDependency().getPrerequisites(), IsEmpty());
}

TEST(BuilderBase, BuildersReadingOneNodeAreMarkedTogether) {
    Dependency root("Verify Root Node");
    NodeBase node("Sample Rate");
    LoggingBuilder a(root, "A");
    LoggingBuilder b(root, "B");
    a.reads(node);
    b.reads(node);
    EXPECT_THAT(node.getDependency().getDependents(), ElementsAre(vertexOf(a), vertexOf(b)));
    root.resolve();

    // One mark on the node reaches both readers and, through them, the root, so the next resolve
    // runs each reader once more: from 1 to 2.
    node.getDependency().markResolveRequired();
    EXPECT_TRUE(a.getDependency().isResolveRequired());
    EXPECT_TRUE(b.getDependency().isResolveRequired());
    EXPECT_TRUE(root.isResolveRequired());
    root.resolve();
    EXPECT_EQ(a.runs, 2);
    EXPECT_EQ(b.runs, 2);
}

TEST(BuilderBase, FailingRuleRunsAgainAtTheNextResolve) {
    Dependency root("Verify Root Node");
    LoggingBuilder builder(root, "Check");
    // The builder counts a run before it calls the action, so the first call sees runs equal to 1
    // and throws, while the second sees 2 and passes.
    builder.action = [&] {
        if (builder.runs == 1) throw std::invalid_argument("rejected");
    };
    EXPECT_THROW(root.resolve(), std::invalid_argument);
    // An exception leaves the builder and the root marked. If either were cleared, the next
    // resolve would skip the rule and the failure would be lost.
    EXPECT_TRUE(builder.getDependency().isResolveRequired());
    EXPECT_TRUE(root.isResolveRequired());
    root.resolve();
    EXPECT_EQ(builder.runs, 2);
    EXPECT_FALSE(root.isResolveRequired());
}

// One row of the naming table: the key parts given to both sides and the name expected from each.
struct NameCase {
    std::uint32_t id;
    const char* channel;
    const char* desired;
    const char* coerced;
};

TEST(AttributeDependencies, VertexNamesCarryTheChannelOnlyWhenThereIsOne) {
    // The last row is the largest 32-bit unsigned identifier; formatting it through a signed type
    // would print -1 instead of 4294967295.
    const NameCase cases[] = {
        {1250001, "", "1250001::Desired", "1250001::Coerced"},
        {1250001, "1", "1250001@1::Desired", "1250001@1::Coerced"},
        {1150009, "0", "1150009@0::Desired", "1150009@0::Coerced"},
        {4294967295u, "", "4294967295::Desired", "4294967295::Coerced"},
    };
    for (const NameCase& c : cases) {
        FakeDirtyable dirtyable;
        DesiredDependency desired(c.id, c.channel, dirtyable);
        CoercedDependency coerced(c.id, c.channel);
        EXPECT_EQ(desired.getName(), c.desired);
        EXPECT_EQ(coerced.getName(), c.coerced);
    }
}

// The wiring of one attribute node: the coerced side needs the desired side.
struct AttributeSides {
    explicit AttributeSides(std::uint32_t id, const std::string& channel = "")
        : desired(id, channel, dirtyable), coerced(id, channel) {
        // Only this link joins the two sides. Neither constructor makes it, so without it a mark
        // on the desired side would not reach the coerced side.
        link.addDependency(coerced, desired);
    }
    // The desired side takes this object by reference in its constructor, so it is declared first
    // and also outlives that side.
    FakeDirtyable dirtyable;
    DesiredDependency desired;
    CoercedDependency coerced;
    // Declared last and therefore destroyed first, so the link is undone while both of its
    // vertices still exist.
    midt::DependencyOwner link;
};

TEST(AttributeDependencies, NewDesiredValueMarksReadersAndResolvingClearsDirtyFlag) {
    Dependency root("Verify Root Node");
    AttributeSides attribute(1250001);
    LoggingBuilder enforcer(root, "DefaultEnforcerBuilder");
    // The enforcer sits between the sides: it needs the desired side, and the coerced side needs
    // it. Only the enforcer hangs under the root.
    enforcer.reads(attribute.desired);
    enforcer.writes(attribute.coerced);
    root.resolve();
    // Resolving the root resolves the desired side as the enforcer's prerequisite, and that step
    // clears the attribute's dirty flag.
    EXPECT_FALSE(attribute.dirtyable.dirty);

    // The attribute framework reaches the desired side through its
    // DependencyEnabledInterface and converts it to mark it.
    attribute.dirtyable.dirty = true;
    DependencyEnabledInterface& owner = attribute.desired;
    // Setting the flag marks nothing by itself, so the mark is made explicitly. The cast to a
    // reference would throw std::bad_cast if the interface belonged to another type.
    dynamic_cast<DesiredDependency&>(owner).markResolveRequired();
    EXPECT_TRUE(enforcer.getDependency().isResolveRequired());
    EXPECT_TRUE(attribute.coerced.getDependency().isResolveRequired());
    EXPECT_TRUE(root.isResolveRequired());

    root.resolve();
    EXPECT_EQ(enforcer.runs, 2);
    EXPECT_FALSE(attribute.dirtyable.dirty);
    // The coerced side is not under the root: it stays marked until it is
    // resolved itself, which finds everything upstream clean.
    EXPECT_TRUE(attribute.coerced.getDependency().isResolveRequired());
    // The coerced side clears its own mark, but the enforcer is already clean and does not run a
    // third time.
    static_cast<DependencyEnabledInterface&>(attribute.coerced).resolve();
    EXPECT_FALSE(attribute.coerced.getDependency().isResolveRequired());
    EXPECT_EQ(enforcer.runs, 2);
}

TEST(AttributeDependencies, OnlyDesiredSidesThatResolvedAreCleared) {
    Dependency root("Verify Root Node");
    AttributeSides before(1250001);
    AttributeSides after(1250002);
    LoggingBuilder failing(root, "Failing");
    failing.reads(before.desired);
    // The throw comes from the rule itself, which runs only after the builder's prerequisites, so
    // the desired side it reads has already been resolved by then.
    failing.action = [] { throw std::invalid_argument("rejected"); };
    LoggingBuilder later(root, "Later");
    later.reads(after.desired);
    EXPECT_THROW(root.resolve(), std::invalid_argument);
    // The root visits the failing builder first, and the exception ends the walk before the later
    // one. The first attribute was cleared on the way; the second was not reached and keeps its
    // flag for the next resolve.
    EXPECT_FALSE(before.dirtyable.dirty);
    EXPECT_TRUE(after.dirtyable.dirty);
}

TEST(DependencyDrawing, NodesDrawNothingBuildersABoxAttributeSidesEllipses) {
    ::testing::StrictMock<midt_test::MockVisitor> visitor;
    Dependency root("Verify Root Node");
    NodeBase node("Trigger Type");
    AttributeSides attribute(1250001, "1");
    LoggingBuilder builder(root, "VectorChoiceBuilder");

    // The strict mock fails on a call without an expectation, so these two lines check that a
    // plain node draws nothing by either route.
    node.serialize(visitor);
    node.getResolverInterface().serialize(visitor);

    // Two calls are expected because the builder is drawn once directly and once through its
    // resolver interface, with the same result.
    EXPECT_CALL(visitor, node("VectorChoiceBuilder", midt::nodeKind::kBuilder, "")).Times(2);
    builder.serialize(visitor);
    builder.getResolverInterface().serialize(visitor);

    // The identifier and the channel are passed separately as well as within the name, so a
    // visitor need not parse "1250001@1::Desired".
    EXPECT_CALL(visitor, attributeNode("1250001@1::Desired", midt::nodeKind::kDesiredAttribute,
                                       1250001u, "1"));
    EXPECT_CALL(visitor, attributeNode("1250001@1::Coerced", midt::nodeKind::kCoercedAttribute,
                                       1250001u, "1"));
    attribute.desired.getResolverInterface().serialize(visitor);
    attribute.coerced.serialize(visitor);
}

}  // namespace

}  // namespace builder_base_test
