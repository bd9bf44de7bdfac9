/*
 * Throws exceptions of several kinds, has them turned into a code and a JSON text in a status, and
 * parses that JSON back to compare its parts. A helper does the throwing and the translating, so
 * the tests look only at the resulting status. An error already in the status wins, a warning
 * gives way, and a null status is accepted.
 */
#include "atat/translateException/translateException.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "support/PlatformTesting.h"
#include "support/status/Exception.h"
#include "testing/RaisedStatus.h"

namespace translate_exception_test {

namespace {

using vutest::OwnedStatus;

std::string noEntries(const rapidjson::Value&) {
    return {};
}

template <typename Throw>
OwnedStatus* translate(OwnedStatus& status, Throw&& raise) {
    try {
        raise();
    } catch (...) {
        // The status is the only argument, so the call has to stay inside the handler, where the
        // exception is still the current one.
        atat::translateException(&status);
    }
    return &status;
}

TEST(TranslateExceptionTest, StandardExceptionsCarryTheirText) {
    const struct {
        const char* name;
        std::function<void()> raise;
        int32_t code;
        int64_t line;
        const char* constant;
        const char* what;
    } cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, -52000, 48, "Errors::outOfMemoryError",
         "std::bad_alloc"},
        {"logic error", [] { throw std::logic_error("broken \"rule\""); }, -52003, 57,
         "Errors::internalSoftwareError", "broken \"rule\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedStatus status;
        translate(status, c.raise);
        const auto read = vutest::parseRaisedStatus(status.code, status.json, noEntries);
        EXPECT_EQ(read.code, c.code);
        EXPECT_EQ(read.file, "atat/translateException/translateException");
        EXPECT_EQ(read.line, c.line);
        EXPECT_EQ(read.component, "vu3710api");
        EXPECT_EQ(read.errorConstant, c.constant);
        // The quotes around rule in the second case must be escaped in the JSON and come back
        // unchanged here.
        EXPECT_EQ(vutest::stringAt(vutest::parseContext(status), "std_exception_what"), c.what);
    }
}

TEST(TranslateExceptionTest, VuerrExceptionsAreMergedWithTheirContext) {
    OwnedStatus status;
    translate(status, [] {
        // As an int32_t this is -1074135028, so it counts as an error. The file and line given
        // here must survive, not the translator's own.
        vuerr::throwError(static_cast<int32_t>(0xBFFA000Cu),
                          vuerr::ErrorContext{"origin", 12, "vu3710api", "kNotFound"});
    });
    const auto read = vutest::parseRaisedStatus(status.code, status.json, noEntries);
    EXPECT_EQ(read.code, static_cast<int32_t>(0xBFFA000Cu));
    EXPECT_EQ(read.file, "origin");
    EXPECT_EQ(read.line, 12);
}

TEST(TranslateExceptionTest, TheFirstErrorStaysAndAWarningIsReplaced) {
    OwnedStatus status;
    // A negative code is an earlier error: it stays, and no JSON is made for the later exception.
    status.code = -7;
    translate(status, [] { throw std::bad_alloc(); });
    EXPECT_EQ(status.code, -7);
    EXPECT_EQ(status.json, nullptr);

    OwnedStatus warned;
    // A positive code is only a warning, so the exception's code takes its place.
    warned.code = 3;
    translate(warned, [] { throw std::runtime_error("x"); });
    EXPECT_EQ(warned.code, -52003);

    OwnedStatus other;
    // An int carries no text, yet it gets the same code as a logic error.
    translate(other, [] { throw 42; });
    EXPECT_EQ(other.code, -52003);
    atat::translateException(nullptr);
}

}  // namespace

}  // namespace translate_exception_test
