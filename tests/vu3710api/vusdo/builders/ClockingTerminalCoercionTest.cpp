// The clock-source coercion: a terminal named by a string attribute is
// accepted only when the device allows it; otherwise the error lists the
// allowed names in list order and the output keeps its value.
#include "vusdo/builders/ClockingTerminalCoercion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vu3710api/vusdo/builders/RuleTesting.h"
#include "vusdo/builders/BuilderFactories.h"

namespace {

using namespace builders_test;
using vusdo::ClockingTerminal;
using Terminals = std::vector<ClockingTerminal>;

// Checks coerceClockingTerminal the way a builder runs it, through a dependency root and not by a
// direct call. A row gives the allowed terminals and the string the user sets; resolving the root
// runs the rule, which either writes a terminal to the output or raises an error. Registry, nodes,
// root and builder are made anew for each row, so no state passes between them.
constexpr int32_t kInputClockSource = 1150002;
// No row allows or expects this value, so finding it in the output means the rule wrote nothing.
constexpr auto kUnchanged = static_cast<ClockingTerminal>(77);

ClockingTerminal terminal(int value) {
    return static_cast<ClockingTerminal>(value);
}

TEST(CoerceClockingTerminal, AcceptsOnlyAllowedTerminalsAndListsTheAllowedNames) {
    struct Case {
        Terminals allowed;
        const char* desired;
        int written;  // 0 with an error expected
        const char* validValues;
    };
    // The allowed names come in the order of the vector, 4 before 2, and are not sorted. Matching
    // is case-sensitive, as val_clk_in shows, and an empty vector leads to a refusal that lists
    // [].
    const Case cases[] = {
        {{terminal(4), terminal(2)}, "VAL_CLK_IN", 4, nullptr},
        {{terminal(3)}, "VAL_PXI_CLOCK", 3, nullptr},
        {{terminal(1), terminal(9)}, "", 1, nullptr},
        // A name that names no terminal is 0, accepted only when 0 is allowed.
        {{terminal(0), terminal(4)}, "VAL_PFI_0", 0, nullptr},
        {{terminal(4), terminal(2)},
         "VAL_PXI_CLK",
         -1,
         R"(["VAL_CLK_IN","VAL_INTERNAL_TIMEBASE"])"},
        {{terminal(1)}, "VAL_PFI_0", -1, R"(["VAL_NO_SOURCE"])"},
        {{terminal(4)}, "val_clk_in", -1, R"(["VAL_CLK_IN"])"},
        {{}, "VAL_CLK_IN", -1, "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desired);
        midt_test::SessionRegistry registry;
        TestNode<Terminals> allowed{"Allowed Reference Clock Sources", c.allowed};
        TestAttribute<std::string> attribute(registry, kInputClockSource, "VAL_NO_SOURCE");
        TestNode<ClockingTerminal> output{"Reference Clock Source", kUnchanged};
        midt::Dependency root{"Verify Root Node"};
        // Binds the rule to its nodes under root. It runs at resolve(), so the desired string can
        // still be set after this.
        auto builder = vusdo::makeBuilderAdapter(root, &vusdo::coerceClockingTerminal, allowed,
                                                 attribute, output);
        ASSERT_EQ(builder->getName(), "BuilderAdapter3");
        attribute.setByUser(c.desired);

        // validValues decides what a row expects: null means the resolve must succeed, a list
        // means it must raise.
        if (c.validValues == nullptr) {
            root.resolve();
            EXPECT_EQ(output.value(), terminal(c.written));
            continue;
        }
        const RaisedError error = captureRaised([&] { root.resolve(); });
        EXPECT_EQ(error.code, kInvalidValue);
        EXPECT_EQ(error.errorConstant, kInvalidValueConstant);
        EXPECT_THAT(error.file, ::testing::EndsWith("vusdo/builders/ClockingBuilders"));
        EXPECT_EQ(error.line, 38);
        EXPECT_EQ(error.component, "vu3710api");
        EXPECT_EQ(error.translator, "mxlator_vu3710API");
        EXPECT_THAT(
            error.entries,
            ::testing::ElementsAre(identifierUsage(kInputClockSource),
                                   stringUsage("kUsageTypeInvalidValue", c.desired),
                                   usage("kUsageTypeValidValues", c.validValues, R"("string")")));
        EXPECT_EQ(output.value(), kUnchanged);
        // The failed builder stays marked, so it is still due at the next resolve.
        EXPECT_TRUE(builder->getDependencyEnabled().getDependency().isResolveRequired());
    }
}

}  // namespace
