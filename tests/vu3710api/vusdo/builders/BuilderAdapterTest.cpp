// Builder adapters: a coercion function called with its accessors in
// parameter order, re-run rules, and clean unlinking.
#include "vusdo/builders/BuilderAdapter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "midt/AttributeCoercedWriterAccessor.h"
#include "midt/AttributeDesiredReaderAccessor.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"
#include "midt/ConstNode.h"
#include "midt/DependencyAttribute.h"
#include "midt/IntermediateNode.h"
#include "vu3710api/midt/GraphTesting.h"
#include "vusdo/builders/BuilderFactories.h"

namespace {

using midt::CoercedReaderAccessor;
using midt::CoercedWriterAccessor;
using midt::ConstNode;
using midt::IntermediateNode;
using midt_test::SessionRegistry;
using midt_test::vertexOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// difference := first - second
void subtract(CoercedReaderAccessor<double>& first, CoercedReaderAccessor<double>& second,
              CoercedWriterAccessor<double>& difference) {
    // Subtraction is used because it depends on the order of its operands: swapped accessors
    // change the sign of the result.
    difference.set(first.get() - second.get());
}

// The rule under test is a plain function and can hold no state, so its run count and failure
// switch live at file level and SetUp resets them before each test.
int checkRuns = 0;
bool failCheck = false;

void checkSource(CoercedReaderAccessor<bool>&, CoercedReaderAccessor<bool>&,
                 CoercedReaderAccessor<bool>&, midt::AttributeDesiredReaderAccessor<std::string>&) {
    // Counted before the throw, so failed runs are included in the count.
    ++checkRuns;
    if (failCheck) throw std::runtime_error("rejected");
}

void copyHalf(midt::AttributeCoercedWriterAccessor<double>& value) {
    // One accessor gives both sides of the attribute: it reads the desired value and writes the
    // coerced one.
    value.setCoerced(value.getDesired() / 2);
}

void fill(CoercedWriterAccessor<double>& out) {
    out.set(42.0);
}

class BuilderAdapterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        checkRuns = 0;
        failCheck = false;
    }

    midt::Dependency root{"Verify Root Node"};
};

// Both adapters write the same output, so each is resolved on its own and its result read before
// the other overwrites it: 10 - 3 = 7, then 3 - 10 = -7. The output is missing from the
// prerequisites because an adapter depends on what it reads, not on what it writes.
TEST_F(BuilderAdapterTest, PassesItsAccessorsInParameterOrder) {
    ConstNode<double> ten("Ten", 10.0);
    ConstNode<double> three("Three", 3.0);
    IntermediateNode<double> out("Out");
    auto forward = vusdo::makeBuilderAdapter(root, &subtract, ten, three, out);
    auto swapped = vusdo::makeBuilderAdapter(root, &subtract, three, ten, out);
    EXPECT_EQ(forward->getName(), "BuilderAdapter3");

    forward->resolve();
    EXPECT_EQ(out.recruitCoercedReader().getCoerced(), 7.0);
    swapped->resolve();
    EXPECT_EQ(out.recruitCoercedReader().getCoerced(), -7.0);
    EXPECT_THAT(forward->getDependency().getPrerequisites(),
                ElementsAre(&ten.getDependency(), &three.getDependency()));
}

// The count traces the rule: two failing resolves give 2, the first success gives 3, and the
// resolve after it adds nothing. A new desired value on the attribute and a marked input node then
// add one run each.
TEST_F(BuilderAdapterTest, AThrowingRuleRerunsUntilItSucceedsThenWaitsForAChange) {
    SessionRegistry registry;
    IntermediateNode<bool> a("A"), b("B"), c("C");
    midt::DependencyAttribute<std::string> source(1250013, nullptr, registry, "VAL_IMMEDIATE");
    auto check = vusdo::makeBuilderAdapter(root, &checkSource, a, b, c, source);
    EXPECT_EQ(check->getName(), "BuilderAdapter4");

    failCheck = true;
    EXPECT_THROW(root.resolve(), std::runtime_error);
    EXPECT_THROW(root.resolve(), std::runtime_error);
    EXPECT_EQ(checkRuns, 2);

    failCheck = false;
    root.resolve();
    root.resolve();
    EXPECT_EQ(checkRuns, 3);

    // A pure check still reruns when one of its inputs changes.
    source.getWrapper().setDesired("PFI0");
    root.resolve();
    EXPECT_EQ(checkRuns, 4);
    a.getDependency().markResolveRequired();
    root.resolve();
    EXPECT_EQ(checkRuns, 5);
}

// The adapter must start from the desired 3.0, not from the attribute's initial 1.0, to reach a
// coerced 1.5.
TEST_F(BuilderAdapterTest, BindsACoercedWriterBetweenTheAttributesSides) {
    SessionRegistry registry;
    midt::DependencyAttribute<double> level(1250017, nullptr, registry, 1.0);
    auto coercion = vusdo::makeBuilderAdapter(root, &copyHalf, level);
    EXPECT_EQ(coercion->getName(), "BuilderAdapter1");
    level.getWrapper().setDesired(3.0);
    root.resolve();
    EXPECT_EQ(level.getWrapper().getCoerced(), 1.5);
}

TEST_F(BuilderAdapterTest, AnAdapterWithoutReadersRunsOnceAtTheFirstResolve) {
    IntermediateNode<double> out("Out");
    int runs = 0;
    auto adapter = vusdo::makeBuilderAdapter(root, &fill, out);
    root.resolve();
    runs += out.recruitCoercedReader().getCoerced() == 42.0;
    // Overwrites the output by hand: if the adapter ran at the second resolve, the 42 would come
    // back. Without a reader it has no prerequisite whose change could call for another run.
    out.recruitCoercedWriter().setCoerced(0.0);
    root.resolve();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(out.recruitCoercedReader().getCoerced(), 0.0);
    EXPECT_THAT(adapter->getDependency().getPrerequisites(), IsEmpty());
}

// The same node is passed for both inputs, so one adapter appears twice among its dependents.
// Deleting the adapter has to remove both entries, as well as its links to the output and the
// root.
TEST_F(BuilderAdapterTest, DeletingAnAdapterLeavesNoAssociationBehind) {
    ConstNode<double> ten("Ten", 10.0);
    IntermediateNode<double> out("Out");
    auto adapter = vusdo::makeBuilderAdapter(root, &subtract, ten, ten, out);
    EXPECT_EQ(ten.getDependency().getDependents().size(), 2u);
    EXPECT_THAT(root.getPrerequisites(), ElementsAre(vertexOf(*adapter)));
    adapter.reset();
    EXPECT_THAT(ten.getDependency().getDependents(), IsEmpty());
    EXPECT_THAT(out.getDependency().getPrerequisites(), IsEmpty());
    EXPECT_THAT(root.getPrerequisites(), IsEmpty());
}

// Construction accepts the null pointer; the empty boost function throws when the resolve calls
// it.
TEST_F(BuilderAdapterTest, ANullFunctionFailsAtResolve) {
    IntermediateNode<double> out("Out");
    vusdo::BuilderAdapter<CoercedWriterAccessor<double>> adapter(root, out, nullptr);
    EXPECT_THROW(root.resolve(), boost::bad_function_call);
}

}  // namespace
