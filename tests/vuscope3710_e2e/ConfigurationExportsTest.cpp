// The vertical, horizontal and trigger configuration functions and the
// acquisition wait through the driver library's exports, on a simulated
// session opened with InitWithOptions: the values reach the simulated device
// and read back as it coerced them.
#include <gtest/gtest.h>

#include <string>

#include "SessionErrorText.h"
#include "vuDavuv3710.h"

namespace configuration_exports_test {

namespace {

// DriverSetup names the model, so the open does not depend on the system configuration knowing
// PXI1Slot6.
constexpr const char* kSimulated3710 = "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe";
// Driver errors have the top bit set, so the cast yields a negative ViStatus: 0xBFFA402C becomes
// -1074118612. That is why other checks can test for an error with "< 0".
constexpr ViStatus kHoldoffAndDelay = static_cast<ViStatus>(0xBFFA402Cu);
constexpr ViStatus kNullPointer = static_cast<ViStatus>(0xBFFA000Fu);

// googletest builds a new fixture for each test, so each one opens its own session and no setting
// carries over from one test to the next.
class ConfigurationExports : public ::testing::Test {
  protected:
    void SetUp() override {
        // A failed ASSERT here skips the test body, but TearDown still runs. The error text is
        // asked for with VI_NULL because a failed open leaves no session to ask.
        ASSERT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot6"), VI_FALSE, VI_TRUE,
                                              kSimulated3710, &vi_),
                  0)
            << errorText(VI_NULL);
    }
    void TearDown() override {
        if (vi_ != VI_NULL) {
            EXPECT_EQ(vuDavuv3710_close(vi_), 0);
        }
    }

    // The code of the session's error information, which is cleared.
    ViStatus errorCode() const {
        // Zero is what a caller sees when the session holds no error. The status of the read
        // itself may be positive, so the check below accepts anything from zero up.
        ViStatus code = 0;
        ViChar text[1024] = "";
        EXPECT_GE(vuDavuv3710_GetError(vi_, &code, sizeof text, text), 0);
        return code;
    }
    ViReal64 real(const char* channel, ViAttr id) const {
        // The preset -1.0 shows up in the caller's comparison if the getter writes nothing. The
        // check is an EXPECT because ASSERT cannot be used in a function that returns a value.
        ViReal64 value = -1.0;
        EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi_, channel, id, &value), 0) << id;
        return value;
    }
    ViInt32 int32(const char* channel, ViAttr id) const {
        ViInt32 value = -1;
        EXPECT_EQ(vuDavuv3710_GetAttributeViInt32(vi_, channel, id, &value), 0) << id;
        return value;
    }
    ViInt64 int64(ViAttr id) const {
        ViInt64 value = -1;
        EXPECT_EQ(vuDavuv3710_GetAttributeViInt64(vi_, "", id, &value), 0) << id;
        return value;
    }
    std::string text(ViAttr id) const {
        ViChar value[256] = "";
        EXPECT_EQ(vuDavuv3710_GetAttributeViString(vi_, "", id, sizeof value, value), 0) << id;
        return value;
    }

    // VI_NULL tells TearDown that there is nothing to close.
    ViSession vi_ = VI_NULL;
};

TEST_F(ConfigurationExports, VerticalReachesEveryListedChannel) {
    // 1.9 V need not be a range of the device, so the read-back below is compared with "at least"
    // instead of equality.
    ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi_, "0,1", 1.9, 0.1, VUSCOPE_VAL_VERTICAL_COUPLING_DC,
                                            1.0, VI_TRUE),
              0)
        << errorText(vi_);
    for (const char* channel : {"0", "1"}) {
        SCOPED_TRACE(channel);
        // The range is coerced up to one the device has.
        EXPECT_GE(real(channel, VUSCOPE_ATTR_VERTICAL_RANGE), 1.9);
        // The offset may be rounded to what the device can set, hence the tolerance of 1 mV.
        EXPECT_NEAR(real(channel, VUSCOPE_ATTR_VERTICAL_OFFSET), 0.1, 1e-3);
        EXPECT_EQ(int32(channel, VUSCOPE_ATTR_VERTICAL_COUPLING), VUSCOPE_VAL_VERTICAL_COUPLING_DC);
        EXPECT_EQ(real(channel, VUSCOPE_ATTR_PROBE_ATTENUATION), 1.0);
        ViBoolean enabled = VI_FALSE;
        EXPECT_EQ(
            vuDavuv3710_GetAttributeViBoolean(vi_, channel, VUSCOPE_ATTR_CHANNEL_ENABLED, &enabled),
            0);
        EXPECT_EQ(enabled, VI_TRUE);
    }
    // A channel the session does not have fails, with error information.
    EXPECT_LT(vuDavuv3710_ConfigureVertical(vi_, "0,9", 2.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC,
                                            1.0, VI_TRUE),
              0);
    // The list "0,9" begins with a valid channel, so this also shows that one bad name makes the
    // whole call fail.
    EXPECT_LT(errorCode(), 0);
}

