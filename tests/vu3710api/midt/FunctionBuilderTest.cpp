// Function and action builders: what they write or call, when they run again,
// and the failure of an empty function object.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/bind/bind.hpp>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "midt/ConstNode.h"
#include "midt/Identity.h"
#include "midt/IntermediateNode.h"
#include "vu3710api/midt/GraphTesting.h"
#include "vusdo/builders/BuilderFactories.h"
#include "vusdo/builders/utilities.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace {

using midt::ConstNode;
using midt::IntermediateNode;
using ::testing::ElementsAre;

// Runs the builders made by the vusdo factories against small graphs of intermediate and constant
// nodes. A test writes a node through its coerced writer, resolves a root, and then checks either
// the output node or the calls recorded by a fake hardware object. Storing a value and marking a
// vertex are separate steps: a builder that has already run needs a mark on itself or on its input
// before it runs again. Function builders hang under the fixture's root, while the action tests
// create a commit root of their own.
template <typename T>
T value(midt::CoercedReaderRecruiterInterface<T>& node) {
    // Reading resolves nothing; it returns what the last writer stored, so a stale or untouched
    // output stays visible to the tests.
    return node.recruitCoercedReader().getCoerced();
}

// The device comes first, so binding the first argument fixes the device and leaves the terminal
// as the free one.
std::string joinPath(const std::string& device, const std::string& terminal) {
    return "/" + device + "/" + terminal;
}

// The parameters have the same type, so swapping them would still compile. The results differ,
// though: (2, 10) gives {9, 11}, while (10, 2) would give {-3, 7}.
std::pair<double, double> centred(double width, double centre) {
    return {centre - width / 2, centre + width / 2};
}

class FunctionBuilderTest : public ::testing::Test {
  protected:
    // As a fixture member the root outlives the nodes and builders that the test bodies declare as
    // locals.
    midt::Dependency root{"Verify Root Node"};
};

TEST_F(FunctionBuilderTest, AnIdentityCopiesItsInputWhenTheInputChanges) {
    IntermediateNode<long> input("Input");
    IntermediateNode<long> output("Output");
    auto builder = vusdo::makeUnaryFunctionBuilder(root, midt::internal::id<long>(), input, output);
    EXPECT_EQ(builder->getName(), "Unary Function Builder");

    // A new builder is due from the start, so the first resolve copies 5 without any mark.
    input.recruitCoercedWriter().setCoerced(5);
    root.resolve();
    EXPECT_EQ(value(output), 5);

    // Unchanged input: the builder does not run again.
    input.recruitCoercedWriter().setCoerced(6);
    // The writer stored 6 in the node but marked nothing, so the output keeps 5.
    root.resolve();
    EXPECT_EQ(value(output), 5);
    // Marking the input's vertex also makes the builder that reads it due, and the resolve then
    // copies the 6 stored earlier.
    input.getDependency().markResolveRequired();
    root.resolve();
    EXPECT_EQ(value(output), 6);
}

TEST_F(FunctionBuilderTest, ComparisonsWithAConstant) {
    IntermediateNode<bool> flag("Flag");
    IntermediateNode<bool> negated("Negated");
    IntermediateNode<vusdo::ClockingTerminal> terminal("Clock Source");
    IntermediateNode<bool> isNoSource("Is No Source");
    // Comparing with true for inequality is a negation: false != true gives true, and true != true
    // gives false.
    auto negation = vusdo::makeUnaryFunctionBuilder(
        root, boost::bind(std::not_equal_to<bool>(), boost::placeholders::_1, true), flag, negated);
    auto equality = vusdo::makeUnaryFunctionBuilder(
        root,
        boost::bind(std::equal_to<vusdo::ClockingTerminal>(), boost::placeholders::_1,
                    vusdo::ClockingTerminal{1}),
        terminal, isNoSource);

    for (bool input : {false, true}) {
        flag.recruitCoercedWriter().setCoerced(input);
        // Marks the builder itself instead of its input node, which is enough to make it run. The
        // first resolve in this loop also runs the equality builder, whose output is not checked
        // until the second loop.
        negation->getDependency().markResolveRequired();
        root.resolve();
        EXPECT_EQ(value(negated), !input);
    }
    // Code 1 equals the bound constant and gives true; 2 and 9 give false, so the output has to
    // change after the first pass.
    for (int code : {1, 2, 9}) {
        terminal.recruitCoercedWriter().setCoerced(vusdo::ClockingTerminal{code});
        equality->getDependency().markResolveRequired();
        root.resolve();
        EXPECT_EQ(value(isNoSource), code == 1);
    }
}

TEST_F(FunctionBuilderTest, ABoundTextFunctionTakesTheFixedTextFirst) {
    IntermediateNode<std::string> terminal("Terminal");
    IntermediateNode<std::string> path("Path");
    // The bind object keeps its own copy of the device text, and the placeholder takes the
    // terminal read from the node. The call becomes joinPath("PXI1Slot2", "PFI0").
    auto builder = vusdo::makeUnaryFunctionBuilder<std::string, std::string>(
        root, boost::bind(&joinPath, std::string("PXI1Slot2"), boost::placeholders::_1), terminal,
        path);
    terminal.recruitCoercedWriter().setCoerced("PFI0");
    root.resolve();
    EXPECT_EQ(value(path), "/PXI1Slot2/PFI0");
}

