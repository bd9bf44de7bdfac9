/*
 * Checks how a status and its JSON text turn into a C++ exception and back. An Exception takes
 * over or copies the text of a status, a ScopedStatus throws from its destructor when it holds an
 * error, and exceptionToStatus writes a caught exception into a caller's status. Negative codes
 * are errors, positive ones warnings. A counting allocator shows when text is freed; its counter
 * is shared, so each test that reads it resets it first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "support/status/Exception.h"

namespace vuerr {
namespace {

int freeCalls = 0;

// Default behaviour, another callback, and a count of the frees.
bool countingAllocator(vuStatus* status, int32_t size) {
    // Size 0 asks for a free. A request without text has nothing to free and is not counted.
    if (size == 0 && status->json) ++freeCalls;
    return defaultStatusAllocator(status, size);
}

// Frees the text on each way out of a test, including the early return of a failed ASSERT.
struct OwnedStatus : Status {
    ~OwnedStatus() { release(); }
};

const ErrorContext kContext{"src/site.cpp", 7, "vu3710api", "errorSite"};

TEST(Exception, TakesTheBufferOnlyFromAnEqualAllocator) {
    OwnedStatus status;
    status.setCodeWithContext(-5, kContext);
    const char* buffer = status.json;
    // Both sides use the default allocator, so the pointer itself changes hands. The source must
    // be left null, or two owners would free the same buffer.
    Exception error(status);
    EXPECT_EQ(error.code(), -5);
    EXPECT_EQ(error.status().json, buffer);
    EXPECT_EQ(status.json, nullptr);

    OwnedStatus foreign;
    // Set before the text is created, so that this callback allocates it. It forwards to the
    // default one, but is a different function, which is enough to force a copy.
    foreign.allocator = &countingAllocator;
    foreign.setCodeWithContext(-6, kContext);
    const std::string text = foreign.json;
    Exception copied(foreign);
    EXPECT_EQ(copied.code(), -6);
    EXPECT_EQ(copied.what(), text);
    EXPECT_EQ(foreign.json, text);

    Status empty;
    empty.code = -1;
    Exception noText(empty);
    // Without text, what() still returns an empty string, as std::exception callers expect a
    // non-null pointer.
    EXPECT_STREQ(noText.what(), "");
}

TEST(Exception, CopyKeepsContextAndMoveTakesIt) {
    OwnedStatus status;
    status.setCodeWithContext(-5, kContext);
    const std::string text = status.json;
    const Exception original(status);
    const Exception copy(original);
    EXPECT_EQ(copy.code(), -5);
    EXPECT_EQ(copy.what(), text);
    EXPECT_EQ(original.what(), text);
    // Compares addresses: equal text in separate buffers, so each exception can free its own.
    EXPECT_NE(copy.status().json, original.status().json);

    Exception source(copy);
    const char* buffer = source.status().json;
    Exception moved(std::move(source));
    EXPECT_EQ(moved.status().json, buffer);
    EXPECT_STREQ(source.what(), "");
}

TEST(Exception, CaughtAsEitherBaseWithTheSameText) {
    try {
        throwError(-52005, kContext);
    } catch (const std::exception& e) {
        EXPECT_NE(std::strstr(e.what(), R"("error_constant":"errorSite")"), nullptr);
        try {
            // Rethrows the same exception object, so the inner handler sees it through its other
            // base.
            throw;
        } catch (const ExceptionBase& base) {
            // Both sides are const char pointers, so this compares addresses: the two bases must
            // return the same buffer, not merely equal text.
            EXPECT_EQ(base.what(), e.what());
            EXPECT_EQ(base.code(), -52005);
        }
    }
}

TEST(Exception, ThrowErrorAddsElaborationsForTheLibraryTranslator) {
    try {
        throwError(-3, VUERR_CONTEXT(errorSomething),
                   [](auto& writer) { writer.addAttributeUsage(1150263, "CH1"); });
        FAIL();
    } catch (const ExceptionBase& error) {
        const char* text = error.what();
        size_t length = 0;
        const char* body =
            jsonz_getString(jsonz_findMember(text, "translator"), "", &length, nullptr);
        // The returned body points into the JSON text and is not terminated at its end; the length
        // has to bound it.
        EXPECT_EQ(std::string(body, length), "mxlator_vu3710API");
        const char* constant =
            jsonz_getString(jsonz_findMember(text, "error_constant"), "", &length, nullptr);
        EXPECT_EQ(std::string(constant, length), "errorSomething");
        EXPECT_NE(std::strstr(text, R"("component":"vu3710api","translator")"), nullptr);
        EXPECT_NE(std::strstr(text, R"("value":"CH1","value_type":"string"}]}})"), nullptr);
    }
}

TEST(ScopedStatus, ErrorThrowsAtEndOfScope) {
    try {
        ScopedStatus status;
        status.setCodeWithContext(-8, kContext);
    } catch (const Exception& error) {
        EXPECT_EQ(error.code(), -8);
        EXPECT_NE(std::strstr(error.what(), "errorSite"), nullptr);
        // Leaves before the FAIL below, which is reached when the destructor threw nothing.
        return;
    }
    FAIL() << "no exception";
}

TEST(ScopedStatus, WarningAndSuccessEndSilentlyAndFreeTheText) {
    freeCalls = 0;
    {
        ScopedStatus status;
        status.allocator = &countingAllocator;
        status.setCodeWithContext(4, kContext);
    }
    {
        ScopedStatus status;
        status.allocator = &countingAllocator;
        status.resetJson(R"({"a":1})");
    }
    // One free per scope: the text of warning 4, and the text set without any error code.
    EXPECT_EQ(freeCalls, 2);
}

TEST(ScopedStatus, ErrorWhileUnwindingIsDropped) {
    freeCalls = 0;
    try {
        ScopedStatus status;
        status.allocator = &countingAllocator;
        status.setCodeWithContext(-8, kContext);
        // The destructor of status runs while this exception unwinds. A second exception escaping
        // it would end the process through std::terminate, so error -8 has to be dropped, with its
        // text still freed.
        throw std::runtime_error("first");
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "first");
    }
    EXPECT_EQ(freeCalls, 1);
}

TEST(ScopedStatus, ErrorWithForeignAllocatorIsCopiedAndFreed) {
    freeCalls = 0;
    try {
        ScopedStatus status;
        status.allocator = &countingAllocator;
        status.setCodeWithContext(-8, kContext);
    } catch (const Exception& error) {
        EXPECT_NE(std::strstr(error.what(), "errorSite"), nullptr);
    }
    // The exception carries its own copy, so the single counted free is that of the original text.
    EXPECT_EQ(freeCalls, 1);
}

TEST(ExceptionToStatus, ErrorsKeepTheirCodeOthersBecomeInternalErrors) {
    struct Case {
        int32_t exceptionCode, callerCode, expected;
    };
    const int32_t internal = static_cast<int32_t>(0xBFFA4001u);
    // An error replaces success or a warning, so -5 into 3 gives -5, but an earlier error stays:
    // -5 into -9 keeps -9. An exception whose code is no error, 0 or 7, becomes the internal
    // error.
    const Case cases[] = {
        {-5, 0, -5},      {-5, 3, -5},      {-5, -9, -9},
        {0, 0, internal}, {7, 0, internal}, {7, 3, internal},
    };
    for (const Case& c : cases) {
        OwnedStatus source;
        source.setCodeWithContext(c.exceptionCode, kContext);
        source.code = c.exceptionCode;
        const Exception error(source);
        OwnedStatus caller;
        caller.code = c.callerCode;
        exceptionToStatus(error, caller);
        EXPECT_EQ(caller.code, c.expected) << c.exceptionCode << " into " << c.callerCode;
        // The row that keeps -9 matches neither branch; its code alone is checked.
        if (c.expected == c.exceptionCode) {
            EXPECT_STREQ(caller.json, error.what());
        } else if (c.expected == internal) {
            EXPECT_NE(std::strstr(caller.json, "Errors::internalSoftwareError"), nullptr);
        }
    }
}

}  // namespace
}  // namespace vuerr
