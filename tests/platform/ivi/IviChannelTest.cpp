// Channel tables and repeated capabilities of the engine stand-in, and the
// repeated attributes that live on them.
#include <string>

#include "IviTestSession.h"

namespace {

// The tests build tables of instance names on a fresh session, look names up by position and by
// spelling, then hang attributes on a capability and read and write them by instance name. The
// order is fixed: a capability must be known before an attribute can be added to it, and a
// restriction names channels already in the table. Failures are compared with exact status codes,
// since an unknown name and an unsupported instance are different answers. Setup steps mostly use
// ASSERT, so a failed one ends the test before later checks mislead.
constexpr ViAttr kRange = 1250001;
constexpr ViAttr kStream = 1150300;

// Accepts every write and drops the value, so a set that goes through it fails only if the engine
// itself refuses. Nothing is counted here.
ViStatus countingWrite(ViSession, ViSession, ViConstString channelName, ViAttr, ViReal64) {
    static_cast<void>(channelName);
    return VI_SUCCESS;
}

class IviChannelTest : public ivitest::IviEngineTest {
  protected:
    // The checks inside are EXPECT because ASSERT returns without a value and would not compile in
    // a function that returns a session. A failed build marks the test as failed, but the session
    // is still returned.
    ViSession openWithChannels() {
        const ViSession vi = open();
        EXPECT_EQ(Ivi_BuildChannelTable(vi, "0,1", VI_FALSE, VI_NULL), VI_SUCCESS);
        EXPECT_EQ(Ivi_BuildRepCapTable(vi, "P2PStreams", "default"), VI_SUCCESS);
        return vi;
    }
};

TEST_F(IviChannelTest, ChannelNamesAreCountedFromOneAndCoercedWithoutRegardToCase) {
    const ViSession vi = open();
    // The blank after the comma is not part of the name: position 2 reads back as "ch1" below.
    ASSERT_EQ(Ivi_BuildChannelTable(vi, "CH0, ch1", VI_FALSE, VI_NULL), VI_SUCCESS);
    ViInt32 count = 0;
    ASSERT_EQ(Ivi_GetAttributeViInt32(vi, "", IVI_ATTR_CHANNEL_COUNT, 0, &count), VI_SUCCESS);
    EXPECT_EQ(count, 2);
    ViConstString name = nullptr;
    ASSERT_EQ(Ivi_GetNthChannelString(vi, 2, &name), VI_SUCCESS);
    EXPECT_STREQ(name, "ch1");
    // Two channels make 1 and 2 the valid positions, so 3 and 0 are refused alike.
    EXPECT_EQ(Ivi_GetNthChannelString(vi, 3, &name), IVI_ERROR_INVALID_VALUE);
    EXPECT_EQ(Ivi_GetNthChannelString(vi, 0, &name), IVI_ERROR_INVALID_VALUE);
    // Blanks around the name are dropped and case is ignored, but the answer is the table's own
    // spelling: " Ch0 " gives "CH0".
    ASSERT_EQ(Ivi_CoerceChannelName(vi, " Ch0 ", &name), VI_SUCCESS);
    EXPECT_STREQ(name, "CH0");
    ViInt32 index = 0;
    ASSERT_EQ(Ivi_GetChannelIndex(vi, "CH1", &index), VI_SUCCESS);
    // The index is the position in the table, not the number in the name: "CH1" is second, so 2.
    EXPECT_EQ(index, 2);
    // Adding extends the table that exists, so the count goes from 2 to 3.
    ASSERT_EQ(Ivi_AddToChannelTable(vi, "2"), VI_SUCCESS);
    ASSERT_EQ(Ivi_GetAttributeViInt32(vi, "", IVI_ATTR_CHANNEL_COUNT, 0, &count), VI_SUCCESS);
    EXPECT_EQ(count, 3);
    // Duplicates are found without regard to case as well: "ch0" collides with "CH0".
    EXPECT_EQ(Ivi_AddToChannelTable(vi, "ch0"), IVI_ERROR_DUPLICATE_CHANNEL_STRING);
    // The empty name between the two commas makes the list bad.
    EXPECT_EQ(Ivi_AddToChannelTable(vi, "3,,4"), IVI_ERROR_BAD_CHANNEL_NAME);
}

TEST_F(IviChannelTest, AnUnknownNameFailsWithErrorInformation) {
    const ViSession vi = openWithChannels();
    ViConstString name = nullptr;
    EXPECT_EQ(Ivi_CoerceChannelName(vi, "7", &name), IVI_ERROR_UNKNOWN_CHANNEL_NAME);
    ViStatus primary = 0;
    char elaboration[IVI_MAX_MESSAGE_BUF_SIZE] = {};
    // The failed lookup recorded this itself. The elaboration must contain the refused name, "7",
    // so that a caller can see which one was wrong.
    ASSERT_EQ(Ivi_GetErrorInfo(vi, &primary, nullptr, elaboration), VI_SUCCESS);
    EXPECT_EQ(primary, IVI_ERROR_UNKNOWN_CHANNEL_NAME);
    EXPECT_NE(std::string(elaboration).find("7"), std::string::npos);
    EXPECT_EQ(Ivi_CoerceRepCapName(vi, "P2PStreams", "other", &name), IVI_ERROR_UNKNOWN_CHANNEL_NAME);
    // An unknown capability and an unknown instance give the same status, so the status alone does
    // not tell them apart.
    EXPECT_EQ(Ivi_CoerceRepCapName(vi, "NoSuchCapability", "default", &name), IVI_ERROR_UNKNOWN_CHANNEL_NAME);
}

TEST_F(IviChannelTest, RepeatedAttributesKeepAValuePerInstance) {
    const ViSession vi = openWithChannels();
    // 1.0 is the default, which each instance returns until it is written.
    ASSERT_EQ(Ivi_AddRepeatedAttributeViReal64(vi, "Channel", kRange, "VUSCOPE_ATTR_VERTICAL_RANGE", 1.0, 0x4420,
                                               nullptr, countingWrite, nullptr, 0),
              VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "1", kRange, 0, 5.0), VI_SUCCESS);
    ViReal64 value = 0;
    // Only "1" was written, so "0" must still read 1.0. A value shared by the instances would read
    // 5.0 here.
    ASSERT_EQ(Ivi_GetAttributeViReal64(vi, "0", kRange, 0, &value), VI_SUCCESS);
    EXPECT_EQ(value, 1.0);
    ASSERT_EQ(Ivi_GetAttributeViReal64(vi, "1", kRange, 0, &value), VI_SUCCESS);
    EXPECT_EQ(value, 5.0);
    EXPECT_EQ(Ivi_GetAttributeViReal64(vi, "2", kRange, 0, &value), IVI_ERROR_UNKNOWN_CHANNEL_NAME);
    // A read needs one instance, so a null name is refused here, while the set-by-user query below
    // takes it to mean any instance.
    EXPECT_EQ(Ivi_GetAttributeViReal64(vi, VI_NULL, kRange, 0, &value), IVI_ERROR_UNKNOWN_CHANNEL_NAME);
    EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, "0", kRange), VI_FALSE);
    EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, "1", kRange), VI_TRUE);
    EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, VI_NULL, kRange), VI_TRUE);  // any instance

    // Invalidation and reset reach every instance with IVI_ALL_CHANNELS or no name.
    EXPECT_EQ(Ivi_InvalidateAttribute(vi, IVI_ALL_CHANNELS, kRange), VI_SUCCESS);
    ASSERT_EQ(Ivi_ResetAttribute(vi, VI_NULL, kRange), VI_SUCCESS);
    // Instance "1" held 5.0, so reading 1.0 shows that the reset without a name reached it and
    // brought back the default.
    ASSERT_EQ(Ivi_GetAttributeViReal64(vi, "1", kRange, 0, &value), VI_SUCCESS);
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, VI_NULL, kRange), VI_FALSE);

    ViConstString repCap = nullptr;
    ASSERT_EQ(Ivi_GetAttributeRepCapName(vi, kRange, &repCap), VI_SUCCESS);
    EXPECT_STREQ(repCap, "Channel");
    // An attribute that is not repeated answers with an empty string rather than a null pointer.
    ASSERT_EQ(Ivi_GetAttributeRepCapName(vi, IVI_ATTR_CACHE, &repCap), VI_SUCCESS);
    EXPECT_STREQ(repCap, "");
}

