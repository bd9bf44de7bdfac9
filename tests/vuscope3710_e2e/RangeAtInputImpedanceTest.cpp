// A vertical range the channel takes at 1 MΩ but not at 50 Ω: both
// configuration calls pass, and the read-back of the range and the initiate
// are refused with 0xBFFA4074, whose text names the input impedance beside
// the probe attenuation (either one can make the range too large).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"

namespace rangeatimpedance {
namespace {

constexpr ViStatus kRangeTooLarge = static_cast<ViStatus>(0xBFFA4074u);

TEST(RangeAtInputImpedance, TheRefusalNamesTheInputImpedance) {
    TestDeviceSession session{kSimulatedDevice};
    const ViSession vi = session.vi;
    ASSERT_NE(vi, VI_NULL);
    ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC,
                                            1.0, VI_TRUE),
              0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_ConfigureChanCharacteristics(vi, "0", 50.0, 0.0), 0) << errorText(vi);

    ViReal64 range = 0.0;
    EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &range),
              kRangeTooLarge);
    EXPECT_THAT(errorText(vi), testing::HasSubstr("input impedance"));
    EXPECT_EQ(vuDavuv3710_InitiateAcquisition(vi), kRangeTooLarge);
    EXPECT_THAT(errorText(vi), testing::HasSubstr("input impedance"));

    // At 1 MΩ the same range is taken.
    ASSERT_EQ(vuDavuv3710_ConfigureChanCharacteristics(vi, "0", 1e6, 0.0), 0) << errorText(vi);
    EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &range), 0)
        << errorText(vi);
    EXPECT_EQ(range, 10.0);
}

}  // namespace
}  // namespace rangeatimpedance
