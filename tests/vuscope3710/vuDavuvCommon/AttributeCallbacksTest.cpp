// The engine's callbacks and the get-with-options functions reaching the
// device library fake through the session's bridge.
#include "vuDavuvCommon/AttributeCallbacks.h"

#include <gtest/gtest.h>

#include <string>

#include "vu3710api/DeviceLibraryFake.h"
#include "vuDavuvSDI/SDI.h"
#include "vuscope3710/DriverSessionTesting.h"

namespace vuscopecommon {
namespace {

// Error codes have the top bit set and do not fit a positive 32-bit status. The cast keeps the
// bits and makes the value negative, so that tests such as "less than 0" recognise it.
constexpr ViStatus code32(uint32_t code) {
    return static_cast<ViStatus>(code);
}

constexpr ViAttr kReal = 1150010;
constexpr ViAttr kInt32 = 1150011;
constexpr ViAttr kString = 1150012;
constexpr ViAttr kBoolean = 1150013;
constexpr ViAttr kInt64 = 1150014;
constexpr ViAttr kSession = 1150015;
constexpr IviAttrFlags kDriverFlags = 0x4020;

// Opens a simulated session, connects sdi_ to the faked device library and adds one attribute per
// value type, with the callbacks under test attached. The handler that leads from the session to
// sdi_ is not installed here, so a test can choose to have it, to have a null one or to have none.
class AttributeCallbacks : public vutest::DriverSessionTest {
  protected:
    void SetUp() override {
        DriverSessionTest::SetUp();
        fake().reset();
        sim_ = newSession("Simulate=1");
        IviStandIn_SetAttributeViInt32(sim_, 1100105, 0x7A10);
        ASSERT_EQ(sdi_.open(sim_, "PXI1Slot2", "RIO0", "", ""), 0);
        // With these callbacks attached, an engine get or set of the attribute ends in the
        // callback, which looks up the session's handler and passes the call on to the device
        // library.
        ASSERT_EQ(Ivi_AddAttributeViReal64(sim_, kReal, "REAL", 0, kDriverFlags,
                                           readAttributeCallbackViReal64,
                                           writeAttributeCallbackViReal64, VI_NULL, 0),
                  VI_SUCCESS);
        ASSERT_EQ(Ivi_AddAttributeViInt32(sim_, kInt32, "INT32", 0, kDriverFlags,
                                          readAttributeCallbackViInt32,
                                          writeAttributeCallbackViInt32, VI_NULL),
                  VI_SUCCESS);
        ASSERT_EQ(Ivi_AddAttributeViInt64(sim_, kInt64, "INT64", 0, kDriverFlags,
                                          readAttributeCallbackViInt64,
                                          writeAttributeCallbackViInt64, VI_NULL),
                  VI_SUCCESS);
        ASSERT_EQ(Ivi_AddAttributeViBoolean(sim_, kBoolean, "BOOLEAN", 0, kDriverFlags,
                                            readAttributeCallbackViBoolean,
                                            writeAttributeCallbackViBoolean),
                  VI_SUCCESS);
        ASSERT_EQ(Ivi_AddAttributeViString(sim_, kString, "STRING", "", kDriverFlags,
                                           readAttributeCallbackViString,
                                           writeAttributeCallbackViString),
                  VI_SUCCESS);
        // The session attribute has no callbacks, so its value lives in the engine alone.
        ASSERT_EQ(Ivi_AddAttributeViSession(sim_, kSession, "SESSION", 0, kDriverFlags, VI_NULL,
                                            VI_NULL),
                  VI_SUCCESS);
    }
    void TearDown() override {
        // The bridge is closed first, while both the fake and the session it was opened with are
        // still there.
        sdi_.close();
        fake().reset();
        DriverSessionTest::TearDown();
    }
    static vufake::DeviceLibraryFake& fake() { return vufake::DeviceLibraryFake::instance(); }
    // Stores the address of sdi_ in the session, so sdi_ has to stay alive as long as callbacks
    // can run. An ASSERT in here leaves only this helper, not the calling test.
    void installHandler() {
        ASSERT_EQ(vuscopesdi::addAttributeHandlerAttribute(sim_, &sdi_), 0);
    }

