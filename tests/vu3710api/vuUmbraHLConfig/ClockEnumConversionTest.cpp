// The conversions between the clocking enumerations and the bytes the board
// FPGA records them in.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vu3710api/vuKestrelDevCaps/CapabilityTesting.h"
#include "vuHsaiUtilities/BasicType2EnumConversion.h"
#include "vuHsaiUtilities/Enum2BasicTypeConversion.h"

namespace {

using devcaps_test::captureRaised;
using devcaps_test::text;
using hsaiKestrel::ClockType;
using hsaiKestrel::ReferenceClockSource;
using namespace vuHsaiUtilities;

// The byte goes to the enumeration and back, so the two conversions must be each other's inverse
// over the whole accepted range: 0 to 3 for the reference source, 0 to 1 for the clock type.
TEST(ClockEnumConversion, ValuesInRangeMapToThemselves) {
    for (uint8_t byte = 0; byte <= 3; ++byte) {
        EXPECT_EQ(referenceClockSourceToBasicType(basicTypeToReferenceClockSource(byte)), byte);
    }
    for (uint8_t byte = 0; byte <= 1; ++byte) {
        EXPECT_EQ(clockTypeToBasicType(basicTypeToClockType(byte)), byte);
    }
}

TEST(ClockEnumConversion, OtherValuesAreRefused) {
    const std::vector<std::string> source{text("Invalid Reference Clock Source")};
    const std::vector<std::string> type{text("Invalid Clock Type")};
    struct Case {
        std::function<void()> call;
        // A reference, not a copy: the source and type vectors above must outlive the cases.
        const std::vector<std::string>& message;
    };
    // The bytes 4 and 2 are the first values past each range, and 255 is the largest a byte holds.
    // The casts of -1 cover the lower side, which a byte cannot express, so the enumeration side
    // needs a check of its own at both ends.
    const Case cases[] = {
        {[] { basicTypeToReferenceClockSource(4); }, source},
        {[] { basicTypeToReferenceClockSource(255); }, source},
        {[] { referenceClockSourceToBasicType(static_cast<ReferenceClockSource>(-1)); }, source},
        {[] { referenceClockSourceToBasicType(static_cast<ReferenceClockSource>(4)); }, source},
        {[] { basicTypeToClockType(2); }, type},
        {[] { clockTypeToBasicType(static_cast<ClockType>(2)); }, type},
        {[] { clockTypeToBasicType(static_cast<ClockType>(-1)); }, type},
    };
    for (const Case& c : cases) {
        const auto raised = captureRaised(c.call);
        EXPECT_EQ(raised.code, devcaps_test::kInvalidValue);
        EXPECT_EQ(raised.errorConstant, "hsaiConfigErrors::kErrorInvalidValue");
        EXPECT_EQ(raised.entries, c.message);
    }
}

}  // namespace
