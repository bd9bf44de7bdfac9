/*
 * Tests two policies plugged into an Attribute: NotSettable as its setter, which refuses writes,
 * and FunctorGetter as its getter, which calls a function on each get(). Errors from either one
 * reach the caller with the attribute's identifier and, if it has one, its channel name. A refused
 * write or a failed read leaves the stored values as they were.
 */
#include <gtest/gtest.h>

#include <boost/function.hpp>
#include <string>

#include "atat/attributes/Attribute.h"
#include "atat/attributes/FunctorGetter.h"
#include "atat/attributes/NotSettable.h"
#include "support/status/Exception.h"
#include "vu3710api/atat/ErrorJson.h"

namespace {

using atat_test::captureError;

TEST(NotSettableTest, RefusesWritesWithTheAttributeIdentity) {
    struct Case {
        const char* channel;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"", {atat_test::identifierUsage(1150086)}},
        {"ch1", {atat_test::identifierUsage(1150086), atat_test::channelUsage("ch1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        atat::NotSettable<double> setter(0xBFFA000D);
        atat::Attribute<double> attribute(1150086, c.channel, false, 1.5, nullptr, nullptr,
                                          &setter);
        auto error = captureError([&] { attribute.setValue(2.0); });
        EXPECT_EQ(static_cast<uint32_t>(error.code), 0xBFFA000Du);
        EXPECT_EQ(error.file, "atat/attributes/NotSettable");
        // The reported source line is part of the expected error, so moving the raise sites in
        // NotSettable means updating 62 here and 70 below.
        EXPECT_EQ(error.line, 62);
        EXPECT_EQ(error.component, "vu3710api");
        EXPECT_EQ(error.errorConstant, "errorCode");
        EXPECT_EQ(error.translator, "mxlator_vu3710API");
        EXPECT_EQ(error.entries, c.entries);

        EXPECT_EQ(attribute.getDesired(), 1.5);
        EXPECT_EQ(attribute.getCoerced(), 1.5);
        EXPECT_EQ(attribute.getAuthorship(), 0);
        // The flag stays clear, as after any failing pre hook: the write is refused before a value
        // is stored.
        EXPECT_FALSE(attribute.isDirty());

        // The after-set site is its own raise site.
        EXPECT_EQ(captureError([&] { setter.postSet(attribute); }).line, 70);

        // Only writes are refused. Reset goes through the preReset and postReset hooks, which let
        // it pass.
        EXPECT_NO_THROW(attribute.reset());
        EXPECT_EQ(attribute.get(), 1.5);
    }
}

// Zero is no error code, so a refusal set up with it raises 0xBFFA4001 instead of passing
// silently.
TEST(NotSettableTest, CodeZeroRefusesWithTheInternalError) {
    atat::NotSettable<std::string> setter(0);
    atat::Attribute<std::string> attribute(5, nullptr, false, "x", nullptr, nullptr, &setter);
    auto error = captureError([&] { attribute.setDesired("y"); });
    EXPECT_EQ(static_cast<uint32_t>(error.code), 0xBFFA4001u);
    EXPECT_EQ(attribute.getDesired(), "x");
}

TEST(FunctorGetterTest, EveryReadCallsTheFunction) {
    long next = 10;
    // The counter is captured by reference and increases after each call: the first get() returns
    // 10 and the second 11.
    boost::function<long()> function = [&next] { return next++; };
    atat::FunctorGetter<long> getter(function);
    atat::Attribute<long> attribute(7, nullptr, false, 0, nullptr, &getter);
    EXPECT_EQ(attribute.get(), 10);
    EXPECT_EQ(attribute.get(), 11);
    // getCoerced() does not call the function; it returns the result of the last get(). A call
    // here would have given 12.
    EXPECT_EQ(attribute.getCoerced(), 11);
}

TEST(FunctorGetterTest, EmptyFunctionKeepsTheValue) {
    boost::function<double()> function;
    atat::FunctorGetter<double> getter(function);
    atat::Attribute<double> attribute(7, nullptr, false, 0.0, nullptr, &getter);
    // Differs from the default 0.0, so the last check can tell a kept value from a reset one.
    attribute.setCoerced(3.0);
    EXPECT_THROW(attribute.get(), boost::bad_function_call);
    EXPECT_EQ(attribute.getCoerced(), 3.0);
}

TEST(FunctorGetterTest, FunctionErrorGetsTheIdentityAppended) {
    // The return type is spelled out because the body only throws; without a return statement it
    // would be deduced as void.
    boost::function<std::string()> function = []() -> std::string {
        vuerr::throwError(-52005, VUERR_CONTEXT(errorTest),
                          [](auto& writer) { writer.addComment("from the function"); });
    };
    atat::FunctorGetter<std::string> getter(function);
    atat::Attribute<std::string> attribute(1050510, "ch0", false, "", nullptr, &getter);
    auto error = captureError([&] { attribute.get(); });
    EXPECT_EQ(error.code, -52005);
    // The function's own entry comes first, then the identity; its code -52005 is kept.
    EXPECT_EQ(error.entries, (std::vector<std::string>{"comment from the function",
                                                       atat_test::identifierUsage(1050510),
                                                       atat_test::channelUsage("ch0")}));
}

}  // namespace
