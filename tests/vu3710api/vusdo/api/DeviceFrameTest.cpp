// The call frame's exception handling: standard exceptions become the
// frame's codes with their text, an exception that carries no error still
// fails the call, and errors without a caller status reach the global store.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "atat/session/ErrorStore.h"
#include "support/status/Exception.h"
#include "vusdo/api/DeviceFrame.h"

namespace device_frame_test {

namespace {

// Calls release() when it goes out of scope, so a test left early still gives up its text. text()
// maps a null jsonText() to an empty string, because building a std::string from null is
// undefined.
struct OwnedStatus : vuerr::Status {
    ~OwnedStatus() { release(); }
    std::string text() const { return jsonText() != nullptr ? jsonText() : ""; }
};

// Runs handleException for the exception thrown by raise.
template <typename Raise>
int32_t handle(vuStatus* status, Raise&& raise) {
    // Constructed outside the try block so that callResult can still be read after the catch.
    vusdo::ErrorHandler handler(status);
    try {
        raise();
    } catch (...) {
        // The exception is not passed as an argument, so this call must stay inside the catch
        // block, where the exception is still the current one.
        handler.handleException();
    }
    return handler.callResult;
}

class DeviceFrameTest : public ::testing::Test {
  protected:
    // The store is shared by the whole process; an error left in it would still be there for the
    // next test.
    void TearDown() override { atat::globalErrorStore().clear(); }
};

TEST_F(DeviceFrameTest, StandardExceptionsBecomeTheFrameCodes) {
    struct Case {
        const char* name;
        void (*raise)();
        int32_t code;
        const char* constant;
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in Case.
    // The casts turn codes with the top bit set into negative values: 0xBFFA4001 becomes
    // -1074118655.
    const Case cases[] = {
        {"bad_alloc", [] { throw std::bad_alloc(); }, static_cast<int32_t>(0xBFFF003Cu),
         "Errors::outOfMemoryError"},
        {"runtime_error", [] { throw std::runtime_error("boom"); },
         static_cast<int32_t>(0xBFFA4001u), "Errors::internalSoftwareError"},
    };
    for (const Case& c : cases) {
        OwnedStatus status;
        EXPECT_EQ(handle(&status, c.raise), c.code) << c.name;
        EXPECT_EQ(status.code, c.code) << c.name;
        EXPECT_NE(status.text().find(c.constant), std::string::npos) << status.text();
        EXPECT_NE(status.text().find("std_exception_what"), std::string::npos) << status.text();
    }
}

TEST_F(DeviceFrameTest, AnExceptionWithoutErrorStillFailsTheCall) {
    // Neither 0 (success) nor the positive 5 (a warning) is an error, so both must be replaced by
    // the internal error code.
    for (const int32_t carried : {0, 5}) {
        OwnedStatus status;
        EXPECT_EQ(handle(&status,
                         [carried] {
                             vuerr::Status inner;
                             inner.code = carried;
                             vuerr::Exception error(inner);
                             throw error;
                         }),
                  static_cast<int32_t>(0xBFFA4001u))
            << carried;
    }
}

TEST_F(DeviceFrameTest, WarningOnEntrySurvivesOnlyUntilAnError) {
    OwnedStatus status;
    status.code = 3;
    EXPECT_EQ(handle(&status, [] { throw std::runtime_error("x"); }),
              static_cast<int32_t>(0xBFFA4001u));
    EXPECT_EQ(status.code, static_cast<int32_t>(0xBFFA4001u));
}

TEST_F(DeviceFrameTest, WithoutStatusTheFirstErrorReachesTheGlobalStore) {
    atat::globalErrorStore().clear();
    EXPECT_EQ(handle(nullptr, [] { throw std::bad_alloc(); }), static_cast<int32_t>(0xBFFF003Cu));
    EXPECT_EQ(handle(nullptr, [] { throw std::runtime_error("later"); }),
              static_cast<int32_t>(0xBFFA4001u));
    // Both calls returned their own code, but the store must still hold the first error, not
    // "later".
    const std::string stored = atat::globalErrorStore().json();
    EXPECT_NE(stored.find("Errors::outOfMemoryError"), std::string::npos) << stored;
    EXPECT_EQ(atat::globalErrorStore().code(), static_cast<int32_t>(0xBFFF003Cu));
}

TEST_F(DeviceFrameTest, ErrorStoreCopiesFollowTheBufferRule) {
    atat::ErrorStore store;
    EXPECT_EQ(store.copyJson(nullptr, 0), 0u);
    store.clear();
    char buffer[8] = "xxxxxxx";
    // The size counts the terminator, so "{}" needs 3. With room for 1 only the terminator is
    // written, over the prefilled x, yet the full size is returned.
    EXPECT_EQ(store.copyJson(buffer, 1), 3u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(store.copyJson(buffer, sizeof buffer), 3u);
    EXPECT_STREQ(buffer, "{}");
    OwnedStatus target;
    EXPECT_FALSE(store.copyTo(target));  // code 0 is never taken
}

}  // namespace

}  // namespace device_frame_test