TEST_F(FunctionBuilderTest, ABinaryFunctionTakesItsInputsInOrder) {
    ConstNode<double> width("Width", 2.0);
    ConstNode<double> centre("Centre", 10.0);
    IntermediateNode<std::pair<double, double>> interval("Interval");
    // The first node after the function feeds the first parameter and the second node feeds the
    // second, so this evaluates centred(2.0, 10.0).
    auto builder = vusdo::makeBinaryFunctionBuilder(root, &centred, width, centre, interval);
    EXPECT_EQ(builder->getName(), "Binary Function Builder");
    root.resolve();
    // 10 - 2 / 2 and 10 + 2 / 2 are exact in binary floating point, so plain equality is enough.
    EXPECT_EQ(value(interval), std::make_pair(9.0, 11.0));
}

TEST_F(FunctionBuilderTest, AnEmptyFunctionFailsAtTheFirstResolve) {
    IntermediateNode<int> input("Bits");
    IntermediateNode<double> output("Bits as double");
    // A null function pointer turns into an empty boost::function. Building with it succeeds, and
    // the error comes when the builder runs and calls it.
    double (*none)(int) = nullptr;
    auto builder = vusdo::makeUnaryFunctionBuilder(root, none, input, output);
    // Gives the output a known value, so the check after the failure can tell an untouched node
    // from an overwritten one.
    output.recruitCoercedWriter().setCoerced(3.0);
    try {
        root.resolve();
        FAIL() << "resolve succeeded";
    } catch (const boost::bad_function_call& error) {
        EXPECT_STREQ(error.what(), "call to empty boost::function");
    }
    EXPECT_EQ(value(output), 3.0);
    // The builder that threw stays due, so a later resolve would try it again.
    EXPECT_TRUE(builder->getDependency().isResolveRequired());

    auto converter = vusdo::makeUnaryFunctionBuilder(root, &vusdo::intToDouble, input, output);
    input.recruitCoercedWriter().setCoerced(-7);
    // Resolves the converter directly, because the empty builder is still due under the same root
    // and resolving the root would run into it again.
    converter->getDependencyEnabled().resolve();
    EXPECT_EQ(value(output), -7.0);
}

// Stands for the hardware: records the calls and fails on request.
struct FakeHardware {
    // The log holds the value after conversion to 16 bits, so a 65537 passed on unchecked would
    // show up as "decimation 1".
    void setDecimationFactor(uint16_t factor) {
        calls.push_back("decimation " + std::to_string(factor));
    }
    void setTriggerTiming(uint64_t start, uint64_t reference) {
        // Throws before recording, so a failed attempt leaves no entry in calls.
        if (fail) throw std::runtime_error("bus error");
        calls.push_back("timing " + std::to_string(start) + " " + std::to_string(reference));
    }
    std::vector<std::string> calls;
    bool fail = false;
};

TEST_F(FunctionBuilderTest, ActionsReachTheOperationAndRetryAfterAFailure) {
    FakeHardware hardware;
    midt::Dependency commit("Commit Root Node");
    IntermediateNode<unsigned long> start("Start-to-reference Holdoff (clocks)");
    IntermediateNode<unsigned long> reference("Reference-to-reference Holdoff (clocks)");
    start.recruitCoercedWriter().setCoerced(8);
    reference.recruitCoercedWriter().setCoerced(16);
    // The action calls the member function on this very object, which is why the test can read the
    // calls and switch the failure on and off from outside.
    auto action = vusdo::makeBinaryActionBuilder(commit, start, reference, hardware,
                                                 &FakeHardware::setTriggerTiming);
    EXPECT_EQ(action->getName(), "Binary Action Builder");

    hardware.fail = true;
    EXPECT_THROW(commit.resolve(), std::runtime_error);
    hardware.fail = false;
    // The failed action is still due, so this resolve repeats it and succeeds. The next one finds
    // nothing due, which leaves a single entry in the log.
    commit.resolve();
    commit.resolve();
    EXPECT_THAT(hardware.calls, ElementsAre("timing 8 16"));
}

TEST_F(FunctionBuilderTest, ASixteenBitActionGetsOnlyCheckedValues) {
    FakeHardware hardware;
    midt::Dependency commit("Commit Root Node");
    IntermediateNode<int> factor("Decimation Factor");
    auto action =
        vusdo::makeUnaryActionBuilder(commit, factor, hardware, &FakeHardware::setDecimationFactor);
    EXPECT_EQ(action->getName(), "Unary Action Builder");

    // 65537 is 65536 + 1 and would wrap to 1 in a uint16_t. The action must throw before the call,
    // so the log stays empty.
    factor.recruitCoercedWriter().setCoerced(65537);
    try {
        commit.resolve();
        FAIL() << "65537 reached a 16-bit parameter";
    } catch (const vuerr::ExceptionBase& error) {
        // The literal is too large for a positive int32_t, so it is cast to compare with the
        // signed code.
        EXPECT_EQ(error.code(), static_cast<int32_t>(0xBFFA0010u));
    }
    EXPECT_TRUE(hardware.calls.empty());

    // 0 and 65535 are the two ends of the uint16_t range, and both must pass.
    for (int accepted : {0, 4, 65535}) {
        factor.recruitCoercedWriter().setCoerced(accepted);
        factor.getDependency().markResolveRequired();
        commit.resolve();
    }
    // Converted unchecked, -1 would become 65535 and add a second "decimation 65535" to the log.
    factor.recruitCoercedWriter().setCoerced(-1);
    factor.getDependency().markResolveRequired();
    EXPECT_THROW(commit.resolve(), vuerr::ExceptionBase);
    EXPECT_THAT(hardware.calls, ElementsAre("decimation 0", "decimation 4", "decimation 65535"));
}

}  // namespace
