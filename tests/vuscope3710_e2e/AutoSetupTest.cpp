// The auto-setup through the driver library's export on a simulated session:
// the driver loads the generic scope library (its stand-in forwards to the
// driver's exports) and the IVI engine, and runs the auto-setup over them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "SessionErrorText.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope_standin.h"

namespace auto_setup_test {

namespace {

constexpr const char* kSimulated3710 = "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe";

TEST(AutoSetupEndToEnd, ConfiguresASimulatedSessionWithTableValuesAndReusesItsObject) {
    VuScopeStandIn_Reset();  // the stand-in is loaded before the driver asks for it by name
    ViSession vi = VI_NULL;
    ASSERT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot4"), VI_FALSE, VI_TRUE, kSimulated3710, &vi), 0)
        << errorText(VI_NULL);
    const std::set<double> ranges = {0.25, 0.5, 1, 2.5, 5, 10, 25, 50, 100};
    const std::set<double> rates = {2e4, 5e4, 1e5, 2e5, 5e5, 1e6, 2e6, 5e6, 1e7, 2e7, 5e7, 1e8, 2e8, 5e8, 1e9};
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        const ViStatus status = vuDavuv3710_AutoSetup(vi);
        EXPECT_TRUE(status == 0 || status == static_cast<ViStatus>(0x3FFA4004)) << status << " " << errorText(vi);
        ViReal64 range = 0.0, rate = 0.0;
        EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &range), 0);
        EXPECT_EQ(ranges.count(range), 1u) << range;
        EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi, "", VUSCOPE_ATTR_MIN_SAMPLE_RATE, &rate), 0);
        EXPECT_EQ(rates.count(rate), 1u) << rate;
    }
    EXPECT_EQ(vuDavuv3710_close(vi), 0);
}

}  // namespace

}  // namespace auto_setup_test