TEST_F(IviChannelTest, TheNameWalkEndsWithNoName) {
    const ViSession vi = openWithChannels();
    ViConstString name = nullptr;
    ASSERT_EQ(Ivi_GetNthRepCapName(vi, "P2PStreams", 1, &name), VI_SUCCESS);
    EXPECT_STREQ(name, "default");
    // Stepping past the last name succeeds and sets the name to null, so a loop can stop on null.
    // Ivi_GetNthChannelString differs: it returns IVI_ERROR_INVALID_VALUE there.
    ASSERT_EQ(Ivi_GetNthRepCapName(vi, "P2PStreams", 2, &name), VI_SUCCESS);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(Ivi_GetNthRepCapName(vi, "P2PStreams", 0, &name), IVI_ERROR_INVALID_VALUE);
    ViInt32 index = 0;
    // Case is ignored in the capability's name as well as in the instance's.
    ASSERT_EQ(Ivi_GetRepCapIndex(vi, "p2pstreams", "DEFAULT", &index), VI_SUCCESS);
    EXPECT_EQ(index, 1);
}

TEST_F(IviChannelTest, AttributesCanBeRestrictedToSomeInstances) {
    const ViSession vi = openWithChannels();
    ASSERT_EQ(Ivi_AddRepeatedAttributeViInt32(vi, "P2PStreams", kStream, "S", 0, 0x4020, nullptr, nullptr, nullptr),
              VI_SUCCESS);
    ASSERT_EQ(Ivi_AddRepeatedAttributeViInt32(vi, "Channel", kStream + 1, "C", 0, 0x4420, nullptr, nullptr, nullptr),
              VI_SUCCESS);
    EXPECT_EQ(Ivi_ValidateAttrForRepCapName(vi, "default", kStream), VI_SUCCESS);
    // Before this call the attribute applies to the whole capability; after it, "0" is still a
    // known channel but the attribute is not supported on it.
    ASSERT_EQ(Ivi_RestrictAttrToChannels(vi, kStream + 1, "1"), VI_SUCCESS);
    EXPECT_EQ(Ivi_ValidateAttrForChannel(vi, "1", kStream + 1), VI_SUCCESS);
    EXPECT_EQ(Ivi_ValidateAttrForChannel(vi, "0", kStream + 1), IVI_ERROR_ATTRIBUTE_NOT_SUPPORTED);
    // The capability must exist before an attribute is added, otherwise the call fails as for an
    // unknown name.
    EXPECT_EQ(Ivi_AddRepeatedAttributeViInt32(vi, "Nothing", kStream + 2, "N", 0, 0, nullptr, nullptr, nullptr),
              IVI_ERROR_UNKNOWN_CHANNEL_NAME);
}

