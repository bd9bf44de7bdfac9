// Accessors: the edges they add between builders, nodes and an attribute's two
// sides, what they read and write, and how they unlink.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "midt/AttributeCoercedReaderAccessor.h"
#include "midt/AttributeCoercedWriterAccessor.h"
#include "midt/AttributeDesiredReaderAccessor.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"
#include "midt/DependencyAttribute.h"
#include "midt/IntermediateNode.h"
#include "vu3710api/midt/GraphTesting.h"

namespace {

using midt::AttributeCoercedReaderAccessor;
using midt::AttributeCoercedWriterAccessor;
using midt::AttributeDesiredReaderAccessor;
using midt::CoercedReaderAccessor;
using midt::CoercedWriterAccessor;
using midt::Dependency;
using midt::DependencyAttribute;
using midt::IntermediateNode;
using midt_test::FailingRecruiter;
using midt_test::ProbeBuilder;
using midt_test::SessionRegistry;
using midt_test::vertexOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int32_t kTriggerLevel = 1250017;

// The tests' attributes and builders are locals, so they are gone before the registry and the root
// they are attached to.
class AccessorTest : public ::testing::Test {
  protected:
    // An attribute has two vertices, one for its desired and one for its coerced value. Recruiting
    // a side gives access to its vertex, so that a test can compare edges by address.
    Dependency& desiredSide(midt::AttributeNodeBase& node) {
        return node.recruitDesiredDependency().getDependency();
    }
    Dependency& coercedSide(midt::AttributeNodeBase& node) {
        return node.recruitCoercedDependency().getDependency();
    }

