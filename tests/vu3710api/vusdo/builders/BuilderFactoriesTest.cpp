// The factories: builders resolve in creation order under their root, and a
// factory that fails part-way leaves the graph exactly as it was.
#include "vusdo/builders/BuilderFactories.h"

#include <boost/bind/bind.hpp>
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

// The tests wire small logging or narrowing operations under a root node and observe them through
// file-level vectors, since plain functions have nowhere else to record a call. Resolving the root
// runs the linked builders in the order they were made. A failed factory call is judged by
// comparing the graph's links before and after it. The narrowing tests write an int that does not
// fit in 16 bits and expect an error before the operation is entered.
std::vector<std::string> order;

void first(CoercedReaderAccessor<int>&, CoercedWriterAccessor<int>&) {
    // The values are ignored; only the order in which the rules run matters here.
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
        // The nulls part the root's list, the input's list and the links of the broken node, so a
        // link that moved from one list to another changes the snapshot even if the sequence of
        // pointers is the same.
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
    // Gives the graph links before the failures start, so a cleanup that removed too much would be
    // seen as well as one that removed too little.
    auto keeper = vusdo::makeUnaryFunctionBuilder(root, midt::internal::id<int>(), input, output);
    const auto before = snapshot();
    using Step = FailingRecruiter<int>::Step;
    // The first recruiter works and the second fails, so each factory has already accepted a good
    // input when the exception comes. The snapshot is compared after three factories have failed
    // at the same step.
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

// Creation succeeds and links the action to its input like any other; the missing function shows
// when the root calls it.
TEST_F(BuilderFactoriesTest, ANullFunctionPointerIsLinkedAndFailsOnlyAtResolve) {
    void (*none)(int) = nullptr;
    auto action = vusdo::makeUnaryActionBuilder(root, input, none);
    EXPECT_THAT(input.getDependency().getDependents(), ElementsAre(vertexOf(*action)));
    EXPECT_THROW(root.resolve(), boost::bad_function_call);
}

// Shared by the narrow operations below. It is not reset between tests, so each test clears it
// before use.
std::vector<uint16_t> received;

void receive16(uint16_t value) {
    received.push_back(value);
}

TEST_F(BuilderFactoriesTest, APlainNarrowFunctionGetsOnlyCheckedValues) {
    received.clear();
    auto action = vusdo::makeUnaryActionBuilder(root, input, &receive16);
    // 65537 is 0x10001 and would turn into 1 in a uint16_t without notice. The check must throw
    // before the call, so the vector stays empty.
    input.recruitCoercedWriter().setCoerced(65537);
    try {
        root.resolve();
        FAIL() << "65537 reached a 16-bit parameter";
    } catch (const vuerr::ExceptionBase& error) {
        EXPECT_EQ(error.code(), static_cast<int32_t>(0xBFFA0010u));
    }
    EXPECT_THAT(received, IsEmpty());

    // 65535 is the largest value that fits. It is written straight to the node, and marking the
    // input makes the builder due for another run.
    input.recruitCoercedWriter().setCoerced(65535);
    input.getDependency().markResolveRequired();
    root.resolve();
    EXPECT_THAT(received, ElementsAre(65535));

    void (*none)(uint16_t) = nullptr;
    auto empty = vusdo::makeUnaryActionBuilder(root, input, none);
    // Resolved through its own dependency, so the first action takes no part. The input still
    // holds 65535, which passes the range check, so the error comes from the empty function
    // itself.
    EXPECT_THROW(empty->getDependencyEnabled().resolve(), boost::bad_function_call);
}

// Every other way of wiring a narrow operation gets the same check: a lambda
// whose parameter is narrower, a bound member operation with its parameter
// type named, and both inputs of the binary factory.
struct Narrow16 {
    void set(uint16_t value) { received.push_back(value); }
    void setPair(uint16_t first, uint16_t second) {
        // Both arguments are converted before the body starts, so an empty vector shows that
        // neither value got through, not even the valid one.
        received.push_back(first);
        received.push_back(second);
    }
};

TEST_F(BuilderFactoriesTest, EveryWiringOfANarrowOperationIsChecked) {
    Narrow16 hardware;
    IntermediateNode<int> other{"Other"};
    // Expects one builder under the root. The input holds 65537 and the other node a valid 7, and
    // both are marked so that the builder runs whichever position they are wired to. Each caller's
    // block destroys its action at the end, which keeps the previous wiring out of the next
    // resolve.
    auto expectRefused = [&](const char* wiring) {
        received.clear();
        input.recruitCoercedWriter().setCoerced(65537);
        other.recruitCoercedWriter().setCoerced(7);
        input.getDependency().markResolveRequired();
        other.getDependency().markResolveRequired();
        try {
            root.resolve();
            ADD_FAILURE() << wiring << ": 65537 reached a 16-bit parameter";
        } catch (const vuerr::ExceptionBase& error) {
            EXPECT_EQ(error.code(), static_cast<int32_t>(0xBFFA0010u)) << wiring;
        }
        EXPECT_THAT(received, IsEmpty()) << wiring;
    };
    {
        auto action = vusdo::makeUnaryActionBuilder(
            root, input, [&hardware](uint16_t value) { hardware.set(value); });
        expectRefused("lambda");
    }
    {
        // The result of boost::bind does not reveal the parameter type of the member behind it, so
        // uint16_t has to be named here. With a lambda the factory can work it out from the
        // signature.
        auto action = vusdo::makeUnaryActionBuilder<int, uint16_t>(
            root, input, boost::bind(&Narrow16::set, &hardware, boost::placeholders::_1));
        expectRefused("bound member operation");
    }
    {
        // The valid value comes first and the oversized one second, so checking just the first
        // input would not be enough.
        auto action = vusdo::makeBinaryActionBuilder(
            root, other, input,
            [&hardware](uint16_t first, uint16_t second) { hardware.setPair(first, second); });
        expectRefused("binary lambda, second input");
    }
    {
        auto action = vusdo::makeBinaryActionBuilder<int, int, uint16_t, uint16_t>(
            root, input, other,
            boost::bind(&Narrow16::setPair, &hardware, boost::placeholders::_1,
                        boost::placeholders::_2));
        expectRefused("bound binary member operation");
    }
    {
        // The object and the member pointer are passed separately, so the parameter types come
        // from setPair and need not be named.
        auto action = vusdo::makeBinaryActionBuilder(root, input, other, hardware,
                                                     &Narrow16::setPair);
        expectRefused("binary member operation");
    }
    // A value that fits passes through every wiring unchanged.
    received.clear();
    auto action = vusdo::makeUnaryActionBuilder<int, uint16_t>(
        root, input, boost::bind(&Narrow16::set, &hardware, boost::placeholders::_1));
    input.recruitCoercedWriter().setCoerced(65535);
    input.getDependency().markResolveRequired();
    root.resolve();
    EXPECT_THAT(received, ElementsAre(65535));
}

}  // namespace
