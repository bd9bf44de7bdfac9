// Value nodes: what they hold before and after writes, how reference nodes
// track their variable, and that recruiting changes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/optional.hpp>
#include <set>
#include <string>
#include <vector>

#include "atat/attributes/CaseInsensitiveLess.h"
#include "midt/CoercedWriterAccessor.h"
#include "midt/ConstNode.h"
#include "midt/IntermediateNode.h"
#include "midt/ReferenceNode.h"
#include "vu3710api/midt/GraphTesting.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace {

using midt::ConstNode;
using midt::IntermediateNode;
using midt::ReferenceNode;
using midt_test::ProbeBuilder;
using midt_test::vertexOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Recruits a fresh reader for each call and reads through it once. T is deduced from the reader
// interface the node derives from, so the one helper serves intermediate, constant and reference
// nodes.
template <typename T>
T readBack(midt::CoercedReaderRecruiterInterface<T>& node) {
    return node.recruitCoercedReader().getCoerced();
}

// Stands for a record-like value type (two bounds) with an empty value.
struct Bounds {
    // The bounds have no initialisers of their own, so the zeros expected from an unwritten Bounds
    // node come from the node value-initialising what it holds.
    double lower;
    double upper;
};

TEST(IntermediateNode, ReadsTheEmptyValueOfItsTypeBeforeAnyWrite) {
    IntermediateNode<std::string> text("Text");
    IntermediateNode<std::vector<double>> list("List");
    IntermediateNode<boost::optional<vusdo::TriggerSlope>> slope("Slope");
    IntermediateNode<Bounds> bounds("Bounds");
    IntermediateNode<double> number("Number");
    IntermediateNode<bool> flag("Flag");
    IntermediateNode<vusdo::TriggerType> type("Trigger Type");

    EXPECT_EQ(readBack(text), "");
    EXPECT_THAT(readBack(list), IsEmpty());
    EXPECT_FALSE(readBack(slope).has_value());
    EXPECT_EQ(readBack(bounds).lower, 0.0);
    EXPECT_EQ(readBack(bounds).upper, 0.0);
    EXPECT_EQ(readBack(number), 0.0);
    EXPECT_FALSE(readBack(flag));
    // Compared as a number, so the check does not need an enumerator with the value 0.
    EXPECT_EQ(static_cast<int>(readBack(type)), 0);
}

TEST(IntermediateNode, KeepsTheLastWriteOfAnyWriter) {
    midt::Dependency root("Verify Root Node");
    IntermediateNode<std::string> node("Source Name");
    ProbeBuilder first(root, "First");
    ProbeBuilder second(root, "Second");
    // Binding links the builder to the node as well as returning the accessor, so the order of
    // these two calls is the order of the prerequisites checked below.
    auto& firstWriter = first.bind<midt::CoercedWriterAccessor<std::string>>(node);
    auto& secondWriter = second.bind<midt::CoercedWriterAccessor<std::string>>(node);

    // Both writers precede the node.
    EXPECT_THAT(node.getDependency().getPrerequisites(),
                ElementsAre(vertexOf(first), vertexOf(second)));
    firstWriter.set("PFI0");
    EXPECT_EQ(readBack(node), "PFI0");
    secondWriter.set("PXI_Trig1");
    EXPECT_EQ(readBack(node), "PXI_Trig1");
}

TEST(ConstNode, ReturnsItsConstantOnEveryRead) {
    const std::vector<vusdo::VerticalCoupling> couplings{vusdo::VerticalCoupling::AC,
                                                         vusdo::VerticalCoupling::DC};
    ConstNode<std::vector<vusdo::VerticalCoupling>> node("Allowed Couplings", couplings);
    EXPECT_EQ(node.getName(), "Allowed Couplings");
    EXPECT_EQ(readBack(node), couplings);
    // A second reader must find the same list, which it would not if the first read had moved the
    // constant out.
    EXPECT_EQ(readBack(node), couplings);
}

TEST(ReferenceNode, MirrorsItsVariableBothWays) {
    std::set<std::string, atat::CaseInsensitiveLess> terminals{"PFI0"};
    ReferenceNode<std::set<std::string, atat::CaseInsensitiveLess>> node("DestinationRouteNode",
                                                                         terminals);
    // The comparator is part of the set's type and travels with the value, so "pfi0" finds "PFI0"
    // in what was read.
    EXPECT_EQ(readBack(node).count("pfi0"), 1u);

    // The owner changes the variable directly: the node reads the change.
    terminals.insert("PXI_Trig0");
    EXPECT_EQ(readBack(node).size(), 2u);

    // A write through the node is visible to the owner at once.
    node.recruitCoercedWriter().setCoerced({"PFI1"});
    // The write replaces the whole set and does not merge: two terminals before, only PFI1 after.
    EXPECT_EQ(terminals.size(), 1u);
    EXPECT_EQ(terminals.count("PFI1"), 1u);
}

TEST(ValueNodes, RecruitingAndResolvingChangeNothing) {
    midt::Dependency root("Fetch Root Node");
    long offset = 7;
    ReferenceNode<long> node("Fetch Offset", offset);
    for (int i = 0; i < 3; ++i) {
        // Three rounds, so that a link added by recruiting would show in the two lists checked
        // after the loop.
        EXPECT_EQ(&node.recruitCoercedDependency(), &node);
        node.recruitCoercedReader();
    }
    EXPECT_THAT(node.getDependency().getPrerequisites(), IsEmpty());
    EXPECT_THAT(node.getDependency().getDependents(), IsEmpty());

    // Resolving the node's vertex runs only its writers.
    ProbeBuilder writer(root, "Writer");
    writer.bind<midt::CoercedWriterAccessor<long>>(node);
    // The rule assigns the variable directly and not through the bound writer. The 9 seen below
    // therefore shows that resolving the node ran the builder, and that the order came from the
    // link alone.
    writer.rule = [&] { offset = 9; };
    // Resolves the node's vertex and not the root: the writer runs once as its prerequisite, and
    // the node is settled afterwards.
    node.getDependency().resolve();
    EXPECT_EQ(writer.runs, 1);
    EXPECT_EQ(offset, 9);
    EXPECT_FALSE(node.getDependency().isResolveRequired());
}

}  // namespace
