// The callbacks the attribute table installs, through the engine stand-in
// and the device-library fake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vuDavuv3710Attributes.h"
#include "vuDavuvSDI/DriverAttributeCallbacks.h"
#include "vuscope3710/vuDavuvSDI/AttributeTableTesting.h"
#include "vuscope3710Attributes.h"

namespace vuscopesdi {
namespace {

class DriverAttributeCallbacks : public vutest::AttributeTableTest {
  protected:
    void SetUp() override {
        // The base SetUp creates the driver object and opens the bridge; the table needs that
        // object, so it is built afterwards.
        AttributeTableTest::SetUp();
        buildTable();
    }
    // Passing VI_NULL in place of a session reads the error kept for the calling thread, which is
    // separate from the one on the session.
    static ViStatus threadError() {
        ViStatus primary = 0;
        ViStatus secondary = 0;
        ViChar elaboration[256] = {};
        Ivi_GetErrorInfo(VI_NULL, &primary, &secondary, elaboration);
        return primary;
    }
};

TEST_F(DriverAttributeCallbacks, HorizontalTwinIsResetWhenTheUserSetIt) {
    struct Case {
        ViAttr written;
        ViAttr twin;
    };
    // Run in both directions, since either attribute of the pair can be the one written last.
    for (const Case& c : {Case{VUSCOPE_ATTR_HORZ_TIME_PER_RECORD, VUSCOPE_ATTR_MIN_SAMPLE_RATE},
                          Case{VUSCOPE_ATTR_MIN_SAMPLE_RATE, VUSCOPE_ATTR_HORZ_TIME_PER_RECORD}}) {
        SCOPED_TRACE(c.written);
        ASSERT_EQ(Ivi_SetAttributeViReal64(sim_, "", c.twin, 0, 1000.0), VI_SUCCESS);
        // A precondition of the test: the reset depends on the twin being marked as set by the
        // user.
        ASSERT_TRUE(Ivi_AttributeWasSetByUser(sim_, "", c.twin));
        // Remembers the length of the log, so that the loop below collects just the device calls
        // made by the next write.
        const size_t before = fake().calls().size();
        EXPECT_EQ(Ivi_SetAttributeViReal64(sim_, "", c.written, 0, 0.002), VI_SUCCESS);
        std::vector<std::string> order;
        const auto calls = fake().calls();
        for (size_t i = before; i < calls.size(); ++i) {
            order.push_back(calls[i].function + " " + std::to_string(calls[i].attribute));
        }
        // The order matters as well as the calls: the twin is reset on the device before the new
        // value is written, so the two settings do not meet there.
        EXPECT_EQ(order, (std::vector<std::string>{
                             "vu3710API_ResetAttribute " + std::to_string(c.twin),
                             "vu3710API_SetAttributeDouble " + std::to_string(c.written)}));
        // The reset must reach both sides, the engine's user-set mark and the device's stored
        // value.
        EXPECT_FALSE(Ivi_AttributeWasSetByUser(sim_, "", c.twin));
        EXPECT_FALSE(fake().hasValue(handle(), "", static_cast<int32_t>(c.twin)));
        // Not set by the user: the next write leaves the twin alone.
        const int resets = fake().callCount("vu3710API_ResetAttribute");
        // A different value from the 0.002 above, so that this is a real change and not a repeat.
        EXPECT_EQ(Ivi_SetAttributeViReal64(sim_, "", c.written, 0, 0.003), VI_SUCCESS);
        EXPECT_EQ(fake().callCount("vu3710API_ResetAttribute"), resets);
    }
}

TEST_F(DriverAttributeCallbacks, TwinWriteErrorIsRecorded) {
    // Scripted for this one attribute, so a double write to another attribute is not affected.
    fake().scriptResult("vu3710API_SetAttributeDouble", VUSCOPE_ATTR_HORZ_TIME_PER_RECORD,
                        static_cast<int32_t>(0xBFFA4100u));
    // Drops whatever the setup recorded, so that the error found below comes from this write.
    takeError(sim_);
    EXPECT_EQ(Ivi_SetAttributeViReal64(sim_, "", VUSCOPE_ATTR_HORZ_TIME_PER_RECORD, 0, 0.001),
              static_cast<ViStatus>(0xBFFA4100u));
    EXPECT_EQ(takeError(sim_).primary, static_cast<ViStatus>(0xBFFA4100u));
}

TEST_F(DriverAttributeCallbacks, TriggerSourceTakesTerminalsUnchangedAndChannelsCoerced) {
    takeError(sim_);
    // "PFI0" is not among the fixture's channels "0" and "1", yet it must reach the device as
    // given.
    EXPECT_EQ(Ivi_SetAttributeViString(sim_, "", VUSCOPE_ATTR_TRIGGER_SOURCE, 0, "PFI0"),
              VI_SUCCESS);
    EXPECT_EQ(device(VUSCOPE_ATTR_TRIGGER_SOURCE), "PFI0");
    EXPECT_EQ(takeError(sim_).primary, 0);
    // Neither the session nor the thread may keep an error from trying the terminal as a channel
    // name, since the write itself succeeded.
    EXPECT_EQ(threadError(), 0);
    EXPECT_EQ(Ivi_SetAttributeViString(sim_, "", VUSCOPE_ATTR_TRIGGER_SOURCE, 0, "1"), VI_SUCCESS);
    EXPECT_EQ(device(VUSCOPE_ATTR_TRIGGER_SOURCE), "1");
}

TEST_F(DriverAttributeCallbacks, TriggerSourceIsNotWrittenWhenTheCoercionFailsOtherwise) {
    const int writes = fake().callCount("vu3710API_SetAttributeString");
    // "0" is a valid channel, so the failure comes from the scripted result alone.
    IviStandIn_SetNextResult("Ivi_CoerceChannelName", IVI_ERROR_BAD_CHANNEL_NAME);
    // Calls the callback directly instead of setting the attribute, so that the scripted result is
    // met by the callback's own coercion.
    EXPECT_EQ(writeTriggerSourceCallback(sim_, 0, "", VUSCOPE_ATTR_TRIGGER_SOURCE, "0"),
              IVI_ERROR_BAD_CHANNEL_NAME);
    EXPECT_EQ(fake().callCount("vu3710API_SetAttributeString"), writes);
}

TEST_F(DriverAttributeCallbacks, StartTimeBecomesDelayOrReferencePosition) {
    // A record of 1 ms, against which a start before the trigger is turned into a percentage.
    fake().setDouble(handle(), "", VUSCOPE_ATTR_HORZ_TIME_PER_RECORD, 0.001);
    struct Case {
        double start;
        double delay;
        double position;
    };
    // A negative start becomes a reference position: 0.0002 / 0.001 * 100 = 20 percent, with no
    // delay. A positive start becomes the delay, with position 0. The order matters too: the
    // second case must clear the 20 left by the first, and the third the delay left by the second.
    for (const Case& c :
         {Case{-0.0002, 0.0, 20.0}, Case{0.0005, 0.0005, 0.0}, Case{0.0, 0.0, 0.0}}) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(
            Ivi_SetAttributeViReal64(sim_, "", VUSCOPE_ATTR_ACQUISITION_START_TIME, 0, c.start),
            VI_SUCCESS);
        // An attribute the device has no value for gives an empty text, on which std::stod throws,
        // so a missing write fails the test.
        EXPECT_DOUBLE_EQ(std::stod(device(VUSCOPE_ATTR_TRIGGER_DELAY_TIME)), c.delay);
        EXPECT_DOUBLE_EQ(std::stod(device(VUSCOPE_ATTR_HORZ_RECORD_REF_POSITION)), c.position);
    }
    // Setting the start time also switches this attribute on.
    ViBoolean specInitialX = VI_FALSE;
    EXPECT_EQ(
        Ivi_GetAttributeViBoolean(sim_, "", VUSCOPE_ATTR_USE_SPEC_INITIAL_X, 0, &specInitialX),
        VI_SUCCESS);
    EXPECT_EQ(specInitialX, VI_TRUE);
}

TEST_F(DriverAttributeCallbacks, StartTimeIsReadFromPositionPointsRateAndDelay) {
    // 20 percent of 1000 points is 200 points, which at 1000000 samples per second last 0.0002 s.
    // They lie before the trigger and the delay is 0, so the start is -0.0002.
    fake().setDouble(handle(), "", VUSCOPE_ATTR_HORZ_RECORD_REF_POSITION, 20.0);
    fake().setInt64(handle(), "", VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, 1000);
    fake().setDouble(handle(), "", VUSCOPE_ATTR_HORZ_SAMPLE_RATE, 1000000.0);
    fake().setDouble(handle(), "", VUSCOPE_ATTR_TRIGGER_DELAY_TIME, 0.0);
    ViReal64 start = 0;
    EXPECT_EQ(Ivi_GetAttributeViReal64(sim_, "", VUSCOPE_ATTR_ACQUISITION_START_TIME, 0, &start),
              VI_SUCCESS);
    EXPECT_DOUBLE_EQ(start, -0.0002);
}

TEST_F(DriverAttributeCallbacks, StartTimeRefusesWhatWouldDivideByZero) {
    // A start before the trigger is divided by the record length, here 0.
    fake().setDouble(handle(), "", VUSCOPE_ATTR_HORZ_TIME_PER_RECORD, 0.0);
    takeError(sim_);
    EXPECT_EQ(Ivi_SetAttributeViReal64(sim_, "", VUSCOPE_ATTR_ACQUISITION_START_TIME, 0, -0.001),
              IVI_ERROR_INVALID_VALUE);
    EXPECT_EQ(takeError(sim_).primary, IVI_ERROR_INVALID_VALUE);
    // The refusal comes before the device is written, so no position is left behind.
    EXPECT_FALSE(fake().hasValue(handle(), "", VUSCOPE_ATTR_HORZ_RECORD_REF_POSITION));

    fake().setDouble(handle(), "", VUSCOPE_ATTR_HORZ_RECORD_REF_POSITION, 20.0);
    fake().setInt64(handle(), "", VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, 1000);
    // On reading, the sample rate is the divisor; the other three values are valid, so the zero
    // rate is the reason for the refusal.
    fake().setDouble(handle(), "", VUSCOPE_ATTR_HORZ_SAMPLE_RATE, 0.0);
    fake().setDouble(handle(), "", VUSCOPE_ATTR_TRIGGER_DELAY_TIME, 0.0);
    ViReal64 start = 0;
    EXPECT_EQ(Ivi_GetAttributeViReal64(sim_, "", VUSCOPE_ATTR_ACQUISITION_START_TIME, 0, &start),
              IVI_ERROR_INVALID_VALUE);
}

TEST_F(DriverAttributeCallbacks, SessionReferenceLevelGoesToEveryChannel) {
    struct Case {
        ViAttr session;
        ViAttr channel;
    };
    for (const Case& c :
         {Case{VUSCOPE_ATTR_MEAS_LOW_REF, VUSCOPE_ATTR_MEAS_CHAN_LOW_REF_LEVEL},
          Case{VUSCOPE_ATTR_MEAS_MID_REF, VUSCOPE_ATTR_MEAS_CHAN_MID_REF_LEVEL},
          Case{VUSCOPE_ATTR_MEAS_HIGH_REF, VUSCOPE_ATTR_MEAS_CHAN_HIGH_REF_LEVEL}}) {
        SCOPED_TRACE(c.session);
        // The empty channel name addresses the session as a whole; the value is then expected
        // under a different attribute on each channel.
        EXPECT_EQ(Ivi_SetAttributeViReal64(sim_, "", c.session, 0, 20.0), VI_SUCCESS);
        // The two channels the fixture put in the session's channel table.
        for (const char* channel : {"0", "1"}) {
            ViReal64 level = 0;
            EXPECT_EQ(Ivi_GetAttributeViReal64(sim_, channel, c.channel, 0, &level), VI_SUCCESS);
            EXPECT_EQ(level, 20.0) << channel;
        }
    }
}

}  // namespace
}  // namespace vuscopesdi