// Each spelling of a name reaches the instance the capability spells it as,
// whatever name was written before; a restriction made after a write refuses
// the name written last too.
TEST_F(IviChannelTest, RepeatedValuesLiveOnTheInstanceOfEachSpelling) {
    const ViSession vi = open();
    // "CH1" is the beginning of "ch10", so a lookup that compares only a prefix would write to the
    // wrong instance.
    ASSERT_EQ(Ivi_BuildChannelTable(vi, "CH0,CH1,ch10", VI_FALSE, VI_NULL), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddRepeatedAttributeViReal64(vi, "Channel", kRange, "R", 0.0, 0x4020, nullptr, nullptr, nullptr, 0),
              VI_SUCCESS);
    // These are in table order and spelled as in the table, so that the reads below do not depend
    // on how a step spelled its name.
    const char* const names[] = {"CH0", "CH1", "ch10"};
    // instance: the index in names of the instance written; -1 for none.
    const struct {
        const char* written;
        ViReal64 value;
        int instance;
        ViStatus status;
    } steps[] = {
        {"CH0", 1.0, 0, VI_SUCCESS},   {"CH0", 2.0, 0, VI_SUCCESS},  {"ch0", 3.0, 0, VI_SUCCESS},
        {" CH0 ", 4.0, 0, VI_SUCCESS}, {"Ch1", 5.0, 1, VI_SUCCESS},  {"CH10", 6.0, 2, VI_SUCCESS},
        {"ch10", 7.0, 2, VI_SUCCESS},  {"CH1 ", 8.0, 1, VI_SUCCESS}, {"CH", 9.0, -1, IVI_ERROR_UNKNOWN_CHANNEL_NAME},
        {"CH0", 10.0, 0, VI_SUCCESS},  {"", 11.0, -1, IVI_ERROR_UNKNOWN_CHANNEL_NAME},
        {"CH1", 12.0, 1, VI_SUCCESS},
    };
    // Starts at the default the attribute was added with.
    ViReal64 expected[3] = {0.0, 0.0, 0.0};
    // Every step is followed by a read of all three instances, so a value that lands on the wrong
    // one is noticed at once. After {"CH10", 6.0} the expected values are 4.0, 5.0 and 6.0; the
    // refused "CH" leaves them at 4.0, 8.0 and 7.0.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.written);
        EXPECT_EQ(Ivi_SetAttributeViReal64(vi, step.written, kRange, 0, step.value), step.status);
        // A refused step changes no expectation, so the reads also show that its value was stored
        // nowhere.
        if (step.instance >= 0) expected[step.instance] = step.value;
        for (int i = 0; i < 3; ++i) {
            ViReal64 value = -1.0;
            ASSERT_EQ(Ivi_GetAttributeViReal64(vi, names[i], kRange, 0, &value), VI_SUCCESS);
            EXPECT_EQ(value, expected[i]) << names[i];
        }
    }
    // CH1 is written directly before the restriction, so that it is the name used last when the
    // engine has to start refusing it.
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "CH1", kRange, 0, 10.0), VI_SUCCESS);
    ASSERT_EQ(Ivi_RestrictAttrToChannels(vi, kRange, "CH0"), VI_SUCCESS);
    EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "CH1", kRange, 0, 11.0), IVI_ERROR_ATTRIBUTE_NOT_SUPPORTED);
    ViReal64 value = -1.0;
    EXPECT_EQ(Ivi_GetAttributeViReal64(vi, "CH1", kRange, 0, &value), IVI_ERROR_ATTRIBUTE_NOT_SUPPORTED);
    // The instance named in the restriction still takes writes.
    EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "CH0", kRange, 0, 12.0), VI_SUCCESS);
}

}  // namespace