    vuscopesdi::tSDI sdi_;
    ViSession sim_ = 0;
};

TEST_F(AttributeCallbacks, HandlerAttributeIsHiddenAndNotMarkedAsSet) {
    installHandler();
    IviAttrFlags flags = 0;
    ASSERT_EQ(Ivi_GetAttributeFlags(sim_, kAttributeHandlerAttribute, &flags), VI_SUCCESS);
    EXPECT_EQ(flags, 0x18u);
    // Installing the handler writes an attribute value, and that write must not count as one made
    // by the user.
    EXPECT_FALSE(Ivi_AttributeWasSetByUser(sim_, VI_NULL, kAttributeHandlerAttribute));
    AttributeHandlerInterface* handler = nullptr;
    EXPECT_EQ(getAttributeHandler(sim_, &handler), 0);
    EXPECT_EQ(handler, &sdi_);
}

TEST_F(AttributeCallbacks, WithoutHandler) {
    ViReal64 value = 0;
    // No handler attribute at all: the engine's error, no error information of ours.
    const ViStatus missing = readAttributeCallbackViReal64(sim_, 0, "", kReal, &value);
    EXPECT_LT(missing, 0);
    EXPECT_NE(missing, code32(0xBFFA4001u));

    // Now the attribute exists but holds a null handler, which gives a different error from the
    // missing attribute above, and one that is recorded.
    ASSERT_EQ(vuscopesdi::addAttributeHandlerAttribute(sim_, nullptr), 0);
    // Empties the session's error information, so that the next takeError shows only what the null
    // handler caused.
    takeError(sim_);
    EXPECT_EQ(readAttributeCallbackViReal64(sim_, 0, "", kReal, &value), code32(0xBFFA4001u));
    EXPECT_EQ(takeError(sim_).primary, code32(0xBFFA4001u));
    EXPECT_EQ(getAttributeWithOptionsViReal64(sim_, "", kReal, 1, &value), code32(0xBFFA4001u));
    EXPECT_EQ(resetAttributeCallback(sim_, "", kReal), code32(0xBFFA4001u));
    // The reset fails before it gets to the device library.
    EXPECT_EQ(fake().callCount("vu3710API_ResetAttribute"), 0);
}

TEST_F(AttributeCallbacks, EngineReadsAndWritesReachTheDevice) {
    installHandler();
    // The set goes from the engine through the write callback and sdi_ to the fake, which keeps
    // the value as text.
    EXPECT_EQ(Ivi_SetAttributeViInt32(sim_, "", kInt32, 0, 12), VI_SUCCESS);
    EXPECT_EQ(fake().valueText(sdi_.handle(), "", static_cast<int32_t>(kInt32)), "12");
    // The value is changed on the device behind the engine's back. Reading 13 and not 12 proves
    // that the get asks the device instead of returning what the engine last wrote.
    fake().setInt32(sdi_.handle(), "", static_cast<int32_t>(kInt32), 13);
    ViInt32 i32 = 0;
    EXPECT_EQ(Ivi_GetAttributeViInt32(sim_, "", kInt32, 0, &i32), VI_SUCCESS);
    EXPECT_EQ(i32, 13);

    // 5 << 33 has only zeros in its low 32 bits, so a value cut to 32 bits anywhere on the way
    // would come back as 0.
    EXPECT_EQ(Ivi_SetAttributeViInt64(sim_, "", kInt64, 0, int64_t{5} << 33), VI_SUCCESS);
    ViInt64 i64 = 0;
    EXPECT_EQ(Ivi_GetAttributeViInt64(sim_, "", kInt64, 0, &i64), VI_SUCCESS);
    EXPECT_EQ(i64, int64_t{5} << 33);

    EXPECT_EQ(Ivi_SetAttributeViBoolean(sim_, "", kBoolean, 0, VI_TRUE), VI_SUCCESS);
    ViBoolean flag = VI_FALSE;
    EXPECT_EQ(Ivi_GetAttributeViBoolean(sim_, "", kBoolean, 0, &flag), VI_SUCCESS);
    EXPECT_EQ(flag, VI_TRUE);

    EXPECT_EQ(Ivi_SetAttributeViString(sim_, "", kString, 0, "text"), VI_SUCCESS);
    // As with the integer, the device's text differs from the one written, so the get must have
    // reached the device.
    fake().setString(sdi_.handle(), "", static_cast<int32_t>(kString), "from device");
    ViChar text[32] = {};
    EXPECT_EQ(Ivi_GetAttributeViString(sim_, "", kString, 0, sizeof text, text), VI_SUCCESS);
    EXPECT_STREQ(text, "from device");

    EXPECT_EQ(resetAttributeCallback(sim_, "0", kInt32), 0);
    EXPECT_EQ(fake().callCount("vu3710API_ResetAttribute"), 1);
}

TEST_F(AttributeCallbacks, DeviceWarningIsSuccessForTheEngineOnly) {
    installHandler();
    // The engine's set reports plain success although the device answered with a warning. The
    // write still took effect, as the 1.5 read back below shows.
    fake().scriptResult("vu3710API_SetAttributeDouble", static_cast<int32_t>(kReal), 0x3FFA4000);
    EXPECT_EQ(Ivi_SetAttributeViReal64(sim_, "", kReal, 0, 1.5), VI_SUCCESS);
    fake().scriptResult("vu3710API_GetAttributeWithOptionsDouble", static_cast<int32_t>(kReal),
                        0x3FFA4000);
    ViReal64 value = 0;
    // The get-with-options function returns the device's warning to its caller, where the engine's
    // path above hid it.
    EXPECT_EQ(getAttributeWithOptionsViReal64(sim_, "", kReal, 1, &value), 0x3FFA4000);
    EXPECT_EQ(value, 1.5);
    // A device error passes unchanged through both.
    fake().scriptResult("vu3710API_GetAttributeWithOptionsDouble", static_cast<int32_t>(kReal),
                        code32(0xBFFA4100u));
    EXPECT_EQ(readAttributeCallbackViReal64(sim_, 0, "", kReal, &value), code32(0xBFFA4100u));
}

TEST_F(AttributeCallbacks, OptionsChooseTheEngineOrTheDevice) {
    installHandler();
    ASSERT_EQ(Ivi_SetAttributeViReal64(sim_, "", kReal, 0, 2.0), VI_SUCCESS);
    auto engineReads = [] { return IviStandIn_CallCount("Ivi_GetAttributeViReal64"); };
    auto deviceReads = [] {
        std::string options;
        // Collects the options of each read of a double in call order, so one string shows both
        // how many reads reached the device and with which options.
        for (const auto& call : fake().calls())
            if (call.function == "vu3710API_GetAttributeWithOptionsDouble") options += call.value + ";";
        return options;
    };
    ViReal64 value = 0;
    // The counts run on from earlier calls, so the tests compare against a value taken just before
    // the call.
    int engine = engineReads();
    // Options 0 takes the long way: the engine's get, its read callback, then the device, which
    // sees options 0 as well.
    EXPECT_EQ(getAttributeWithOptionsViReal64(sim_, "", kReal, 0, &value), 0);
    EXPECT_EQ(value, 2.0);
    EXPECT_EQ(engineReads(), engine + 1);
    const std::string throughEngine = deviceReads();
    EXPECT_EQ(throughEngine, "options 0;");  // the engine called the read callback

    engine = engineReads();
    // Any other option tried here skips the engine. Its count stays put, and the device receives
    // the option as given.
    EXPECT_EQ(getAttributeWithOptionsViReal64(sim_, "", kReal, 1, &value), 0);
    EXPECT_EQ(engineReads(), engine);
    EXPECT_EQ(deviceReads(), "options 0;options 1;");

    // These values are set on the fake only, so finding them in the results shows that the reads
    // went to the device.
    fake().setInt32(sdi_.handle(), "", static_cast<int32_t>(kInt32), 3);
    fake().setBoolean(sdi_.handle(), "", static_cast<int32_t>(kBoolean), true);
    ViInt32 i32 = 0;
    EXPECT_EQ(getAttributeWithOptionsViInt32(sim_, "", kInt32, 1, &i32), 0);
    EXPECT_EQ(i32, 3);
    ViBoolean flag = 0;
    EXPECT_EQ(getAttributeWithOptionsViBoolean(sim_, "", kBoolean, 2, &flag), 0);
    EXPECT_EQ(flag, VI_TRUE);

    // Starts at 7 so that the 0 read below is seen to be written. A session value is read through
    // the engine even with options 1, as the raised count shows.
    ViSession session = 7;
    const int sessionReads = IviStandIn_CallCount("Ivi_GetAttributeViSession");
    EXPECT_EQ(getAttributeWithOptionsViSession(sim_, "", kSession, 1, &session), 0);
    EXPECT_EQ(session, 0u);
    EXPECT_EQ(IviStandIn_CallCount("Ivi_GetAttributeViSession"), sessionReads + 1);
}

TEST_F(AttributeCallbacks, StringWithOptionsFollowsTheBufferRule) {
    installHandler();
    fake().setString(sdi_.handle(), "", static_cast<int32_t>(kString), "ABCDEFGH");
    ViChar buffer[5] = {};
    // The text needs 8 characters and a NUL, so the result is 9, the size required. The buffer of
    // 5 gets four characters and a NUL.
    EXPECT_EQ(getAttributeWithOptionsViString(sim_, "", kString, 1, sizeof buffer, buffer), 9);
    EXPECT_STREQ(buffer, "ABCD");
    ViChar whole[16] = {};
    // With enough room the result is 0, and the path through the engine gives the same text.
    EXPECT_EQ(getAttributeWithOptionsViString(sim_, "", kString, 0, sizeof whole, whole), 0);
    EXPECT_STREQ(whole, "ABCDEFGH");
}

}  // namespace
}  // namespace vuscopecommon
