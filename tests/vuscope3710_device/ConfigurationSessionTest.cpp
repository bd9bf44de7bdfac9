// The configuration operations of the driver object on a session opened on
// the device library's simulated device: values reach the device and read
// back coerced.
#include <gtest/gtest.h>

#include "SessionTesting.h"
#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/SessionHelpers.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"
#include "vuscope3710Attributes.h"

namespace vutest {
namespace {


class ConfigurationSession : public SessionLifecycleTest {
  protected:
    // Starts from -1.0, so a failed read can't pass for a plausible value. Warnings are accepted,
    // as only negative statuses are errors.
    static ViReal64 real(ViSession vi, const char* channel, ViAttr id) {
        ViReal64 value = -1.0;
        EXPECT_GE(Ivi_GetAttributeViReal64(vi, channel, id, 0, &value), 0) << id;
        return value;
    }
};

TEST_F(ConfigurationSession, VerticalHorizontalAndTriggerReachTheDevice) {
    inChild([] {
        ViSession vi = 0;
        ASSERT_EQ(open("PXI1Slot2", kSimulated3710, &vi), 0);
        vuscopecommon::cvuDavuvBasicImpl* driver = driverOf(vi);
        // Asserted, not just expected, because each following step goes through this pointer.
        ASSERT_NE(driver, nullptr);

        EXPECT_GE(driver->configureVertical(vi, "0,1", 2.0, 0.0, 1, 1.0, VI_TRUE), 0);
        for (const char* channel : {"0", "1"}) {
            SCOPED_TRACE(channel);
            // Only a positive range is required: the device may coerce the requested 2.0 to a
            // range of its own.
            EXPECT_GT(real(vi, channel, VUSCOPE_ATTR_VERTICAL_RANGE), 0.0);
            EXPECT_EQ(real(vi, channel, VUSCOPE_ATTR_PROBE_ATTENUATION), 1.0);
        }
        EXPECT_GE(driver->configureChanCharacteristics(vi, "0,1", 50.0, 2.0e7), 0);
        // Reading channel "1" shows that the setting reached the second name of the list too.
        EXPECT_EQ(real(vi, "1", VUSCOPE_ATTR_INPUT_IMPEDANCE), 50.0);

        EXPECT_GE(driver->configureHorizontalTiming(vi, 1.0e6, 1000, 50.0, 1, VI_TRUE), 0);
        ViInt64 points = 0;
        EXPECT_GE(Ivi_GetAttributeViInt64(vi, "", VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, 0, &points), 0);
        EXPECT_EQ(points, 1000);
        EXPECT_EQ(real(vi, "", VUSCOPE_ATTR_HORZ_RECORD_REF_POSITION), 50.0);
        ViReal64 rate = 0.0;
        EXPECT_GE(driver->sampleRate(vi, &rate), 0);
        // The requested rate is a minimum, so the device may choose a faster one.
        EXPECT_GE(rate, 1.0e6);

        EXPECT_GE(driver->configureAcquisitionRecord(vi, 0.001, 1000, -0.0002), 0);
        // A negative start time is turned into a reference position instead of a trigger delay.
        // With a record of exactly 0.001 s, a start of -0.0002 s puts the reference at 20 percent.
        // The actual record time is read back for the comparison, as it may have been coerced.
        EXPECT_EQ(real(vi, "", VUSCOPE_ATTR_TRIGGER_DELAY_TIME), 0.0);
        EXPECT_NEAR(real(vi, "", VUSCOPE_ATTR_HORZ_RECORD_REF_POSITION),
                    0.0002 / real(vi, "", VUSCOPE_ATTR_HORZ_TIME_PER_RECORD) * 100.0, 1e-9);

        EXPECT_GE(driver->configureTriggerEdge(vi, "0", 0.1, 1, 1, 0.0, 0.0), 0);
        ViInt32 type = 0;
        EXPECT_GE(Ivi_GetAttributeViInt32(vi, "", VUSCOPE_ATTR_TRIGGER_TYPE, 0, &type), 0);
        EXPECT_EQ(type, 1);
        EXPECT_EQ(stringAttribute(vi, VUSCOPE_ATTR_TRIGGER_SOURCE), "0");
        EXPECT_GE(driver->configureTriggerImmediate(vi), 0);
        // The source left by the edge trigger, "0", has to be replaced here.
        EXPECT_EQ(stringAttribute(vi, VUSCOPE_ATTR_TRIGGER_SOURCE), "VAL_IMMEDIATE");

        EXPECT_EQ(vuscopecommon::closeSession(vi), 0);
    });
}

}  // namespace
}  // namespace vutest
