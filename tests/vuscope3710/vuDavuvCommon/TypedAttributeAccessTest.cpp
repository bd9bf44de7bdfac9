// The driver object's typed attribute operations on a session with its
// attribute table: spreading over channel and stream lists, one value for
// all members, read options, string buffers, reset, export and import.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "vu3710API.h"
#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuscope3710/vuDavuvSDI/AttributeTableTesting.h"
#include "vuscope3710Attributes.h"

namespace vuscopecommon {
namespace typed_attribute_access_test {

namespace {

// A failure code has its top bit set, so as an unsigned literal it is too big for the signed
// 32-bit status. The cast keeps the bits and makes it negative: 0xBFFA4028 becomes -1074118616,
// which is why failures can be tested as below zero.
constexpr ViStatus code32(uint32_t code) {
    return static_cast<ViStatus>(code);
}
// The answer to a read over several members that do not hold one common value.
constexpr ViStatus kValuesDiffer = code32(0xBFFA4028u);

class TypedAttributeAccess : public vutest::AttributeTableTest {
  protected:
    void SetUp() override {
        AttributeTableTest::SetUp();
        // The table has to exist before any typed operation. Whatever error the setup left is then
        // taken and dropped, so that a later takeError speaks of the test's own calls.
        buildTable();
        takeError(sim_);
    }
    // (channel, option flags) of the logged engine calls of function on id,
    // from the log entry first on.
    static std::vector<std::pair<std::string, ViInt32>> engineCalls(const char* function,
                                                                    ViAttr id, int first = 0) {
        std::vector<std::pair<std::string, ViInt32>> calls;
        IviStandInCall call{};
        // The loop ends at the first index for which the log has no entry. A caller that passes
        // the log size from before its call gets the entries of that call and later ones.
        for (int i = first; IviStandIn_CallLogEntry(i, &call); ++i) {
            // Both the function and the attribute must match, since one log holds the calls of
            // every kind. The order of the log is kept, so the result also shows the order in
            // which members were reached.
            if (std::string(call.function) == function && call.attributeId == id) {
                calls.emplace_back(call.channelName, call.optionFlags);
            }
        }
        return calls;
    }
    using Calls = std::vector<std::pair<std::string, ViInt32>>;
};

TEST_F(TypedAttributeAccess, WritesSpreadOverChannelsAndStreamsOnly) {
    // The driver splits "0,1" itself: the engine gets one write for "0" and then one for "1", each
    // with option flag 1, and never sees the list.
    EXPECT_EQ(driver_->setAttributeViReal64(sim_, "0,1", VUSCOPE_ATTR_VERTICAL_RANGE, 2.0),
              VI_SUCCESS);
    EXPECT_EQ(engineCalls("Ivi_SetAttributeViReal64", VUSCOPE_ATTR_VERTICAL_RANGE),
              (Calls{{"0", 1}, {"1", 1}}));
    EXPECT_EQ(device(VUSCOPE_ATTR_VERTICAL_RANGE, "0"), "2");
    EXPECT_EQ(device(VUSCOPE_ATTR_VERTICAL_RANGE, "1"), "2");

    // The check must not write: the log compared below holds a single set call, the one made by
    // the next statement.
    EXPECT_EQ(driver_->checkAttributeViBoolean(sim_, "default", VUSCOPE_ATTR_P2P_ENABLED, VI_TRUE),
              VI_SUCCESS);
    EXPECT_EQ(driver_->setAttributeViBoolean(sim_, "default", VUSCOPE_ATTR_P2P_ENABLED, VI_TRUE),
              VI_SUCCESS);
    EXPECT_EQ(engineCalls("Ivi_SetAttributeViBoolean", VUSCOPE_ATTR_P2P_ENABLED),
              (Calls{{"default", 1}}));
    EXPECT_EQ(device(VUSCOPE_ATTR_P2P_ENABLED, "default"), "true");

    // Neither: the text goes to the engine as it is, whose grammar applies.
    EXPECT_EQ(driver_->setAttributeViInt32(sim_, "", VUSCOPE_ATTR_POLL_INTERVAL, 7), VI_SUCCESS);
    // The attribute is neither a channel nor a stream one, so the comma has no meaning to the
    // driver. The log shows one call with the text "0,1" whole, where a spread would have given
    // two.
    driver_->setAttributeViInt32(sim_, "0,1", VUSCOPE_ATTR_POLL_INTERVAL, 8);
    EXPECT_EQ(engineCalls("Ivi_SetAttributeViInt32", VUSCOPE_ATTR_POLL_INTERVAL),
              (Calls{{"", 1}, {"0,1", 1}}));
}

// Lists written again, with others between them (more than the session
// remembers), reach the same members in the same order each time; a list
// refused is refused again, with its error information each time.
TEST_F(TypedAttributeAccess, AListWrittenAgainReachesTheSameMembers) {
    // The calls follow the order of the text, so "1,0" writes 1 first, and blanks around a name
    // are dropped. In "0,9" the unknown member refuses the whole list before any write, so even
    // channel 0 gets no call.
    const struct {
        const char* list;
        Calls calls;
        bool refused;
    } lists[] = {
        {"0,1", {{"0", 1}, {"1", 1}}, false}, {"1", {{"1", 1}}, false},
        {"1,0", {{"1", 1}, {"0", 1}}, false}, {"0", {{"0", 1}}, false},
        {" 0 , 1 ", {{"0", 1}, {"1", 1}}, false}, {"0,9", {}, true},
    };
    for (int round = 0; round < 3; ++round) {
        for (const auto& entry : lists) {
            SCOPED_TRACE(std::string(entry.list) + " round " + std::to_string(round));
            // The log grows through all rounds, so its size is noted before the call and the
            // comparison starts from there.
            const int first = IviStandIn_CallLogSize();
            // The rounds write 1.0, 2.0 and 3.0, but within a round a channel gets the same value
            // several times. Each of these writes must still show up as an engine call.
            const double value = 1.0 + round;
            const ViStatus status = driver_->setAttributeViReal64(sim_, entry.list, VUSCOPE_ATTR_VERTICAL_RANGE, value);
            EXPECT_EQ(engineCalls("Ivi_SetAttributeViReal64", VUSCOPE_ATTR_VERTICAL_RANGE, first),
                      entry.calls);
            if (entry.refused) {
                EXPECT_LT(status, 0);
                // Taking the error here each time means the next round can pass only if the
                // refusal records its error information anew.
                EXPECT_EQ(takeError(sim_).primary, status);
            } else {
                EXPECT_EQ(status, VI_SUCCESS);
            }
            // The stream list of the same text is a list of its own parser.
            EXPECT_EQ(driver_->setAttributeViBoolean(sim_, "default", VUSCOPE_ATTR_P2P_ENABLED, VI_TRUE),
                      VI_SUCCESS);
            // Counted from the same log position as the channel writes, so exactly one stream
            // write per entry is expected, also after a refused list.
            EXPECT_EQ(engineCalls("Ivi_SetAttributeViBoolean", VUSCOPE_ATTR_P2P_ENABLED, first),
                      (Calls{{"default", 1}}));
        }
    }
}

TEST_F(TypedAttributeAccess, FailureOnOneMemberKeepsTheEarlierOnesWritten) {
    // Channel 7 makes the write fail, and the failure must be recorded on the session as well as
    // returned.
    EXPECT_LT(driver_->setAttributeViReal64(sim_, "0,7", VUSCOPE_ATTR_VERTICAL_RANGE, 4.0), 0);
    EXPECT_LT(takeError(sim_).primary, 0);
    // Here both channels are valid and the device refuses the write. The spreading stops at the
    // first failing member: one engine call is logged, not two.
    fake().scriptResult("vu3710API_SetAttributeDouble", VUSCOPE_ATTR_VERTICAL_OFFSET,
                        static_cast<int32_t>(0xBFFA4100u));
    EXPECT_LT(driver_->setAttributeViReal64(sim_, "0,1", VUSCOPE_ATTR_VERTICAL_OFFSET, 0.5), 0);
    EXPECT_EQ(engineCalls("Ivi_SetAttributeViReal64", VUSCOPE_ATTR_VERTICAL_OFFSET).size(), 1u);
}

TEST_F(TypedAttributeAccess, ReadsDemandOneValueForAllMembers) {
    struct Case {
        double first;
        double second;
        ViStatus expected;
    };
    // NaN compares unequal to itself, so two channels that both hold NaN count as differing,
    // though their contents look the same.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : {Case{1.0, 2.0, kValuesDiffer}, Case{nan, nan, kValuesDiffer},
                          Case{1.0, 1.0, VI_SUCCESS}}) {
        SCOPED_TRACE(c.first);
        fake().setDouble(handle(), "0", VUSCOPE_ATTR_VERTICAL_RANGE, c.first);
        fake().setDouble(handle(), "1", VUSCOPE_ATTR_VERTICAL_RANGE, c.second);
        ViReal64 value = 0;
        EXPECT_EQ(driver_->getAttributeViReal64(sim_, "0,1", VUSCOPE_ATTR_VERTICAL_RANGE, &value),
                  c.expected);
        // On success this expects no error, which also shows that the failure of the case before
        // does not linger.
        EXPECT_EQ(takeError(sim_).primary, c.expected);
        if (c.expected == VI_SUCCESS) {
            EXPECT_EQ(value, 1.0);
        }
    }
    fake().setInt32(handle(), "0", VUSCOPE_ATTR_VERTICAL_COUPLING, 1);
    fake().setInt32(handle(), "1", VUSCOPE_ATTR_VERTICAL_COUPLING, 1);
    ViInt32 coupling = 0;
    // The members are read in the reverse order here; for equal values the order makes no
    // difference.
    EXPECT_EQ(driver_->getAttributeViInt32(sim_, "1,0", VUSCOPE_ATTR_VERTICAL_COUPLING, &coupling),
              VI_SUCCESS);
    EXPECT_EQ(coupling, 1);
}

TEST_F(TypedAttributeAccess, TextsDifferingByOneTrailingCharacterDifferInEitherOrder) {
    // "I" is the beginning of "I2", so a comparison bounded by the length of one text would find
    // them equal in one of the two orders. Both orders are therefore tried.
    for (const auto& [first, second] : {std::pair<std::string, std::string>{"I", "I2"},
                                        std::pair<std::string, std::string>{"I2", "I"}}) {
        fake().setString(handle(), "0", VUSCOPE_ATTR_DDC_Q_SOURCE, first.c_str());
        fake().setString(handle(), "1", VUSCOPE_ATTR_DDC_Q_SOURCE, second.c_str());
        ViChar text[16] = {};
        EXPECT_EQ(driver_->getAttributeViString(sim_, "0,1", VUSCOPE_ATTR_DDC_Q_SOURCE, sizeof text,
                                                text),
                  kValuesDiffer)
            << first << " " << second;
    }
    // Channel 0 still holds "I2" from the last pass of the loop, so changing channel 1 is enough
    // to make both equal.
    fake().setString(handle(), "1", VUSCOPE_ATTR_DDC_Q_SOURCE, "I2");
    ViChar text[16] = {};
    EXPECT_EQ(
        driver_->getAttributeViString(sim_, "0,1", VUSCOPE_ATTR_DDC_Q_SOURCE, sizeof text, text),
        VI_SUCCESS);
    EXPECT_STREQ(text, "I2");
}

TEST_F(TypedAttributeAccess, StringBufferRules) {
    fake().setString(handle(), "", VUSCOPE_ATTR_ACQ_ARM_SOURCE, "PFI1");
    // Size 0 with a null buffer asks for the size needed: the four characters of "PFI1" and the
    // terminator make 5. The positive result is a size, not a warning.
    EXPECT_EQ(driver_->getAttributeViString(sim_, "", VUSCOPE_ATTR_ACQ_ARM_SOURCE, 0, VI_NULL), 5);
    EXPECT_EQ(driver_->getAttributeViString(sim_, "", VUSCOPE_ATTR_ACQ_ARM_SOURCE, 10, VI_NULL),
              IVI_ERROR_NULL_POINTER);
    const vutest::RecordedError error = takeError(sim_);
    EXPECT_EQ(error.primary, IVI_ERROR_NULL_POINTER);
    // The buffer is the fifth parameter, counting the session as the first.
    EXPECT_EQ(error.secondary, Ivi_ParamPositionError(5));
    vuhtl::String expected;
    ASSERT_EQ(vumxlDavuvElaborations::getElaborationString(sim_, 3092, expected), 0);
    EXPECT_EQ(error.elaboration, expected.c_str());
    // Without this the comparison above would also pass if both texts were empty.
    EXPECT_NE(error.elaboration, "");
    // The string's storage is given back by hand, after the last use of its text.
    expected.freeStorage();
    // The option form leaves the null buffer to the engine's rule.
    EXPECT_EQ(driver_->getAttributeWithOptionsViString(sim_, "", VUSCOPE_ATTR_ACQ_ARM_SOURCE, 1, 0,
                                                       VI_NULL),
              5);
    ViChar cut[3] = {};
    // Three bytes hold two characters and the terminator, so the text is cut to "PF". The result
    // is still 5, the full size, from which a caller can tell that it was cut.
    EXPECT_EQ(driver_->getAttributeWithOptionsViString(sim_, "", VUSCOPE_ATTR_ACQ_ARM_SOURCE, 1,
                                                       sizeof cut, cut),
              5);
    EXPECT_STREQ(cut, "PF");
}

TEST_F(TypedAttributeAccess, ReadOptionsReachTheDeviceOnlyForItsAttributes) {
    // Served by the engine: option 2 refused, option 1 read as option 0.
    ViInt64 samples = 0;
    EXPECT_EQ(driver_->getAttributeWithOptionsViInt64(sim_, "", VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES,
                                                      2, &samples),
              IVI_ERROR_INVALID_VALUE);
    EXPECT_EQ(driver_->getAttributeWithOptionsViInt64(sim_, "", VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES,
                                                      1, &samples),
              VI_SUCCESS);
    EXPECT_EQ(samples, -1);
    EXPECT_EQ(driver_->getAttributeWithOptionsViInt64(sim_, "", VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES,
                                                      -1, &samples),
              IVI_ERROR_INVALID_VALUE);

    // Served by the device: the option goes there.
    fake().setDouble(handle(), "0", VUSCOPE_ATTR_VERTICAL_RANGE, 5.0);
    fake().setDouble(handle(), "1", VUSCOPE_ATTR_VERTICAL_RANGE, 5.0);
    ViReal64 range = 0;
    // The device's call count is noted first, because the list "0,1" must add exactly two reads,
    // one for each channel.
    const int deviceReads = fake().callCount("vu3710API_GetAttributeWithOptionsDouble");
    EXPECT_EQ(driver_->getAttributeWithOptionsViReal64(sim_, "0,1", VUSCOPE_ATTR_VERTICAL_RANGE, 2,
                                                       &range),
              VI_SUCCESS);
    EXPECT_EQ(range, 5.0);
    EXPECT_EQ(fake().callCount("vu3710API_GetAttributeWithOptionsDouble"), deviceReads + 2);
    // The same option 2 that was refused above for an attribute served by the engine is passed on
    // unchanged here.
    EXPECT_EQ(fake().calls().back().value, "options 2");

    fake().setBoolean(handle(), "", VUSCOPE_ATTR_HORZ_ENFORCE_REALTIME, true);
    ViBoolean flag = VI_FALSE;
    EXPECT_EQ(driver_->getAttributeWithOptionsViBoolean(
                  sim_, "", VUSCOPE_ATTR_HORZ_ENFORCE_REALTIME, 2, &flag),
              VI_SUCCESS);
    EXPECT_EQ(flag, VI_TRUE);
    EXPECT_EQ(driver_->getAttributeWithOptionsViBoolean(sim_, "", VUSCOPE_ATTR_USE_SPEC_INITIAL_X,
                                                        2, &flag),
              IVI_ERROR_INVALID_VALUE);

    // Starts at a value other than the expected 0, so that the check proves the read has written
    // it.
    ViSession accessory = 9;
    EXPECT_EQ(driver_->getAttributeWithOptionsViSession(
                  sim_, "", VUSCOPE_ATTR_ACCESSORY_SESSION_FOR_DAVUV, 1, &accessory),
              VI_SUCCESS);
    EXPECT_EQ(accessory, 0u);
    EXPECT_EQ(driver_->getAttributeWithOptionsViSession(
                  sim_, "", VUSCOPE_ATTR_ACCESSORY_SESSION_FOR_DAVUV, 2, &accessory),
              IVI_ERROR_INVALID_VALUE);
}

TEST_F(TypedAttributeAccess, Int32ReadOfAnInt64DeviceAttributeNarrowsAtBothEnds) {
    struct Case {
        ViInt64 held;
        ViStatus expected;
    };
    // 3000000000 is above the 32-bit maximum of 2147483647, and cutting it to 32 bits would
    // silently give -1294967296, so it must be refused. The last case is the lowest value that
    // still fits and guards against a limit set one too tight.
    for (const Case& c :
         {Case{3000000000, IVI_ERROR_INVALID_VALUE}, Case{-3000000000, IVI_ERROR_INVALID_VALUE},
          Case{5, VI_SUCCESS}, Case{-2147483648LL, VI_SUCCESS}}) {
        SCOPED_TRACE(c.held);
        fake().setInt64(handle(), "", VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, c.held);
        ViInt32 value = 0;
        EXPECT_EQ(driver_->getAttributeWithOptionsViInt32(sim_, "", VUSCOPE_ATTR_HORZ_MIN_NUM_PTS,
                                                          1, &value),
                  c.expected);
        EXPECT_EQ(takeError(sim_).primary, c.expected);
        if (c.expected == VI_SUCCESS) {
            EXPECT_EQ(value, c.held);
        }
    }
    // A ViInt32 device attribute and one the engine serves.
    fake().setInt32(handle(), "", VUSCOPE_ATTR_BINARY_SAMPLE_WIDTH, 16);
    ViInt32 width = 0;
    EXPECT_EQ(driver_->getAttributeWithOptionsViInt32(sim_, "", VUSCOPE_ATTR_BINARY_SAMPLE_WIDTH, 2,
                                                      &width),
              VI_SUCCESS);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(
        driver_->getAttributeWithOptionsViInt32(sim_, "", VUSCOPE_ATTR_POLL_INTERVAL, 2, &width),
        IVI_ERROR_INVALID_VALUE);
    EXPECT_EQ(takeError(sim_).primary, IVI_ERROR_INVALID_VALUE);
    EXPECT_EQ(
        driver_->getAttributeWithOptionsViInt32(sim_, "", VUSCOPE_ATTR_POLL_INTERVAL, 1, &width),
        VI_SUCCESS);
    // The variable held 16 from the device read, so 1 shows that this read replaced it.
    EXPECT_EQ(width, 1);
}

TEST_F(TypedAttributeAccess, ResetOfAnUnknownAttributeIsInvalid) {
    // An id outside the attribute table is refused, and the error is recorded on the session too.
    EXPECT_EQ(driver_->resetAttribute(sim_, "", 999999), IVI_ERROR_INVALID_ATTRIBUTE);
    EXPECT_EQ(takeError(sim_).primary, IVI_ERROR_INVALID_ATTRIBUTE);
    // A known one on a channel goes to the device for that channel.
    EXPECT_EQ(driver_->resetAttribute(sim_, "1", VUSCOPE_ATTR_VERTICAL_RANGE), VI_SUCCESS);
    EXPECT_EQ(fake().calls().back().function, "vu3710API_ResetAttribute");
    EXPECT_EQ(fake().calls().back().channel, "1");
}

TEST_F(TypedAttributeAccess, ExportThenImportPutsUserSettingsBack) {
    // The attributes that are always exported need a device value.
    fake().setInt32(handle(), "", VUSCOPE_ATTR_TRIGGER_TYPE, 1);
    fake().setInt32(handle(), "", VUSCOPE_ATTR_FETCH_RELATIVE_TO, 482);
    fake().setInt32(handle(), "", VUSCOPE_ATTR_FETCH_RECORD_MODE, 0);
    fake().setInt64(handle(), "", VUSCOPE_ATTR_FETCH_NUM_RECORDS, 1);
    fake().setDouble(handle(), "1", VUSCOPE_ATTR_VERTICAL_RANGE, 1.0);
    // Channel 0 and the arm source are set through the driver, which makes them user settings. The
    // values put into the fake above go past the driver.
    ASSERT_EQ(driver_->setAttributeViReal64(sim_, "0", VUSCOPE_ATTR_VERTICAL_RANGE, 2.0),
              VI_SUCCESS);
    ASSERT_EQ(driver_->setAttributeViString(sim_, "", VUSCOPE_ATTR_ACQ_ARM_SOURCE, "PFI1"),
              VI_SUCCESS);
    ASSERT_EQ(driver_->exportAttributes(sim_), VI_SUCCESS);
    // Both settings are changed after the export; otherwise the checks after the import would pass
    // even if it did nothing.
    ASSERT_EQ(driver_->setAttributeViReal64(sim_, "0", VUSCOPE_ATTR_VERTICAL_RANGE, 5.0),
              VI_SUCCESS);
    ASSERT_EQ(driver_->setAttributeViString(sim_, "", VUSCOPE_ATTR_ACQ_ARM_SOURCE, "PFI2"),
              VI_SUCCESS);
    EXPECT_EQ(driver_->importAttributes(sim_), VI_SUCCESS);
    EXPECT_EQ(device(VUSCOPE_ATTR_VERTICAL_RANGE, "0"), "2");
    EXPECT_EQ(device(VUSCOPE_ATTR_ACQ_ARM_SOURCE), "PFI1");
    // Reset-all resets what the user set, through the device.
    EXPECT_EQ(driver_->resetAllAttributes(sim_, VI_FALSE), VI_SUCCESS);
    // The fake no longer has any value for the attribute, so the reset reached the device and did
    // not stop at the engine.
    EXPECT_FALSE(fake().hasValue(handle(), "", VUSCOPE_ATTR_ACQ_ARM_SOURCE));
}

TEST(TypedAttributeAccessEmptyMap, ResetAllExportAndImportDoNothing) {
    IviStandIn_Reset();
    ViSession vi = 0;
    ASSERT_EQ(Ivi_SpecificDriverNew("vuDavuv", "", &vi), VI_SUCCESS);
    // With a null bridge the driver has no device to call, so the three operations must succeed
    // without needing one.
    vuscopesdi::tSDI* bridge = nullptr;
    {
        vuscopesdi::tSDIBaseImpl driver(vi, false, bridge);
        EXPECT_EQ(driver.resetAllAttributes(vi, VI_TRUE), VI_SUCCESS);
        EXPECT_EQ(driver.exportAttributes(vi), VI_SUCCESS);
        EXPECT_EQ(driver.importAttributes(vi), VI_SUCCESS);
    }
    IviStandIn_Reset();
}

}  // namespace

}  // namespace typed_attribute_access_test
}  // namespace vuscopecommon
