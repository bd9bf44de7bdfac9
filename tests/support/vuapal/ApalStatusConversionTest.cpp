/*
 * Checks the way from a platform status to an error status, and from there to an exception. The
 * conversion offers the code first and adds a JSON context from the location members that are set.
 * Short records carry no location, success changes nothing, and throwOnError raises only for
 * negative codes.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/PlatformTesting.h"
#include "support/status/Exception.h"
#include "support/vuapal/ApalStatus.h"

namespace {

using nVUAPALS100::tStatus;
using vutest::OwnedStatus;

// The text may be null, which std::string must not be built from, so it is compared as an empty
// string.
std::string jsonOf(const vuerr::Status& status) {
    return status.jsonText() != nullptr ? status.jsonText() : "";
}

TEST(ApalStatusConversion, CopiesCodeAndLocationMembersThatAreSet) {
    struct Case {
        const char* component;
        const char* file;
        const char* expected;
    };
    const Case cases[] = {
        {"vu3710api", "bus/FIFORegBus",
         R"({"file":"bus/FIFORegBus","line":42,"component":"vu3710api"})"},
        {"vu3710api", "", R"({"component":"vu3710api"})"},
        {"", "bus/FIFORegBus", R"({"file":"bus/FIFORegBus","line":42})"},
    };
    for (const Case& c : cases) {
        tStatus platform;
        platform.setCode(-52007, c.component, c.file, 42);
        OwnedStatus error;
        EXPECT_TRUE(tStatus::toErrorStatus(platform, error));
        EXPECT_EQ(error.code, -52007);
        EXPECT_EQ(jsonOf(error), c.expected);
    }
}

TEST(ApalStatusConversion, SuccessShortRecordsAndTakenErrors) {
    tStatus success;
    OwnedStatus untouched;
    EXPECT_TRUE(tStatus::toErrorStatus(success, untouched));
    EXPECT_EQ(untouched.code, 0);
    EXPECT_EQ(untouched.jsonText(), nullptr);

    tStatus shortRecord;
    // The size says how much of the record its user provides. Sixteen bytes end before the
    // location members, so the conversion yields the bare code and no text.
    shortRecord.structSize = 16;
    shortRecord.setCode(-52005, "vu3710api", "file", 1);
    OwnedStatus codeOnly;
    EXPECT_TRUE(tStatus::toErrorStatus(shortRecord, codeOnly));
    EXPECT_EQ(codeOnly.code, -52005);
    EXPECT_EQ(codeOnly.jsonText(), nullptr);

    OwnedStatus holdsError;
    holdsError.setCode(-1);
    // The target already holds error -1, so the later one is refused and the result is false.
    EXPECT_FALSE(tStatus::toErrorStatus(shortRecord, holdsError));
    EXPECT_EQ(holdsError.code, -1);
}

TEST(ApalStatusConversion, ThrowOnErrorThrowsErrorsOnly) {
    tStatus warning;
    warning.setCode(5, "vu3710api", "f", 1);
    EXPECT_NO_THROW(tStatus::throwOnError(warning));

    tStatus failure;
    failure.setCode(-52006, "vu3710api", "f", 3);
    try {
        tStatus::throwOnError(failure);
        ADD_FAILURE() << "nothing thrown";
    } catch (const vuerr::Exception& error) {
        EXPECT_EQ(error.code(), -52006);
        EXPECT_EQ(std::string(error.status().jsonText()),
                  R"({"file":"f","line":3,"component":"vu3710api"})");
    }
}

TEST(ApalStatusConversion, ThrowOnErrorIsQuietWhileUnwinding) {
    struct CheckOnExit {
        tStatus status;
        // A destructor is noexcept by default, and an exception leaving it during unwinding ends
        // the process. The check must therefore notice the exception in flight and stay quiet, so
        // that "first" arrives at the handler.
        ~CheckOnExit() { tStatus::throwOnError(status); }
    };
    EXPECT_THROW(
        {
            CheckOnExit guard;
            guard.status.setCode(-52006, "vu3710api", "f", 1);
            throw std::runtime_error("first");
        },
        std::runtime_error);
}

}  // namespace
