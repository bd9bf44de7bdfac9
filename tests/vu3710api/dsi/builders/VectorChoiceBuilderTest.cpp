// The list checks: an attribute's desired value (or a node's value) must be
// one of a node's valid values; the accepted value is written on.
#include "dsi/builders/VectorChoiceBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dsi/builders/NonAttributeVectorChoiceBuilder.h"
#include "midt/ConstNode.h"
#include "midt/DependencyAttribute.h"
#include "midt/IntermediateNode.h"
#include "vu3710api/midt/GraphTesting.h"
#include "vu3710api/vusdo/builders/ErrorEntries.h"

namespace {

using builders_test::captureRaised;
using builders_test::enumType;
using builders_test::identifierUsage;
using builders_test::usage;
using midt::ConstNode;
using midt::DependencyAttribute;
using midt::IntermediateNode;
using midt_test::SessionRegistry;
using ::testing::ElementsAre;

// Tests builders that pass a value on only if it is in a list of valid values. A test connects an
// input, a list node and an output through a builder hung on the root, changes the input and
// resolves the root, which runs the check. An accepted value lands in the output's coerced value;
// a rejected one raises an error whose entries are compared. The registry is handed to the
// attributes and the root drives the resolve, so both must exist before a test builds its graph.
class VectorChoiceTest : public ::testing::Test {
  protected:
    SessionRegistry registry;
    midt::Dependency root{"Verify Root Node"};
};

// The list node is never given a value, so its vector is empty and places no restriction.
TEST_F(VectorChoiceTest, AnEmptyListAcceptsAnything) {
    DependencyAttribute<double> rate(1150090, nullptr, registry, 0.0);
    IntermediateNode<std::vector<double>> valid("Allowed Rates");
    dsi::VectorChoiceBuilder<double> choice(root, rate, valid, rate);
    EXPECT_EQ(choice.getName(), "VectorChoiceBuilder");
    rate.getWrapper().setDesired(123.456);
    // Set apart from the desired value so that the final check can only pass if the builder wrote
    // it. The attribute is both input and output here.
    rate.getWrapper().setCoerced(0.0);
    root.resolve();
    EXPECT_EQ(rate.getWrapper().getCoerced(), 123.456);
}

// The list is reported in its own order by number, DC as 1 and AC as 0, hence [1,0]. After the
// error the coerced value is still DC, and a valid choice resolves normally, so a rejection does
// not block the graph.
TEST_F(VectorChoiceTest, ARejectionListsEveryValidValueAndWritesNothing) {
    DependencyAttribute<vusdo::TriggerCoupling> coupling(1250014, nullptr, registry,
                                                         vusdo::TriggerCoupling::DC);
    ConstNode<std::vector<vusdo::TriggerCoupling>> valid(
        "Allowed Couplings", {vusdo::TriggerCoupling::DC, vusdo::TriggerCoupling::AC});
    dsi::VectorChoiceBuilder<vusdo::TriggerCoupling> choice(root, coupling, valid, coupling);
    root.resolve();

    coupling.getWrapper().setDesired(vusdo::TriggerCoupling::HfReject);
    coupling.getWrapper().setCoerced(vusdo::TriggerCoupling::DC);
    const auto error = captureRaised([&] { root.resolve(); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA0010u));
    EXPECT_EQ(error.file, "dsi/builders/VectorChoiceBuilder");
    EXPECT_EQ(error.line, 55);
    EXPECT_EQ(error.errorConstant, "(((-2147483647L-1) + 0x3FFA0000L) + 0x10)");
    EXPECT_THAT(error.entries,
                ElementsAre(identifierUsage(1250014),
                            usage("kUsageTypeInvalidValue", "3", enumType(1250014)),
                            usage("kUsageTypeValidValues", "[1,0]", enumType(1250014))));
    EXPECT_EQ(coupling.getWrapper().getCoerced(), vusdo::TriggerCoupling::DC);

    coupling.getWrapper().setDesired(vusdo::TriggerCoupling::AC);
    root.resolve();
    EXPECT_EQ(coupling.getWrapper().getCoerced(), vusdo::TriggerCoupling::AC);
}

TEST_F(VectorChoiceTest, DoublesMatchWithinTheToleranceAndWriteTheDesiredValue) {
    DependencyAttribute<double> rate(1150090, "0", registry, 0.0);
    ConstNode<std::vector<double>> valid("Allowed Rates", {1e9, 5e8});
    IntermediateNode<double> output("Rate");
    dsi::VectorChoiceBuilder<double> choice(root, rate, valid, output);

    // Off by a factor of 4e-13, about 0.0002 at 5e8: close enough to be accepted, yet a different
    // double. The output must equal this value exactly, not the 5e8 from the list.
    const double nearly = 5e8 * (1 + 4e-13);
    rate.getWrapper().setDesired(nearly);
    root.resolve();
    EXPECT_EQ(output.recruitCoercedReader().getCoerced(), nearly);

    // Half of the smallest valid rate, far beyond the tolerance.
    rate.getWrapper().setDesired(2.5e8);
    const auto error = captureRaised([&] { root.resolve(); });
    EXPECT_EQ(error.line, 62);
    EXPECT_THAT(error.entries.back(),
                usage("kUsageTypeValidValues", R"(["1.0e9","500.0e6"])", R"("float")"));
    EXPECT_EQ(error.entries.size(), 4u);
}

// Matching ignores case, but the text is passed on as requested: the output is pxi_trig0, not the
// list's PXI_Trig0. With no attribute involved, the error has only the value and list entries,
// without an identifier.
TEST_F(VectorChoiceTest, TheNonAttributeFormComparesTextsIgnoringCase) {
    IntermediateNode<std::string> source("Requested Source");
    ConstNode<std::vector<std::string>> valid("Allowed Sources", {"PFI0", "PXI_Trig0"});
    IntermediateNode<std::string> output("Source");
    dsi::NonAttributeVectorChoiceBuilder<std::string> choice(root, source, valid, output);
    EXPECT_EQ(choice.getName(), "NonAttributeVectorChoiceBuilder");

    source.recruitCoercedWriter().setCoerced("pxi_trig0");
    root.resolve();
    EXPECT_EQ(output.recruitCoercedReader().getCoerced(), "pxi_trig0");

    source.recruitCoercedWriter().setCoerced("PFI9");
    // The first resolve needed no such mark; before the second one the source is marked by hand so
    // that its new text is checked.
    source.getDependency().markResolveRequired();
    const auto error = captureRaised([&] { root.resolve(); });
    EXPECT_EQ(error.file, "dsi/builders/NonAttributeVectorChoiceBuilder");
    EXPECT_EQ(error.line, 45);
    EXPECT_THAT(
        error.entries,
        ElementsAre(usage("kUsageTypeInvalidValue", R"("PFI9")", R"("string")"),
                    usage("kUsageTypeValidValues", R"(["PFI0","PXI_Trig0"])", R"("string")")));
    // The rejected text did not replace the last accepted one.
    EXPECT_EQ(output.recruitCoercedReader().getCoerced(), "pxi_trig0");
}

}  // namespace
