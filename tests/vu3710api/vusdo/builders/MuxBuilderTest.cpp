// The multiplexers: the index or boolean selects which input reaches the
// output; an index past the inputs fails.
#include "vusdo/builders/MuxBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/ptr_container/exception.hpp>
#include <stdexcept>
#include <string>

#include "midt/ConstNode.h"
#include "midt/IntermediateNode.h"
#include "vu3710api/midt/GraphTesting.h"
#include "vusdo/builders/BooleanMuxBuilder.h"

namespace {

using midt::ConstNode;
using midt::IntermediateNode;
using midt_test::FailingRecruiter;
using ::testing::IsEmpty;

// A node whose reads fail, to prove that a read never happens.
template <typename T>
class UnreadableNode : public midt::CoercedReaderRecruiterInterface<T>,
                       public iattr::CoercedReaderAccessibleInterface<T> {
  public:
    // Both recruit calls succeed, so a builder can link this node like a usable input. Only
    // getCoerced throws, which means a test fails on an actual read and not on the mere wiring.
    midt::DependencyEnabledInterface& recruitCoercedDependency() override { return node; }
    iattr::CoercedReaderAccessibleInterface<T>& recruitCoercedReader() override { return *this; }
    T getCoerced() const override { throw std::logic_error("unselected input was read"); }

  private:
    IntermediateNode<T> node{"Unreadable"};
};

class MuxTest : public ::testing::Test {
  protected:
    // As a fixture member the root outlives the builders, which are locals of the test bodies and
    // attach themselves to it.
    midt::Dependency root{"Verify Root Node"};
};

TEST_F(MuxTest, CopiesTheSelectedInputAndRejectsAnIndexPastTheEnd) {
    IntermediateNode<unsigned int> index("Analog trigger channel");
    ConstNode<unsigned int> first("Range 0", 10);
    ConstNode<unsigned int> second("Range 1", 20);
    IntermediateNode<unsigned int> output("Nominal range");
    vusdo::MuxBuilder<unsigned int> mux(root, index, {first, second}, output);
    EXPECT_EQ(mux.getName(), "MuxBuilder");

    // Indexes count from zero, so 1 picks the second input and its 20.
    index.recruitCoercedWriter().setCoerced(1);
    root.resolve();
    EXPECT_EQ(output.recruitCoercedReader().getCoerced(), 20u);

    // Two inputs leave 0 and 1 as valid indexes, so 2 is the first one past the end. The index is
    // marked because the graph was already resolved once and the mux has to run again.
    index.recruitCoercedWriter().setCoerced(2);
    index.getDependency().markResolveRequired();
    try {
        root.resolve();
        FAIL() << "index 2 of 2 inputs was accepted";
    } catch (const boost::bad_index& error) {
        // The text is that of the bounds-checked at() of a Boost pointer container, so the
        // rejection comes from the container lookup itself.
        EXPECT_STREQ(error.what(), "'at()' out of bounds");
    }
    // The lookup fails before anything is written, so the output still holds the 20 of the first
    // resolve.
    EXPECT_EQ(output.recruitCoercedReader().getCoerced(), 20u);
}

TEST_F(MuxTest, AFailingInputLeavesNoLinkBehind) {
    IntermediateNode<unsigned int> index("Index");
    IntermediateNode<unsigned int> good("Good");
    IntermediateNode<unsigned int> broken("Broken");
    IntermediateNode<unsigned int> output("Output");
    // The failing recruiter stands after the good input in the list, so a link to the good one may
    // already exist when it throws.
    FailingRecruiter<unsigned int> failing(broken, FailingRecruiter<unsigned int>::Step::View);
    using Mux = vusdo::MuxBuilder<unsigned int>;
    // A constructor that throws never gets its own destructor run; only finished bases and members
    // are destroyed. Those alone have to undo the links made so far, on the inputs, the index and
    // the root.
    EXPECT_THROW(Mux(root, index, {good, failing}, output), std::runtime_error);
    EXPECT_THAT(good.getDependency().getDependents(), IsEmpty());
    EXPECT_THAT(broken.getDependency().getDependents(), IsEmpty());
    EXPECT_THAT(index.getDependency().getDependents(), IsEmpty());
    EXPECT_THAT(root.getPrerequisites(), IsEmpty());
}

TEST_F(MuxTest, TheBooleanMuxReadsOnlyTheSelectedInput) {
    IntermediateNode<bool> external("External Sample Clock In Use");
    ConstNode<std::string> onboard("Onboard", "onboard");
    UnreadableNode<std::string> unreadable;
    IntermediateNode<std::string> output("Output");
    // The input for false comes before the input for true. Each mux gets the unreadable node in
    // the place that its part of the test does not select.
    vusdo::BooleanMuxBuilder<std::string> whenFalse(root, external, onboard, unreadable, output);
    vusdo::BooleanMuxBuilder<std::string> whenTrue(root, external, unreadable, onboard, output);
    EXPECT_EQ(whenFalse.getName(), "Boolean Mux Builder");

    external.recruitCoercedWriter().setCoerced(false);
    // Each mux is resolved through its own dependency. Resolving the shared root would also run
    // the other mux, whose selected input throws at this setting.
    whenFalse.getDependencyEnabled().resolve();
    EXPECT_EQ(output.recruitCoercedReader().getCoerced(), "onboard");
    // Replaces the text written by the first mux, so the last check sees what whenTrue wrote.
    output.recruitCoercedWriter().setCoerced("");

    external.recruitCoercedWriter().setCoerced(true);
    whenTrue.getDependencyEnabled().resolve();
    EXPECT_EQ(output.recruitCoercedReader().getCoerced(), "onboard");
}

}  // namespace
