// Attribute objects on the IVI engine stand-in: flags, reset, export and
// import of plain, repeated, AuthFlag, Composite and string attributes, and
// the map that owns them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vuDavuvCommon/APIAttributeGeneric.h"
#include "vuDavuvCommon/APIAttributeMap.h"
#include "vuDavuvCommon/APIAttributeString.h"
#include "vuDavuvCommon/APIAttributeVariants.h"
#include "vuscope3710/DriverSessionTesting.h"

namespace vuscopecommon {
namespace {

constexpr ViAttr kId = 1150100;

// The reset callback is a plain function without a context argument, so it records the channels it
// is called for in this global, which the fixture clears around each test.
std::vector<std::string> g_resets;
ViStatus recordReset(ViSession, const char* channel, ViAttr) {
    // A std::string cannot be built from a null pointer, so a null channel is recorded as a marker
    // text.
    g_resets.emplace_back(channel != nullptr ? channel : "(null)");
    return 0;
}

// Gives each test a session with two channels and two P2PStreams instances, both named 0 and 1. An
// attribute made with either capability therefore has two instances, and one made with a null
// capability has a single value.
class APIAttributeTest : public vutest::DriverSessionTest {
  protected:
    void SetUp() override {
        DriverSessionTest::SetUp();
        g_resets.clear();
        ASSERT_EQ(Ivi_BuildChannelTable(vi_, "0,1", VI_FALSE, VI_NULL), VI_SUCCESS);
        ASSERT_EQ(Ivi_BuildRepCapTable(vi_, "P2PStreams", "0,1"), VI_SUCCESS);
    }
    void TearDown() override {
        g_resets.clear();
        DriverSessionTest::TearDown();
    }
    ViInt32 int32At(const char* channel, ViAttr id = kId) {
        // Starts at -1, a value these tests do not store, so a failed read cannot pass for an
        // expected one.
        ViInt32 value = -1;
        EXPECT_EQ(Ivi_GetAttributeViInt32(vi_, channel, id, 0, &value), VI_SUCCESS);
        return value;
    }
    // Engine calls of function since mark, as "channel:options:value".
    std::vector<std::string> callsSince(int mark, const char* function) {
        // The mark is the log size taken just before the step under test, which keeps the calls
        // made while preparing the test out of the result.
        std::vector<std::string> out;
        for (int i = mark; i < IviStandIn_CallLogSize(); ++i) {
            IviStandInCall call{};
            IviStandIn_CallLogEntry(i, &call);
            if (std::string(call.function) == function) {
                out.push_back(std::string(call.channelName) + ":" +
                              std::to_string(call.optionFlags) + ":" + call.value);
            }
        }
        return out;
    }
};

// The base flags are 0x4020. The Channel capability adds 0x400, which P2PStreams does not, and an
// address attribute adds 0x18.
TEST_F(APIAttributeTest, EngineFlagsByCapability) {
    EXPECT_EQ(tAPIAttributeI32(vi_, kId, "P2PStreams").iviFlags(), 0x4020u);
    EXPECT_EQ(tAPIAttributeI32(vi_, kId, "Channel").iviFlags(), 0x4420u);
    EXPECT_EQ(tAPIAttributeR64(vi_, kId, nullptr).iviFlags(), 0x4020u);
    EXPECT_EQ(tAPIAttributeAddr(vi_, kId, nullptr).iviFlags(), 0x4038u);
    EXPECT_EQ(tAPIAttributeString(vi_, kId, "Channel").iviFlags(), 0x4420u);

    tAPIAttributeI32 added(vi_, kId, "Channel");
    ASSERT_EQ(added.addWithDefault("ATTR", 3, VI_NULL, VI_NULL), VI_SUCCESS);
    IviAttrFlags flags = 0;
    ASSERT_EQ(Ivi_GetAttributeFlags(vi_, kId, &flags), VI_SUCCESS);
    EXPECT_EQ(flags, 0x4420u);
    // Both changes must reach the engine's own copy: 0x4420 with 0x18 added is 0x4438, and without
    // 0x400 it is 0x4038.
    EXPECT_EQ(added.addIviFlags(0x18), VI_SUCCESS);
    EXPECT_EQ(added.removeIviFlags(0x400), VI_SUCCESS);
    ASSERT_EQ(Ivi_GetAttributeFlags(vi_, kId, &flags), VI_SUCCESS);
    EXPECT_EQ(flags, 0x4038u);
}

TEST_F(APIAttributeTest, ResetWritesTheDefaultUnmarkedThenCallsBack) {
    tAPIAttributeI32 attribute(vi_, kId, "Channel");
    ASSERT_EQ(attribute.addWithDefault("ATTR", 7, VI_NULL, VI_NULL), VI_SUCCESS);
    attribute.setResetCallback(recordReset);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "1", kId, 0, 11), VI_SUCCESS);
    const int mark = IviStandIn_CallLogSize();
    EXPECT_EQ(attribute.reset("1", 1), 0);
    EXPECT_EQ(int32At("1"), 7);
    // The caller's option 1 is combined with 4, giving 5. The 4 keeps the write from counting as
    // one made by the user, so the instance reads as not set afterwards.
    EXPECT_EQ(callsSince(mark, "Ivi_SetAttributeViInt32"), std::vector<std::string>{"1:5:7"});
    EXPECT_EQ(g_resets, std::vector<std::string>{"1"});
    EXPECT_FALSE(attribute.wasSetByUser("1"));