TEST_F(ConfigurationExports, HorizontalTimingReadsBackCoerced) {
    ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi_, 1.0e6, 1000, 50.0, 1, VI_TRUE), 0)
        << errorText(vi_);
    EXPECT_EQ(int64(VUSCOPE_ATTR_HORZ_MIN_NUM_PTS), 1000);
    EXPECT_EQ(int64(VUSCOPE_ATTR_HORZ_NUM_RECORDS), 1);
    EXPECT_EQ(real("", VUSCOPE_ATTR_HORZ_RECORD_REF_POSITION), 50.0);
    ViReal64 rate = 0.0;
    ASSERT_EQ(vuDavuv3710_SampleRate(vi_, &rate), 0) << errorText(vi_);
    // The requested rate and record length are minimums; the device may give more of both, never
    // less.
    EXPECT_GE(rate, 1.0e6);
    ViInt32 length = 0;
    ASSERT_EQ(vuDavuv3710_ActualRecordLength(vi_, &length), 0) << errorText(vi_);
    EXPECT_GE(length, 1000);

    EXPECT_EQ(vuDavuv3710_SampleRate(vi_, nullptr), kNullPointer);
    // The failed call both returns the code and stores it in the session, and this read takes it
    // out again.
    EXPECT_EQ(errorCode(), kNullPointer);
}

TEST_F(ConfigurationExports, EdgeTrigger) {
    ASSERT_EQ(vuDavuv3710_ConfigureTriggerEdge(vi_, "1", 0.25, VUSCOPE_VAL_TRIGGER_SLOPE_POSITIVE,
                                               VUSCOPE_VAL_TRIGGER_COUPLING_DC, 0.0, 1e-6),
              0)
        << errorText(vi_);
    EXPECT_EQ(int32("", VUSCOPE_ATTR_TRIGGER_TYPE), VUSCOPE_VAL_TRIGGER_TYPE_EDGE);
    EXPECT_EQ(text(VUSCOPE_ATTR_TRIGGER_SOURCE), "1");
    EXPECT_NEAR(real("", VUSCOPE_ATTR_TRIGGER_LEVEL), 0.25, 0.01);
    EXPECT_EQ(int32("", VUSCOPE_ATTR_TRIGGER_SLOPE), VUSCOPE_VAL_TRIGGER_SLOPE_POSITIVE);
    // A delay with zero holdoff is accepted. Only the second call, where both are 1e-6, is
    // refused.
    EXPECT_NEAR(real("", VUSCOPE_ATTR_TRIGGER_DELAY_TIME), 1e-6, 1e-8);

    // Holdoff and delay together are refused after the type and source.
    EXPECT_EQ(vuDavuv3710_ConfigureTriggerEdge(vi_, "0", 0.5, VUSCOPE_VAL_TRIGGER_SLOPE_NEGATIVE,
                                               VUSCOPE_VAL_TRIGGER_COUPLING_DC, 1e-6, 1e-6),
              kHoldoffAndDelay);
    EXPECT_EQ(errorCode(), kHoldoffAndDelay);
    // The refused call is not undone: the source has already moved from "1" to "0".
    EXPECT_EQ(text(VUSCOPE_ATTR_TRIGGER_SOURCE), "0");
    // The level is still 0.25 and not the 0.5 of the refused call, so the refusal comes before the
    // level is written.
    EXPECT_NEAR(real("", VUSCOPE_ATTR_TRIGGER_LEVEL), 0.25, 0.01);
}

TEST_F(ConfigurationExports, WaitForAcquisitionToFinish) {
    // Nothing has been initiated yet, so even a limit of 0 succeeds.
    EXPECT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi_, 0), 0);

    // The simulated device completes an acquisition without waiting for its
    // trigger, so the wait's time limit is not reached here.
    ASSERT_EQ(vuDavuv3710_ConfigureTriggerSoftware(vi_, 0.0, 0.0), 0) << errorText(vi_);
    EXPECT_EQ(int32("", VUSCOPE_ATTR_TRIGGER_TYPE), VUSCOPE_VAL_TRIGGER_TYPE_SOFTWARE);
    EXPECT_EQ(text(VUSCOPE_ATTR_TRIGGER_SOURCE), "VAL_SW_TRIG_FUNC");
    // The acquisition has to be running before the software trigger is sent to it.
    ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi_), 0) << errorText(vi_);
    ASSERT_EQ(vuDavuv3710_SendSWTrigger(vi_), 0) << errorText(vi_);
    EXPECT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi_, 5000), 0) << errorText(vi_);
    // The first acquisition is ended before the trigger type is changed for the second one.
    ASSERT_EQ(vuDavuv3710_Abort(vi_), 0);

    ASSERT_EQ(vuDavuv3710_ConfigureTriggerImmediate(vi_), 0) << errorText(vi_);
    ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi_), 0) << errorText(vi_);
    // A negative limit is accepted too, and the immediate trigger needs no further call to finish
    // the acquisition.
    EXPECT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi_, -1), 0) << errorText(vi_);
}

}  // namespace

}  // namespace configuration_exports_test
