// The factories: builders resolve in creation order under their root, and a
// factory that fails part-way leaves the graph exactly as it was.
#include "vusdo/builders/BuilderFactories.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "midt/Identity.h"
#include "midt/IntermediateNode.h"
#include "support/status/Exception.h"
#include "vu3710api/midt/GraphTesting.h"

namespace {

using midt::CoercedReaderAccessor;
using midt::CoercedWriterAccessor;
using midt::IntermediateNode;
using midt_test::FailingRecruiter;
using midt_test::vertexOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> order;

void first(CoercedReaderAccessor<int>&, CoercedWriterAccessor<int>&) {
    order.push_back("first");
}

void second(CoercedReaderAccessor<int>&, CoercedWriterAccessor<int>&) {
    order.push_back("second");
}

class BuilderFactoriesTest : public ::testing::Test {
  protected:
    void SetUp() override { order.clear(); }

    // The links of the root and of the first input node, to compare before
    // and after a failed factory call.
    std::vector<const void*> snapshot() {
        std::vector<const void*> links;
        for (auto* vertex : root.getPrerequisites()) links.push_back(vertex);
        links.push_back(nullptr);
        for (auto* vertex : input.getDependency().getDependents()) links.push_back(vertex);
        links.push_back(nullptr);
        for (auto* vertex : broken.getDependency().getDependents()) links.push_back(vertex);
        for (auto* vertex : broken.getDependency().getPrerequisites()) links.push_back(vertex);
        return links;
    }

    midt::Dependency root{"Verify Root Node"};
    IntermediateNode<int> input{"Input"};
    IntermediateNode<int> output{"Output"};
    IntermediateNode<int> broken{"Broken"};
};

TEST_F(BuilderFactoriesTest, BuildersResolveInCreationOrder) {
    // Made in this order, the rule named "second" runs first.
    auto a = vusdo::makeBuilderAdapter(root, &second, input, output);
    auto b = vusdo::makeBuilderAdapter(root, &first, input, output);
    EXPECT_THAT(root.getPrerequisites(), ElementsAre(vertexOf(*a), vertexOf(*b)));
    root.resolve();
    EXPECT_THAT(order, ElementsAre("second", "first"));
}

TEST_F(BuilderFactoriesTest, AFailureAtTheSecondRecruiterLeavesTheGraphAsItWas) {
    auto keeper = vusdo::makeUnaryFunctionBuilder(root, midt::internal::id<int>(), input, output);
    const auto before = snapshot();
    using Step = FailingRecruiter<int>::Step;
    for (Step step : {Step::Dependency, Step::View}) {
        FailingRecruiter<int> failing(broken, step);
        EXPECT_THROW(vusdo::makeBuilderAdapter(root, &first, input, failing), std::runtime_error);
        EXPECT_THROW(
            vusdo::makeUnaryFunctionBuilder(root, midt::internal::id<int>(), input, failing),
            std::runtime_error);
        EXPECT_THROW(vusdo::makeBinaryActionBuilder(root, input, failing, [](int, int) {}),
                     std::runtime_error);
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_THAT(root.getPrerequisites(), ElementsAre(vertexOf(*keeper)));
}

TEST_F(BuilderFactoriesTest, ANullFunctionPointerIsLinkedAndFailsOnlyAtResolve) {
    void (*none)(int) = nullptr;
    auto action = vusdo::makeUnaryActionBuilder(root, input, none);
    EXPECT_THAT(input.getDependency().getDependents(), ElementsAre(vertexOf(*action)));
    EXPECT_THROW(root.resolve(), boost::bad_function_call);
}

std::vector<uint16_t> received;

void receive16(uint16_t value) {
    received.push_back(value);
}

TEST_F(BuilderFactoriesTest, APlainNarrowFunctionGetsOnlyCheckedValues) {
    received.clear();
    auto action = vusdo::makeUnaryActionBuilder(root, input, &receive16);
    input.recruitCoercedWriter().setCoerced(65537);
    try {
        root.resolve();
        FAIL() << "65537 reached a 16-bit parameter";
    } catch (const vuerr::ExceptionBase& error) {
        EXPECT_EQ(error.code(), static_cast<int32_t>(0xBFFA0010u));
    }
    EXPECT_THAT(received, IsEmpty());

    input.recruitCoercedWriter().setCoerced(65535);
    input.getDependency().markResolveRequired();
    root.resolve();
    EXPECT_THAT(received, ElementsAre(65535));

    void (*none)(uint16_t) = nullptr;
    auto empty = vusdo::makeUnaryActionBuilder(root, input, none);
    EXPECT_THROW(empty->getDependencyEnabled().resolve(), boost::bad_function_call);
}

}  // namespace