    EXPECT_EQ(attribute.resetAllInstances(0), 0);
    // The list still holds the first reset; resetting all instances then adds one callback for
    // each channel, in table order.
    EXPECT_EQ(g_resets, (std::vector<std::string>{"1", "0", "1"}));
}

TEST_F(APIAttributeTest, ResetOfAnAttributeTheUserCannotWriteIsRefused) {
    for (const IviAttrFlags flag : {IviAttrFlags{0x4}, IviAttrFlags{0x10}}) {
        // Adding the flag to the id gives each round its own attribute, as both rounds share one
        // session.
        tAPIAttributeR64 attribute(vi_, kId + flag, nullptr);
        ASSERT_EQ(attribute.addWithDefault("ATTR", 1.0, VI_NULL, VI_NULL), VI_SUCCESS);
        ASSERT_EQ(attribute.addIviFlags(flag), VI_SUCCESS);
        // A direct reset reports the refusal and records it in the session, while the conditional
        // reset below passes over such an attribute with 0.
        EXPECT_EQ(attribute.reset(VI_NULL, 0), static_cast<ViStatus>(0xBFFA000Du));
        EXPECT_EQ(takeError(vi_).primary, static_cast<ViStatus>(0xBFFA000Du));
        EXPECT_EQ(attribute.resetIfUserSet(true), 0);  // skipped, not an error
    }
}

TEST_F(APIAttributeTest, RepeatedAttributeUnsetAtExportIsResetOnImport) {
    tAPIAttributeI32 attribute(vi_, kId, "Channel");
    ASSERT_EQ(attribute.addWithDefault("ATTR", 2, VI_NULL, VI_NULL), VI_SUCCESS);
    EXPECT_EQ(attribute.exportValues(1), 0);
    // The export counts as done although it saved nothing. That combination tells the import to
    // reset the instances instead of writing values.
    EXPECT_TRUE(attribute.exported());
    EXPECT_TRUE(attribute.hasNoSavedValues());

    // Set after the export, so the import has to undo it: both channels return to the default 2
    // and the user mark goes.
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "1", kId, 0, 9), VI_SUCCESS);
    EXPECT_EQ(attribute.importValues(1, true), 0);
    EXPECT_EQ(int32At("0"), 2);
    EXPECT_EQ(int32At("1"), 2);
    EXPECT_FALSE(attribute.wasSetByUser("1"));
}

TEST_F(APIAttributeTest, ExportAndImportEachInstance) {
    tAPIAttributeI64 attribute(vi_, kId, "P2PStreams");
    ASSERT_EQ(attribute.addWithDefault("ATTR", 0, VI_NULL, VI_NULL), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt64(vi_, "0", kId, 0, 40), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt64(vi_, "1", kId, 0, 41), VI_SUCCESS);
    EXPECT_EQ(attribute.exportValues(1), 0);
    ASSERT_EQ(attribute.savedValues().size(), 2u);
    // Overwrites both instances, so that reading 41 after the import proves the saved value was
    // written back.
    EXPECT_EQ(attribute.setValueOnAllInstances(5, 0), 0);
    EXPECT_EQ(attribute.importValues(1, true), 0);
    ViInt64 value = 0;
    EXPECT_EQ(attribute.getValue("1", &value, 0), 0);
    EXPECT_EQ(value, 41);
    // An import does not consume the saved values; the next export clears them.
    EXPECT_FALSE(attribute.hasNoSavedValues());
    attribute.clearExportedValues();
    // With the export cleared, the import must not fall back to a reset either, which would leave
    // the default 0 instead of 41.
    EXPECT_EQ(attribute.importValues(1, true), 0);  // nothing exported: nothing done
    EXPECT_EQ(attribute.getValue("1", &value, 0), 0);
    EXPECT_EQ(value, 41);
}