    SessionRegistry registry;
    // Each builder becomes a prerequisite of this root when constructed, so resolving the root
    // runs the builders that need it.
    Dependency root{"Verify Root Node"};
    std::vector<std::string> log;
};

TEST_F(AccessorTest, AWritersBuilderRunsBeforeAReadersBuilder) {
    IntermediateNode<double> node("ADC Sample Rate");
    // The reader is created first, so only the edges can order the two.
    ProbeBuilder reader(root, "Reader", &log);
    auto& input = reader.bind<CoercedReaderAccessor<double>>(node);
    ProbeBuilder writer(root, "Writer", &log);
    auto& output = writer.bind<CoercedWriterAccessor<double>>(node);

    // The edges run writer, node, reader: the node is what the reader waits for, and the writer is
    // what the node waits for.
    EXPECT_THAT(reader.getDependency().getPrerequisites(), ElementsAre(&node.getDependency()));
    EXPECT_THAT(node.getDependency().getPrerequisites(), ElementsAre(vertexOf(writer)));

    // Neither a fresh node's value nor the one written, so a rule that never ran would show.
    double seen = -1;
    writer.rule = [&] { output.set(1e9); };
    reader.rule = [&] { seen = input.get(); };
    root.resolve();
    EXPECT_THAT(log, ElementsAre("Writer", "Reader"));
    EXPECT_EQ(seen, 1e9);
}

TEST_F(AccessorTest, AReaderOfAnUnwrittenNodeReadsItsInitialValue) {
    IntermediateNode<std::string> node("Trigger Source");
    ProbeBuilder reader(root);
    // Nothing was resolved or written; the node answers with an empty string instead of failing.
    EXPECT_EQ(reader.bind<CoercedReaderAccessor<std::string>>(node).get(), "");
}

TEST_F(AccessorTest, ADesiredChangeMarksDesiredReadersCoercedWritersAndCoercedReaders) {
    DependencyAttribute<double> level(kTriggerLevel, nullptr, registry, 0.0);
    ProbeBuilder desiredReader(root, "Desired reader");
    desiredReader.bind<AttributeDesiredReaderAccessor<double>>(level);
    ProbeBuilder coercion(root, "Coercion");
    coercion.bind<AttributeCoercedWriterAccessor<double>>(level);
    ProbeBuilder coercedReader(root, "Coerced reader");
    coercedReader.bind<AttributeCoercedReaderAccessor<double>>(level);
    ProbeBuilder plainReader(root, "Plain reader");
    plainReader.bind<CoercedReaderAccessor<double>>(level);

    // The coerced side comes first because the attribute links its own two sides when constructed;
    // the others follow in the order they were bound.
    EXPECT_THAT(desiredSide(level).getDependents(),
                ElementsAre(&coercedSide(level), vertexOf(desiredReader), vertexOf(coercion)));
    // The coercion sits between the sides: it depends on the desired one and the coerced one
    // depends on it, so one accessor adds two edges.
    EXPECT_THAT(coercedSide(level).getPrerequisites(),
                ElementsAre(&desiredSide(level), vertexOf(coercion)));
    // A plain reader bound to an attribute lands on the coerced side, just as the attribute's own
    // coerced reader does.
    EXPECT_THAT(coercedSide(level).getDependents(),
                ElementsAre(vertexOf(coercedReader), vertexOf(plainReader)));

    // The first resolve clears the marks left by construction; without it the marks seen after the
    // change would prove nothing.
    root.resolve();
    for (ProbeBuilder* builder : {&desiredReader, &coercion, &coercedReader, &plainReader}) {
        EXPECT_FALSE(builder->getDependency().isResolveRequired()) << builder->getName();
    }

    registry.getPublicAPIAttribute<double>(kTriggerLevel, nullptr).setValue(0.5);
    for (ProbeBuilder* builder : {&desiredReader, &coercion, &coercedReader, &plainReader}) {
        EXPECT_TRUE(builder->getDependency().isResolveRequired()) << builder->getName();
    }
    root.resolve();
    for (ProbeBuilder* builder : {&desiredReader, &coercion, &coercedReader, &plainReader}) {
        // One run for each resolve. The coerced readers are reachable from the desired side both
        // directly and through the coercion, and still run only once for the change.
        EXPECT_EQ(builder->runs, 2) << builder->getName();
    }
}

TEST_F(AccessorTest, ResolvingAPlainReaderRunsTheCoercionFirst) {
    DependencyAttribute<double> level(kTriggerLevel, "0", registry, 0.0);
    ProbeBuilder plainReader(root, "Plain reader", &log);
    plainReader.bind<CoercedReaderAccessor<double>>(level);
    ProbeBuilder coercion(root, "Coercion", &log);
    coercion.bind<AttributeCoercedWriterAccessor<double>>(level);

    // Resolves just the reader's vertex, not the root. The coercion was created later and runs
    // only because the edges through the coerced side lead to it.
    plainReader.getDependencyEnabled().resolve();
    EXPECT_THAT(log, ElementsAre("Coercion", "Plain reader"));
}

TEST_F(AccessorTest, SetCoercedStoresTheValueExactlyWithoutMarkingTheAttribute) {
    // A range that would change the value if it were consulted.
    struct Halving : atat::Range<double> {
        // Would turn the 0.125 stored below into 0.0625, so a consulted range can't go unnoticed.
        double coerce(const double& value) override { return value / 2; }
        bool equals(const double& a, const double& b) override { return a == b; }
    } halving;
    DependencyAttribute<double> level(kTriggerLevel, nullptr, registry, 0.0, &halving);
    ProbeBuilder coercion(root, "Coercion");
    auto& writer = coercion.bind<AttributeCoercedWriterAccessor<double>>(level);
    root.resolve();
    // Starts from a clean attribute, or the check after the write could not tell who marked it.
    ASSERT_FALSE(level.getWrapper().isDirty());

    writer.setCoerced(0.125);
    EXPECT_EQ(writer.getCoerced(), 0.125);
    EXPECT_EQ(level.getWrapper().getCoerced(), 0.125);
    // A coercion writes while the graph is being resolved; if that marked the attribute, its own
    // builder would become due again.
    EXPECT_FALSE(level.getWrapper().isDirty());
    EXPECT_FALSE(coercion.getDependency().isResolveRequired());
}

TEST_F(AccessorTest, DesiredAndCoercedReadsUseNoPolicy) {
    DependencyAttribute<long> records(1250004, nullptr, registry, 1);
    ProbeBuilder builder(root);
    auto& desired = builder.bind<AttributeDesiredReaderAccessor<long>>(records);
    auto& coerced = builder.bind<AttributeCoercedReaderAccessor<long>>(records);

    // Two different values, so an accessor that read the wrong side would be caught.
    records.getWrapper().setDesired(20);
    records.getWrapper().setCoerced(16);
    EXPECT_EQ(desired.getDesired(), 20);
    EXPECT_EQ(coerced.getCoerced(), 16);
    records.getWrapper().reset();
    // Resetting the attribute brings back its initial value of 1, and the accessor sees it without
    // being bound again.
    EXPECT_EQ(desired.getDesired(), 1);
}

TEST_F(AccessorTest, ErrorInfoNamesTheBoundAttribute) {
    DependencyAttribute<double> sessionWide(kTriggerLevel, nullptr, registry, 0.0);
    DependencyAttribute<double> perChannel(1250001, "1", registry, 0.0);
    ProbeBuilder builder(root);
    auto& first = builder.bind<AttributeDesiredReaderAccessor<double>>(sessionWide);
    auto& second = builder.bind<AttributeCoercedWriterAccessor<double>>(perChannel);

    EXPECT_EQ(first.errorInfo().getId(), kTriggerLevel);
    // A session-wide attribute is made with a null channel name but reports an empty string, which
    // can be compared and printed without a null check.
    EXPECT_STREQ(first.errorInfo().getChannelName(), "");
    EXPECT_EQ(second.errorInfo().getId(), 1250001);
    EXPECT_STREQ(second.errorInfo().getChannelName(), "1");
}

TEST_F(AccessorTest, AFailingRecruiterLeavesTheGraphUnchanged) {
    IntermediateNode<int> node("Bits In Fetch");
    ProbeBuilder builder(root);
    using Step = FailingRecruiter<int>::Step;
    // Binding takes both a vertex and a view of the value from the recruiter. Whichever of the two
    // throws, no half-made edge may remain.
    for (Step step : {Step::Dependency, Step::View}) {
        FailingRecruiter<int> recruiter(node, step);
        EXPECT_THROW(builder.bind<CoercedReaderAccessor<int>>(recruiter), std::runtime_error);
        EXPECT_THROW(builder.bind<CoercedWriterAccessor<int>>(recruiter), std::runtime_error);
        EXPECT_THAT(node.getDependency().getDependents(), IsEmpty());
        EXPECT_THAT(node.getDependency().getPrerequisites(), IsEmpty());
        EXPECT_THAT(builder.getDependency().getPrerequisites(), IsEmpty());
        // The edge to the root dates from the builder's construction, not from a bind, so it must
        // survive the failures.
        EXPECT_THAT(builder.getDependency().getDependents(), ElementsAre(&root));
    }
}

TEST_F(AccessorTest, DestroyingABuilderRemovesAllItsAssociations) {
    DependencyAttribute<double> level(kTriggerLevel, nullptr, registry, 0.0);
    IntermediateNode<double> node("Trigger Level Inode");
    {
        ProbeBuilder builder(root, "Transient");
        builder.bind<AttributeCoercedWriterAccessor<double>>(level);
        builder.bind<CoercedReaderAccessor<double>>(node);
        // Binding the same node twice is deliberate: each accessor holds an edge of its own, hence
        // the 2 dependents, and destruction must remove both.
        builder.bind<CoercedReaderAccessor<double>>(node);
        builder.bind<AttributeDesiredReaderAccessor<double>>(level);
        EXPECT_EQ(node.getDependency().getDependents().size(), 2u);
    }
    // An edge left behind here would point at a destroyed builder and be followed by the next
    // resolve.
    EXPECT_THAT(root.getPrerequisites(), IsEmpty());
    EXPECT_THAT(node.getDependency().getDependents(), IsEmpty());
    // What remains is the link between the attribute's own two sides, which does not belong to the
    // builder.
    EXPECT_THAT(desiredSide(level).getDependents(), ElementsAre(&coercedSide(level)));
    EXPECT_THAT(coercedSide(level).getPrerequisites(), ElementsAre(&desiredSide(level)));

    // A later change and resolve run nothing of the builder.
    level.getWrapper().setDesired(1.0);
    root.resolve();
    EXPECT_FALSE(root.isResolveRequired());
}

}  // namespace
