/*
 * Checks the 64-bit integer types that the stdint module gives to Lua scripts: construction,
 * arithmetic, comparison and the errors raised on bad use. Each test gets a fresh Lua state and
 * goes through a table of expressions or statements. Results are compared as text, because a Lua
 * number kept as a double can't hold every 64-bit value.
 */
#include "support/vuxlatorlua/StdintModule.h"

#include <gtest/gtest.h>

#include <string>

#include "support/vuxlatorlua/LuaTesting.h"

namespace {

class Stdint : public ::testing::Test {
  protected:
    // The standard libraries come first, as runLua needs tostring. The opener's results are
    // dropped, so scripts reach the module through the global name stdint.
    Stdint() : L(luaL_newstate()) {
        luaL_openlibs(L);
        lua_pushcfunction(L, &vuxlatorlua::openStdint);
        lua_call(L, 0, 0);
    }
    ~Stdint() override { lua_close(L); }

    // Evaluates one expression. If it fails, the error message is returned in place of the value.
    std::string value(const std::string& expression) {
        const auto result = vutest::runLua(L, "return " + expression);
        EXPECT_TRUE(result.ok) << expression << ": " << result.text;
        return result.text;
    }
    // The counterpart of value(): the statement has to fail, and its message is returned.
    std::string error(const std::string& statement) {
        const auto result = vutest::runLua(L, statement);
        EXPECT_FALSE(result.ok) << statement;
        return result.text;
    }

    lua_State* L;
};

// Large values are written as strings to keep all their digits. Numbers out of range stop at the
// largest value, so 2^70 becomes 18446744073709551615 for u64, while -1 wraps to the same value.
// Fractions are cut off, NaN gives 0, and two arguments count like none.
TEST_F(Stdint, ConstructsAndPrints) {
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {R"(stdint.u64("18446744073709551615"))", "18446744073709551615"},
        {R"(stdint.u64("18446744073709551615"):hexstring())", "ffffffffffffffff"},
        {"stdint.i64(-1):hexstring()", "ffffffffffffffff"},
        {"stdint.i64(-1)", "-1"},
        {"stdint.u64(-1)", "18446744073709551615"},
        {"stdint.u64(2^63)", "9223372036854775808"},
        {"stdint.u64(2^70)", "18446744073709551615"},
        {"stdint.i64(2^70)", "9223372036854775807"},
        {"stdint.i64(0/0)", "0"},
        {"stdint.u64(3.9)", "3"},
        {R"(stdint.i64(" -42"))", "-42"},
        {"stdint.u64()", "0"},
        {"stdint.u64(1, 2)", "0"},
        {"stdint.u64(255):hexstring()", "ff"},
    };
    for (const auto& c : cases) EXPECT_EQ(value(c.expression), c.expected) << c.expression;
}

// Sums wrap: the largest i64 plus 1 is the smallest. Signed division cuts toward zero, so -7 / 2
// is -3 and the remainder is -1, whereas plain Lua numbers would give 1. The smallest i64 % -1
// must be 0 and needs care, since that operation is undefined in C++. The second operand of
// arithmetic may be a plain number.
TEST_F(Stdint, ArithmeticWrapsAndComparesByType) {
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"stdint.u64(0) - 1", "18446744073709551615"},
        {R"(stdint.i64("9223372036854775807") + 1)", "-9223372036854775808"},
        {"stdint.u64(6) * stdint.u64(7)", "42"},
        {"stdint.u64(7) % 4", "3"},
        {"stdint.i64(-7) / 2", "-3"},
        {"stdint.i64(-7) % 2", "-1"},
        {R"(stdint.i64("-9223372036854775808") % -1)", "0"},
        {"-stdint.i64(5)", "-5"},
        {"-stdint.u64(1)", "18446744073709551615"},
        {"stdint.u64(2) < stdint.u64(3)", "true"},
        {"stdint.i64(-1) < stdint.i64(0)", "true"},
        {"stdint.u64(-1) > stdint.u64(0)", "true"},
        {"stdint.u64(5) == stdint.u64(5)", "true"},
        {"stdint.u64(3) <= stdint.u64(3)", "true"},
    };
    for (const auto& c : cases) EXPECT_EQ(value(c.expression), c.expected) << c.expression;
}

// The two types don't mix, and a zero divisor raises an error for both. The smallest i64 divided
// by -1 would be 9223372036854775808, one above the largest i64, so it is refused too.
TEST_F(Stdint, BadUseRaisesScriptErrors) {
    const struct {
        // Lua accepts a call as a statement but not a bare expression, hence the "local x ="
        // before the arithmetic cases.
        const char* statement;
        const char* message;
    } cases[] = {
        {"stdint.u64({})", "u64 constructor arg must be a number or a string"},
        {"stdint.i64(true)", "i64 constructor arg must be a number or a string"},
        {R"(stdint.u64("abc"))", "Unable to parse a number out of \"abc\""},
        {"local x = stdint.u64(1) + {}", "Can't get a u64 from argument"},
        {"local x = stdint.i64(1) + stdint.u64(1)", "Can't get a i64 from argument"},
        {"local x = stdint.u64(1) / 0", "u64 division by zero"},
        {"local x = stdint.u64(1) % stdint.u64(0)", "u64 modulo by zero"},
        {"local x = stdint.i64(1) / 0", "i64 division by zero"},
        {"local x = stdint.i64(1) % 0", "i64 modulo by zero"},
        {R"(local x = stdint.i64("-9223372036854775808") / -1)", "i64 division overflow"},
    };
    for (const auto& c : cases) {
        // Looks for the message anywhere in the text, because Lua can put the position in the
        // chunk before it.
        EXPECT_NE(error(c.statement).find(c.message), std::string::npos) << c.statement;
    }
}

}  // namespace