// An ordinary attribute that the user never set is reset on import. This variant saves the current
// value instead, reports itself as not exported, and keeps option 4 for writing the value back.
TEST_F(APIAttributeTest, AuthFlagNeverSetIsSavedAndWrittenBackUnmarked) {
    tAPIAttributeAuthFlag<tAPIAttributeI32> attribute(vi_, kId, nullptr);
    ASSERT_EQ(attribute.addWithDefault("ATTR", 6, VI_NULL, VI_NULL), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, VI_NULL, kId, 4, 8), VI_SUCCESS);  // not by the user
    EXPECT_EQ(attribute.exportValues(1), 0);
    EXPECT_FALSE(attribute.exported());
    EXPECT_EQ(attribute.restoreOptions(), 4);
    ASSERT_EQ(attribute.savedValues().size(), 1u);

    // Changes the value without marking it, so the import has something to restore.
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, VI_NULL, kId, 4, 1), VI_SUCCESS);
    const int mark = IviStandIn_CallLogSize();
    EXPECT_EQ(attribute.importValues(1, true), 0);
    // The import first invalidates the attribute on all channels, then writes 8 with options 1 and
    // 4 combined, so the restored value still does not count as set by the user.
    EXPECT_EQ(callsSince(mark, "Ivi_InvalidateAttribute"),
              std::vector<std::string>{"IVI_ALL_CHANNELS:0:"});
    EXPECT_EQ(callsSince(mark, "Ivi_SetAttributeViInt32"), std::vector<std::string>{":5:8"});
    EXPECT_EQ(int32At(""), 8);
    EXPECT_FALSE(attribute.wasSetByUser(VI_NULL));

    // Set by the user: the ordinary export.
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, VI_NULL, kId, 0, 3), VI_SUCCESS);
    EXPECT_EQ(attribute.exportValues(1), 0);
    EXPECT_TRUE(attribute.exported());
    EXPECT_EQ(attribute.restoreOptions(), 0);
}

// Even a value set by the user is not saved, and the import succeeds without one. The reset goes
// through a single engine call, and the registered callback must not run.
TEST_F(APIAttributeTest, CompositeTakesNoPartInExportAndResetsInTheEngineOnly) {
    tAPIAttributeComposite<tAPIAttributeR64> attribute(vi_, kId, nullptr);
    ASSERT_EQ(attribute.addWithResetCallback("ATTR", VI_NULL, VI_NULL, recordReset), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi_, VI_NULL, kId, 0, 2.5), VI_SUCCESS);
    EXPECT_EQ(attribute.exportValues(1), 0);
    EXPECT_TRUE(attribute.hasNoSavedValues());
    EXPECT_EQ(attribute.importValues(1, true), 0);
    const int resets = IviStandIn_CallCount("Ivi_ResetAttribute");
    EXPECT_EQ(attribute.resetIfUserSet(true), 0);
    EXPECT_EQ(IviStandIn_CallCount("Ivi_ResetAttribute"), resets + 1);
    EXPECT_TRUE(g_resets.empty());
}

TEST_F(APIAttributeTest, ResetIfUserSet) {
    tAPIAttributeBool attribute(vi_, kId, "Channel");
    ASSERT_EQ(attribute.addWithResetCallback("ATTR", VI_NULL, VI_NULL, recordReset), VI_SUCCESS);
    EXPECT_EQ(attribute.resetIfUserSet(true), 0);  // no default, not set: nothing
    EXPECT_TRUE(g_resets.empty());
    ASSERT_EQ(Ivi_SetAttributeViBoolean(vi_, "0", kId, 0, VI_TRUE), VI_SUCCESS);
    EXPECT_EQ(attribute.resetIfUserSet(false), 0);
    // Only channel 0 was set, but one set instance is enough to reset the attribute on both.
    EXPECT_EQ(g_resets, (std::vector<std::string>{"0", "1"}));
}

TEST_F(APIAttributeTest, StringValuesAreSavedWhole) {
    tAPIAttributeString attribute(vi_, kId, "Channel");
    ASSERT_EQ(attribute.addWithDefault("ATTR", "default", VI_NULL, VI_NULL), VI_SUCCESS);
    // Long enough to show that neither the export nor the import cuts a string short.
    const std::string longText(1000, 'q');
    ASSERT_EQ(Ivi_SetAttributeViString(vi_, "1", kId, 0, longText.c_str()), VI_SUCCESS);
    EXPECT_EQ(attribute.exportValues(1), 0);
    // Only channel 1 was set, yet both instances are saved, in table order, with channel 0 holding
    // the default.
    ASSERT_EQ(attribute.savedValues().size(), 2u);
    EXPECT_STREQ(attribute.savedValues()[0].c_str(), "default");
    EXPECT_EQ(attribute.savedValues()[1].c_str(), longText);

    EXPECT_EQ(attribute.setValueOnAllInstances("other", 0), 0);
    EXPECT_EQ(attribute.importValues(1, true), 0);
    std::string value(2000, '\0');
    EXPECT_EQ(attribute.getValue("1", 2000, value.data(), 0), 0);
    EXPECT_EQ(std::string(value.c_str()), longText);

    EXPECT_EQ(attribute.reset("1", 0), 0);
    EXPECT_EQ(attribute.getValue("1", 2000, value.data(), 0), 0);
    EXPECT_STREQ(value.c_str(), "default");
    EXPECT_EQ(attribute.setDefaultValue(nullptr), 0);
    EXPECT_EQ(attribute.reset("1", 0), 0);  // an empty default is written as ""
    EXPECT_EQ(attribute.getValue("1", 2000, value.data(), 0), 0);
    EXPECT_STREQ(value.c_str(), "");
}

TEST_F(APIAttributeTest, EngineErrorsPassUnchanged) {
    tAPIAttributeI32 missing(vi_, kId, nullptr);  // never added to the engine
    const ViStatus notFound = missing.reset(VI_NULL, 0);
    EXPECT_LT(notFound, 0);
    // Saving meets the same engine error as the reset, returns it as it is and leaves no partial
    // values behind.
    EXPECT_EQ(missing.saveValues(1), notFound);
    EXPECT_TRUE(missing.hasNoSavedValues());
    tAPIAttributeI32 unknownCapability(vi_, kId, "NoSuchCapability");
    bool set = true;
    // An unknown capability has no instances to ask about, so the query must fail rather than
    // answer through its output argument.
    EXPECT_LT(unknownCapability.wasSetByUserOnAnyInstance(set), 0);
}

// Reuses the session and its tables under a separate suite name.
class APIAttributeMapTest : public APIAttributeTest {};

TEST_F(APIAttributeMapTest, RegistrationOrderUntilTheFirstLookup) {
    APIAttributeMap map;
    for (const ViAttr id : {ViAttr{30}, ViAttr{10}, ViAttr{20}}) {
        EXPECT_EQ(map.addAttribute(new tAPIAttributeI32(vi_, id, nullptr)), 0);
    }
    // Walks the map without a lookup, so reading the order does not change it.
    auto order = [&] {
        std::vector<uint32_t> ids;
        for (const auto& entry : map) ids.push_back(entry.attributeId);
        return ids;
    };
    EXPECT_EQ(order(), (std::vector<uint32_t>{30, 10, 20}));
    // The first lookup sorts the entries by id. Code that walks the map in registration order must
    // therefore do so before anything calls find.
    ASSERT_NE(map.find(20), nullptr);
    EXPECT_EQ(map.find(20)->attributeId(), 20u);
    // One absent id lies between two entries and the other beyond the last.
    EXPECT_EQ(map.find(15), nullptr);
    EXPECT_EQ(map.find(40), nullptr);
    EXPECT_EQ(order(), (std::vector<uint32_t>{10, 20, 30}));
    // An attribute added after the sort goes to the end, and the next lookup has to sort again
    // before it can find id 5.
    EXPECT_EQ(map.addAttribute(new tAPIAttributeString(vi_, 5, nullptr)), 0);
    EXPECT_EQ(order(), (std::vector<uint32_t>{10, 20, 30, 5}));
    EXPECT_NE(map.find(5), nullptr);
    EXPECT_EQ(order(), (std::vector<uint32_t>{5, 10, 20, 30}));
    // A null attribute is refused with an error status instead of being stored.
    EXPECT_EQ(map.addAttribute(nullptr), static_cast<ViStatus>(0xBFFF003Cu));
}

}  // namespace
}  // namespace vuscopecommon
