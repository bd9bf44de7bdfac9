// Attribute values in the engine stand-in: range checks, coercion, caching,
// callbacks, flags, option flags, set-by-user marks, reset and types.
#include <cstring>
#include <string>
#include <vector>

#include "IviTestSession.h"

namespace {

// Drives the engine's attribute functions through sessions opened by the fixture and compares
// statuses, values and callback counts with what is expected. A typical test adds an attribute to
// a new session, with or without a range table and callbacks, and then sets, gets, checks or
// resets it. The callbacks work on one shared device record, which SetUp restores before each
// test, so counts start from zero. The last two tests turn to finding attributes by identifier and
// to the switches held in the engine's own attributes, both across adds and deletes.
constexpr ViAttr kAttr = 1150100;

// The last row is a terminator, recognised by its fourth column, and not a range from 0 to 0. A
// table without it has no end.
IviRangeTableEntry gPollEntries[] = {{0, 32767, 0, const_cast<ViString>(""), 0},
                                     {0, 0, 0, IVI_RANGE_TABLE_LAST_ENTRY, 0}};
// A ranged table accepts or refuses a value but does not change it. Both bounds belong to the
// range: 0 and 32767 pass, -1 and 32768 do not.
IviRangeTable gPollTable = {IVI_VAL_RANGED, VI_TRUE, VI_TRUE, nullptr, gPollEntries};

IviRangeTableEntry gCoercedEntries[] = {{0, 10, 10, nullptr, 0},
                                        {10.5, 100, 100, nullptr, 0},
                                        {0, 0, 0, IVI_RANGE_TABLE_LAST_ENTRY, 0}};
IviRangeTable gCoercedTable = {IVI_VAL_COERCED, VI_TRUE, VI_TRUE, nullptr, gCoercedEntries};

// Callbacks that count their calls and serve or take a value.
struct Device {
    int reads = 0;
    // Counts attempts: a write that is refused through writeStatus is counted too.
    int writes = 0;
    // Starts at 7, which differs from the defaults of the attributes that use readInt32, so a
    // value that came from the device can be told from a default.
    ViInt32 value = 7;
    // What writeInt32 returns. Negative is an error and keeps value as it was; zero or positive
    // lets the write through.
    ViStatus writeStatus = VI_SUCCESS;
    std::string text = "from the device";
};
// The callbacks are plain functions without a user data argument, so they can reach their state
// only through a global.
Device gDevice;

ViStatus readInt32(ViSession, ViSession, ViConstString, ViAttr, ViInt32* value) {
    ++gDevice.reads;
    *value = gDevice.value;
    return VI_SUCCESS;
}
// Stands for a device that can refuse a write or accept it with a warning, as writeStatus says.
ViStatus writeInt32(ViSession, ViSession, ViConstString, ViAttr, ViInt32 value) {
    ++gDevice.writes;
    // Leaves before the store, so a failed write does not alter what a later read callback would
    // serve.
    if (gDevice.writeStatus < 0) return gDevice.writeStatus;
    gDevice.value = value;
    return gDevice.writeStatus;
}
// A string has no output argument here. The callback passes its text to the engine with
// Ivi_SetValInStringCallback, and that call's status becomes the callback's own.
ViStatus readString(ViSession vi, ViSession, ViConstString, ViAttr id, const ViConstString) {
    ++gDevice.reads;
    return Ivi_SetValInStringCallback(vi, id, gDevice.text.c_str());
}

class IviAttributeTest : public ivitest::IviEngineTest {
  protected:
    void SetUp() override {
        ivitest::IviEngineTest::SetUp();
        // The global outlives a test, so counts, value, status and text left by the previous one
        // are replaced here.
        gDevice = Device{};
    }
    // Reads through the engine, so it may or may not reach a read callback. It uses EXPECT because
    // ASSERT cannot be used in a function that returns a value; a failed get is reported and the
    // test goes on.
    ViInt32 read(ViSession vi, ViAttr id = kAttr) {
        ViInt32 value = -1;
        EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", id, 0, &value), VI_SUCCESS);
        return value;
    }
};

TEST_F(IviAttributeTest, RangedTableRefusesValuesOutsideWhileRangeCheckIsOn) {
    for (const bool rangeCheck : {true, false}) {
        // Each pass opens its own session, so the same identifier can be added again and no value
        // carries over.
        const ViSession vi = open(rangeCheck ? "RangeCheck=1" : "RangeCheck=0");
        ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kAttr, "VUSCOPE_ATTR_POLL_INTERVAL", 1, 0x4020, nullptr, nullptr,
                                          &gPollTable),
                  VI_SUCCESS);
        EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kAttr, 0, 32767), VI_SUCCESS);
        // One past the upper bound, the nearest value that the table refuses.
        EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kAttr, 0, 32768), rangeCheck ? IVI_ERROR_INVALID_VALUE : VI_SUCCESS);
        // A refused set leaves the earlier 32767 in place. Without range checking 32768 has been
        // stored unchanged.
        EXPECT_EQ(read(vi), rangeCheck ? 32767 : 32768);
        // A check always checks, whatever the session's range checking.
        EXPECT_EQ(Ivi_CheckAttributeViInt32(vi, "", kAttr, 0, -1), IVI_ERROR_INVALID_VALUE);
        EXPECT_EQ(Ivi_CheckAttributeViInt32(vi, "", kAttr, 0, 0), VI_SUCCESS);
    }
}

TEST_F(IviAttributeTest, CoercedTableCoercesAndRecordsTheCoercion) {
    const ViSession vi = open("RecordCoercions=1");
    ASSERT_EQ(Ivi_AddAttributeViReal64(vi, kAttr, "A", 10, 0, nullptr, nullptr, &gCoercedTable, 0), VI_SUCCESS);
    // 42 falls in the second row, so 100 is what gets stored and read back below.
    ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", kAttr, 0, 42.0), VI_SUCCESS);
    ViReal64 value = 0;
    ASSERT_EQ(Ivi_GetAttributeViReal64(vi, "", kAttr, 0, &value), VI_SUCCESS);
    EXPECT_EQ(value, 100.0);
    // 10.2 lies between the two rows. It is refused and not rounded to a neighbouring row.
    EXPECT_EQ(Ivi_SetAttributeViReal64(vi, "", kAttr, 0, 10.2), IVI_ERROR_INVALID_VALUE);

    // A call with size 0 only asks for the space needed, terminator included, and leaves the
    // record in the queue. An empty queue answers 1, for the terminator alone, so more than 1
    // means that a record is waiting.
    const ViStatus needed = Ivi_GetNextCoercionString(vi, 0, nullptr);
    ASSERT_GT(needed, 1);
    std::string record(static_cast<std::size_t>(needed), '\0');
    // This call takes the record out of the queue, which is why the same question gets 1
    // afterwards.
    ASSERT_EQ(Ivi_GetNextCoercionString(vi, needed, record.data()), VI_SUCCESS);
    EXPECT_NE(record.find("was coerced from 42 to 100"), std::string::npos) << record;
    EXPECT_EQ(Ivi_GetNextCoercionString(vi, 0, nullptr), 1);  // the queue is empty
}

TEST_F(IviAttributeTest, NeverCacheCallsTheReadCallbackOnEveryGet) {
    const ViSession vi = open();
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kAttr, "A", 0, IVI_VAL_NEVER_CACHE, readInt32, writeInt32, nullptr),
              VI_SUCCESS);
    // The second attribute shares the callbacks and the counter but lacks the never-cache flag.
    // The expected counts therefore add up over both: 2 from the first, then 1, then 1 more after
    // the invalidation.
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kAttr + 1, "B", 0, 0, readInt32, writeInt32, nullptr), VI_SUCCESS);
    read(vi);
    read(vi);
    EXPECT_EQ(gDevice.reads, 2);
    read(vi, kAttr + 1);
    read(vi, kAttr + 1);
    EXPECT_EQ(gDevice.reads, 3);  // cached after the first read
    ASSERT_EQ(Ivi_InvalidateAttribute(vi, "", kAttr + 1), VI_SUCCESS);
    read(vi, kAttr + 1);
    EXPECT_EQ(gDevice.reads, 4);
    // A cached value that equals the written one is not written again.
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kAttr + 1, 0, 7), VI_SUCCESS);
    // The last read cached 7, the device's starting value, so setting 7 changes nothing and the
    // callback stays unused.
    EXPECT_EQ(gDevice.writes, 0);
}

TEST_F(IviAttributeTest, WithoutReadCallbackTheLastWrittenValueOrTheDefaultIsRead) {
    const ViSession vi = open("Cache=0");
    // Caching is off both for the session and for the attribute. The engine must still keep the
    // written value, because there is no read callback to get it from.
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kAttr, "A", 5, IVI_VAL_NEVER_CACHE, nullptr, writeInt32, nullptr),
              VI_SUCCESS);
    EXPECT_EQ(read(vi), 5);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kAttr, 0, 9), VI_SUCCESS);
    EXPECT_EQ(read(vi), 9);
    EXPECT_EQ(gDevice.writes, 1);
}

TEST_F(IviAttributeTest, SetByUserMarksFollowTheOptionFlagsAndReset) {
    const ViSession vi = open();
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kAttr, "A", 5, 0x4020, nullptr, writeInt32, nullptr), VI_SUCCESS);
    // The option flag affects the mark only. The value still goes to the write callback, which is
    // why two writes are counted below.
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kAttr, IVI_VAL_DONT_MARK_AS_SET_BY_USER, 6), VI_SUCCESS);
    EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, "", kAttr), VI_FALSE);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kAttr, 0, 8), VI_SUCCESS);
    EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, "", kAttr), VI_TRUE);
    EXPECT_EQ(gDevice.writes, 2);

    // Reset brings back the default 5 and clears the current mark, while the record that a user
    // has ever set the attribute survives.
    ASSERT_EQ(Ivi_ResetAttribute(vi, VI_NULL, kAttr), VI_SUCCESS);
    EXPECT_EQ(read(vi), 5);
    EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, "", kAttr), VI_FALSE);
    EXPECT_EQ(Ivi_AttributeEverSetByUser(vi, "", kAttr), VI_TRUE);
    EXPECT_EQ(gDevice.writes, 2);  // the reset writes nothing to the device
}

TEST_F(IviAttributeTest, FlagsAndOptionFlagsDecideWhoMayReadAndWrite) {
    // The same option flags go to get, set and check. A flag such as 0x8 allows a get with options
    // 0 and refuses it with options 1, whereas 0x2 refuses it with both.
    struct Case {
        IviAttrFlags flags;
        ViInt32 options;
        ViStatus get;
        ViStatus set;
    };
    const Case cases[] = {
        {0x2, 0, IVI_ERROR_ATTR_NOT_READABLE, VI_SUCCESS},
        {0x2, 1, IVI_ERROR_ATTR_NOT_READABLE, VI_SUCCESS},
        {0x4, 0, VI_SUCCESS, IVI_ERROR_ATTR_NOT_WRITABLE},
        {0x4, 1, VI_SUCCESS, IVI_ERROR_ATTR_NOT_WRITABLE},
        {0x8, 0, VI_SUCCESS, VI_SUCCESS},
        {0x8, 1, IVI_ERROR_ATTR_NOT_READABLE, VI_SUCCESS},
        {0x10, 0, VI_SUCCESS, VI_SUCCESS},
        {0x10, 1, VI_SUCCESS, IVI_ERROR_ATTR_NOT_WRITABLE},
        {0x18, 1, IVI_ERROR_ATTR_NOT_READABLE, IVI_ERROR_ATTR_NOT_WRITABLE},
        {0x1, 0, IVI_ERROR_ATTRIBUTE_NOT_SUPPORTED, IVI_ERROR_ATTRIBUTE_NOT_SUPPORTED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " options " << c.options);
        // A new session for each case lets kAttr be added with other flags and keeps the error of
        // one case out of the next.
        const ViSession vi = open();
        ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kAttr, "A", 3, c.flags, nullptr, nullptr, nullptr), VI_SUCCESS);
        ViInt32 value = 0;
        EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", kAttr, c.options, &value), c.get);
        EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kAttr, c.options, 4), c.set);
        // A check follows the same permission as a set, although it stores nothing.
        EXPECT_EQ(Ivi_CheckAttributeViInt32(vi, "", kAttr, c.options, 4), c.set);
        ViStatus primary = 0;
        ASSERT_EQ(Ivi_GetErrorInfo(vi, &primary, nullptr, nullptr), VI_SUCCESS);
        // The first error is the one kept. With flags 0x18 and options 1 the get fails as not
        // readable and the set then fails as not writable, and the primary error remains the
        // first. If the get succeeds, the result of the set is expected, which may be 0.
        EXPECT_EQ(primary, c.get < 0 ? c.get : c.set);  // the engine records its own refusal
    }
}

TEST_F(IviAttributeTest, AFailingWriteCallbackStoresNothing) {
    const ViSession vi = open();
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kAttr, "A", 5, IVI_VAL_NEVER_CACHE, nullptr, writeInt32, nullptr),
              VI_SUCCESS);
    // The constant does not fit a signed 32-bit status, hence the cast. With its top bit set it
    // becomes negative, and writeInt32 takes its error path.
    gDevice.writeStatus = static_cast<ViStatus>(0xBFFA4001);
    EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kAttr, 0, 9), gDevice.writeStatus);
    // There is no read callback, so this is the engine's own stored value: still the default, not
    // the refused 9.
    EXPECT_EQ(read(vi), 5);
    EXPECT_EQ(Ivi_AttributeWasSetByUser(vi, "", kAttr), VI_FALSE);
    gDevice.writeStatus = 0x3FFA0001;  // a warning stores and is returned
    EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kAttr, 0, 9), 0x3FFA0001);
    EXPECT_EQ(read(vi), 9);
}

TEST_F(IviAttributeTest, SimulationSkipsCallbacksUnlessTheAttributeAsksForThem) {
    const ViSession vi = open("Simulate=1");
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kAttr, "A", 5, IVI_VAL_NEVER_CACHE, readInt32, writeInt32, nullptr),
              VI_SUCCESS);
    // Differs from the first attribute in its flags: with 0x4020 its callbacks run even while
    // simulating.
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kAttr + 1, "B", 5, 0x4020, readInt32, writeInt32, nullptr), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kAttr, 0, 9), VI_SUCCESS);
    // The 9 comes from the engine's store, since neither callback has been called.
    EXPECT_EQ(read(vi), 9);
    EXPECT_EQ(gDevice.reads + gDevice.writes, 0);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kAttr + 1, 0, 11), VI_SUCCESS);
    // 11 went to the device through the write callback and comes back through the read callback,
    // one call each.
    EXPECT_EQ(read(vi, kAttr + 1), 11);
    EXPECT_EQ(gDevice.reads, 1);
    EXPECT_EQ(gDevice.writes, 1);
    EXPECT_EQ(Ivi_Simulating(vi), VI_TRUE);
}

TEST_F(IviAttributeTest, TypesMustMatchExceptInt32AccessToInt64) {
    const ViSession vi = open();
    ASSERT_EQ(Ivi_AddAttributeViInt64(vi, kAttr, "A", 1, 0, nullptr, nullptr, nullptr), VI_SUCCESS);
    // A 32-bit value is widened with its sign: -12 stays -12 in the 64-bit attribute.
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kAttr, 0, -12), VI_SUCCESS);
    ViInt64 wide = 0;
    ASSERT_EQ(Ivi_GetAttributeViInt64(vi, "", kAttr, 0, &wide), VI_SUCCESS);
    EXPECT_EQ(wide, -12);
    EXPECT_EQ(read(vi), -12);
    // The shift is done in 64 bits, as an int cannot be shifted by 40. The result is beyond the
    // 32-bit range, so the narrow get below must fail and not return a truncated value.
    ASSERT_EQ(Ivi_SetAttributeViInt64(vi, "", kAttr, 0, ViInt64{1} << 40), VI_SUCCESS);
    ViInt32 narrow = 0;
    EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", kAttr, 0, &narrow), IVI_ERROR_INVALID_VALUE);
    ViReal64 real = 0;
    EXPECT_EQ(Ivi_GetAttributeViReal64(vi, "", kAttr, 0, &real), IVI_ERROR_TYPES_DO_NOT_MATCH);
    EXPECT_EQ(Ivi_SetAttributeViBoolean(vi, "", kAttr, 0, VI_TRUE), IVI_ERROR_TYPES_DO_NOT_MATCH);
    // No attribute was added under 4242, so the identifier is refused before any type could be
    // compared.
    EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", 4242, 0, &narrow), IVI_ERROR_INVALID_ATTRIBUTE);
    EXPECT_EQ(Ivi_GetAttributeViInt64(vi, "", kAttr, 0, nullptr), IVI_ERROR_NULL_POINTER);
}

TEST_F(IviAttributeTest, StringsFollowTheBufferRule) {
    const ViSession vi = open();
    ASSERT_EQ(Ivi_AddAttributeViString(vi, kAttr, "A", "default", 0, readString, nullptr), VI_SUCCESS);
    const auto length = static_cast<ViStatus>(gDevice.text.size());
    // The text has 15 characters, so with size 0 the call returns 16, the space needed with the
    // terminator.
    EXPECT_EQ(Ivi_GetAttributeViString(vi, "", kAttr, 0, 0, nullptr), length + 1);
    char shortBuffer[5] = "xxxx";
    // A buffer that is too small gets what fits, always terminated: 5 bytes hold "from" and the
    // end mark. The return value is still the full 16, which tells the caller that the text was
    // cut.
    EXPECT_EQ(Ivi_GetAttributeViString(vi, "", kAttr, 0, 5, shortBuffer), length + 1);
    EXPECT_STREQ(shortBuffer, "from");
    char whole[64] = {};
    // Size -1 sets no limit, so the caller must provide enough room. Here 64 bytes take the 16.
    EXPECT_EQ(Ivi_GetAttributeViString(vi, "", kAttr, 0, -1, whole), VI_SUCCESS);
    EXPECT_EQ(whole, gDevice.text);
    // Cleared so that the next comparison cannot pass on text left from the previous call.
    std::memset(whole, 0, sizeof whole);
    // Exactly 16 bytes are enough and give success, not a size.
    EXPECT_EQ(Ivi_GetAttributeViString(vi, "", kAttr, 0, length + 1, whole), VI_SUCCESS);
    EXPECT_EQ(whole, gDevice.text);

    ASSERT_EQ(Ivi_AddAttributeViString(vi, kAttr + 1, "B", nullptr, 0, nullptr, nullptr), VI_SUCCESS);
    // A null default counts as an empty string, which needs 1 byte. A null in a later set is an
    // error.
    EXPECT_EQ(Ivi_GetAttributeViString(vi, "", kAttr + 1, 0, 0, nullptr), 1);
    EXPECT_EQ(Ivi_SetAttributeViString(vi, "", kAttr + 1, 0, nullptr), IVI_ERROR_NULL_POINTER);
}

TEST_F(IviAttributeTest, EveryValueTypeKeepsItsValue) {
    const ViSession vi = open();
    int marker = 0;
    ASSERT_EQ(Ivi_AddAttributeViBoolean(vi, 1, "bool", VI_FALSE, 0, nullptr, nullptr), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViSession(vi, 2, "session", 0, 0, nullptr, nullptr), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViAddr(vi, 3, "addr", nullptr, 0x18, nullptr, nullptr), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViBoolean(vi, "", 1, 0, 7), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViSession(vi, "", 2, 0, 77), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViAddr(vi, VI_NULL, 3, 4, &marker), VI_SUCCESS);
    ViBoolean boolean = 0;
    ViSession session = 0;
    ViAddr address = nullptr;
    ASSERT_EQ(Ivi_GetAttributeViBoolean(vi, "", 1, 0, &boolean), VI_SUCCESS);
    ASSERT_EQ(Ivi_GetAttributeViSession(vi, "", 2, 0, &session), VI_SUCCESS);
    ASSERT_EQ(Ivi_GetAttributeViAddr(vi, VI_NULL, 3, 0, &address), VI_SUCCESS);
    EXPECT_EQ(boolean, VI_TRUE);  // booleans are coerced to 0 or 1
    EXPECT_EQ(session, 77u);
    EXPECT_EQ(address, &marker);
    // Identifier 1 already belongs to the boolean. A different value type does not make it free.
    EXPECT_EQ(Ivi_AddAttributeViInt32(vi, 1, "again", 0, 0, nullptr, nullptr, nullptr), IVI_ERROR_ATTRIBUTE_EXISTS);
}

TEST_F(IviAttributeTest, CallbacksAreFoundByTypeCode) {
    const ViSession vi = open();
    ASSERT_EQ(Ivi_AddAttributeViInt64(vi, kAttr, "A", 0, 0, nullptr, nullptr, nullptr), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kAttr + 1, "B", 0, 0, readInt32, nullptr, nullptr), VI_SUCCESS);
    // Starts as a non-null pattern that is never used as a pointer, so the null expected below
    // must have been written by the call.
    ViAddr callback = reinterpret_cast<ViAddr>(1);
    EXPECT_EQ(Ivi_GetAttrCallback(vi, kAttr, IVI_VAL_INT32, IVI_READ_CALLBACK, &callback),
              IVI_ERROR_TYPES_DO_NOT_MATCH);
    ASSERT_EQ(Ivi_GetAttrCallback(vi, kAttr, IVI_VAL_INT64, IVI_READ_CALLBACK, &callback), VI_SUCCESS);
    EXPECT_EQ(callback, nullptr);
    ASSERT_EQ(Ivi_GetAttrCallback(vi, kAttr + 1, IVI_VAL_INT32, IVI_READ_CALLBACK, &callback), VI_SUCCESS);
    EXPECT_EQ(callback, reinterpret_cast<ViAddr>(&readInt32));
    // The cast to ViAddr hides the function's signature from the compiler. The type code has to
    // match both the attribute and the real signature of the callback.
    ASSERT_EQ(Ivi_SetAttrCallback(vi, kAttr + 1, IVI_VAL_INT32, IVI_WRITE_CALLBACK,
                                  reinterpret_cast<ViAddr>(&writeInt32)),
              VI_SUCCESS);
    // The added callback is in use at once: one set gives one write.
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", kAttr + 1, 0, 3), VI_SUCCESS);
    EXPECT_EQ(gDevice.writes, 1);
    EXPECT_EQ(Ivi_SetAttrReadCallbackViReal64(vi, kAttr, nullptr), IVI_ERROR_TYPES_DO_NOT_MATCH);
}

TEST_F(IviAttributeTest, AttributesAreListedInTheOrderAdded) {
    const ViSession vi = open();
    // The engine has attributes of its own in a new session, so the test compares with this count
    // and assumes no fixed number.
    ViInt32 before = -1;
    ASSERT_EQ(Ivi_GetNumAttributes(vi, &before), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViReal64(vi, kAttr, "VUSCOPE_ATTR_X", 0, 0x4020, nullptr, nullptr, nullptr, 0),
              VI_SUCCESS);
    ViInt32 count = 0;
    ASSERT_EQ(Ivi_GetNumAttributes(vi, &count), VI_SUCCESS);
    EXPECT_EQ(count, before + 1);
    ViAttr last = 0;
    // Positions start at 1. The newest attribute is therefore at count, and count + 1 is out of
    // range.
    ASSERT_EQ(Ivi_GetNthAttribute(vi, count, &last), VI_SUCCESS);
    EXPECT_EQ(last, kAttr);
    EXPECT_EQ(Ivi_GetNthAttribute(vi, count + 1, &last), IVI_ERROR_INVALID_VALUE);
    ViInt32 type = IVI_VAL_UNKNOWN_TYPE;
    ASSERT_EQ(Ivi_GetAttributeType(vi, kAttr, &type), VI_SUCCESS);
    EXPECT_EQ(type, IVI_VAL_REAL64);
    char name[8];
    // The name has 14 characters, so 15 bytes are needed. The 8-byte buffer gets the first 7 and
    // the terminator.
    EXPECT_EQ(Ivi_GetAttributeName(vi, kAttr, name, sizeof name), 15);
    EXPECT_STREQ(name, "VUSCOPE");
    IviAttrFlags flags = 0;
    ASSERT_EQ(Ivi_SetAttributeFlags(vi, kAttr, 0x4024), VI_SUCCESS);
    ASSERT_EQ(Ivi_GetAttributeFlags(vi, kAttr, &flags), VI_SUCCESS);
    EXPECT_EQ(flags, 0x4024);
    EXPECT_EQ(Ivi_AttributeIsAvailable(vi, kAttr), VI_TRUE);
    ASSERT_EQ(Ivi_DeleteAttribute(vi, kAttr), VI_SUCCESS);
    EXPECT_EQ(Ivi_AttributeIsAvailable(vi, kAttr), VI_FALSE);
}

TEST_F(IviAttributeTest, InherentAttributesCarryTheSessionOptions) {
    const ViSession vi = open("Simulate=1,RangeCheck=1,Cache=0,DriverSetup=Model:3710");
    // Each variable starts as the opposite of the expected value, so a get that wrote nothing
    // would be noticed.
    ViBoolean simulate = 0, rangeCheck = 0, cache = 1;
    ASSERT_EQ(Ivi_GetAttributeViBoolean(vi, "", IVI_ATTR_SIMULATE, 0, &simulate), VI_SUCCESS);
    ASSERT_EQ(Ivi_GetAttributeViBoolean(vi, "", IVI_ATTR_RANGE_CHECK, 0, &rangeCheck), VI_SUCCESS);
    ASSERT_EQ(Ivi_GetAttributeViBoolean(vi, "", IVI_ATTR_CACHE, 0, &cache), VI_SUCCESS);
    EXPECT_EQ(simulate, VI_TRUE);
    EXPECT_EQ(rangeCheck, VI_TRUE);
    EXPECT_EQ(cache, VI_FALSE);
    char setup[64] = {};
    ASSERT_EQ(Ivi_GetAttributeViString(vi, "", IVI_ATTR_DRIVER_SETUP, 0, sizeof setup, setup), VI_SUCCESS);
    EXPECT_STREQ(setup, "Model:3710");
    // The engine's switches follow writes of their attributes.
    ASSERT_EQ(Ivi_SetAttributeViBoolean(vi, "", IVI_ATTR_RANGE_CHECK, 1, VI_FALSE), VI_SUCCESS);
    EXPECT_EQ(Ivi_RangeChecking(vi), VI_FALSE);
    // The same option flag 1 that let the range check attribute be written is refused here: the
    // setup string can be read but not set this way.
    EXPECT_EQ(Ivi_SetAttributeViString(vi, "", IVI_ATTR_DRIVER_SETUP, 1, "x"), IVI_ERROR_ATTR_NOT_WRITABLE);
}

}  // namespace

namespace {

// Identifiers that share table slots: neighbours, multiples of powers of two
// and the engine's own ranges, each with a value type of its own.
struct Added {
    ViAttr id;
    ViInt32 type;
};

// Each of the 3 bases gives 12 identifiers for each of 4 strides. The first one of the strides
// above 1 is base + 7, which stride 1 has already produced, so 45 remain for each base and 135 in
// all.
std::vector<Added> crowdedIdentifiers() {
    const ViInt32 types[] = {IVI_VAL_INT32, IVI_VAL_INT64, IVI_VAL_REAL64, IVI_VAL_STRING,
                             IVI_VAL_BOOLEAN, IVI_VAL_SESSION, IVI_VAL_ADDR};
    std::vector<Added> added;
    const ViAttr bases[] = {1150000, 1250000, 2000000};
    const ViAttr strides[] = {1, 16, 1024, 65536};
    for (ViAttr base : bases) {
        for (ViAttr stride : strides) {
            for (ViAttr i = 0; i < 12; ++i) {
                const ViAttr id = base + stride * i + (stride > 1 ? 7 : 0);
                bool taken = false;
                for (const Added& a : added) taken = taken || a.id == id;
                // Duplicates are left out because adding one would fail as already existing. The
                // type follows the number kept so far, so consecutive entries differ in type, and
                // a lookup that lands on a neighbour shows up as a wrong type.
                if (!taken) added.push_back({id, types[added.size() % 7]});
            }
        }
    }
    return added;
}

ViStatus addTyped(ViSession vi, const Added& a) {
    switch (a.type) {
        case IVI_VAL_INT32: return Ivi_AddAttributeViInt32(vi, a.id, "A", 0, 0, nullptr, nullptr, nullptr);
        case IVI_VAL_INT64: return Ivi_AddAttributeViInt64(vi, a.id, "A", 0, 0, nullptr, nullptr, nullptr);
        case IVI_VAL_REAL64: return Ivi_AddAttributeViReal64(vi, a.id, "A", 0, 0, nullptr, nullptr, nullptr, 0);
        case IVI_VAL_STRING: return Ivi_AddAttributeViString(vi, a.id, "A", "", 0, nullptr, nullptr);
        case IVI_VAL_BOOLEAN: return Ivi_AddAttributeViBoolean(vi, a.id, "A", VI_FALSE, 0, nullptr, nullptr);
        case IVI_VAL_SESSION: return Ivi_AddAttributeViSession(vi, a.id, "A", 0, 0, nullptr, nullptr);
        // IVI_VAL_ADDR is the one type of the list without a case of its own.
        default: return Ivi_AddAttributeViAddr(vi, a.id, "A", nullptr, 0, nullptr, nullptr);
    }
}

// Each attribute answers with its own type; the deleted ones are unknown.
void expectResolved(ViSession vi, const std::vector<Added>& added, const std::vector<bool>& deleted) {
    for (std::size_t i = 0; i < added.size(); ++i) {
        SCOPED_TRACE(added[i].id);
        ViInt32 type = IVI_VAL_UNKNOWN_TYPE;
        // Both vectors are indexed alike: deleted[i] describes added[i].
        if (deleted[i]) {
            EXPECT_EQ(Ivi_GetAttributeType(vi, added[i].id, &type), IVI_ERROR_INVALID_ATTRIBUTE);
            EXPECT_EQ(Ivi_AttributeIsAvailable(vi, added[i].id), VI_FALSE);
        } else {
            // A failed ASSERT leaves only this helper, and the calling test continues after it.
            ASSERT_EQ(Ivi_GetAttributeType(vi, added[i].id, &type), VI_SUCCESS);
            EXPECT_EQ(type, added[i].type);
        }
    }
}

}  // namespace

TEST_F(IviAttributeTest, EveryAttributeIsFoundByItsIdentifierThroughAddsAndDeletes) {
    IviStandIn_SetRecording(VI_FALSE);
    const ViSession vi = open();
    const auto added = crowdedIdentifiers();
    std::vector<bool> deleted(added.size(), false);
    for (const Added& a : added) ASSERT_EQ(addTyped(vi, a), VI_SUCCESS) << a.id;
    expectResolved(vi, added, deleted);
    // Deleting every third attribute leaves the others reachable, also those
    // that had to probe past a deleted one.
    for (std::size_t i = 0; i < added.size(); i += 3) {
        // Takes indexes 0, 3, 6 up to 132, which is 45 of the 135.
        ASSERT_EQ(Ivi_DeleteAttribute(vi, added[i].id), VI_SUCCESS);
        deleted[i] = true;
    }
    expectResolved(vi, added, deleted);
    // A deleted identifier can be added again; a present one cannot.
    ASSERT_EQ(addTyped(vi, added[0]), VI_SUCCESS);
    deleted[0] = false;
    // Index 1 is not a multiple of 3, so it was never deleted and its identifier is still in use.
    EXPECT_EQ(addTyped(vi, added[1]), IVI_ERROR_ATTRIBUTE_EXISTS);
    expectResolved(vi, added, deleted);
    // The engine's own attributes are still there, switches included.
    EXPECT_EQ(Ivi_RangeChecking(vi), VI_TRUE);
    ViInt32 type = 0;
    EXPECT_EQ(Ivi_GetAttributeType(vi, IVI_ATTR_CACHE, &type), VI_SUCCESS);
    EXPECT_EQ(type, IVI_VAL_BOOLEAN);
}

TEST_F(IviAttributeTest, EngineSwitchesFollowTheirAttributeAcrossAddsAndDeletes) {
    const ViSession vi = open();
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kAttr, "A", 0, 0, nullptr, nullptr, &gPollTable), VI_SUCCESS);
    // The steps switch checking off and on, with and without an added attribute in between, so the
    // switch must still follow its attribute after the set of attributes has grown.
    const struct {
        ViBoolean rangeCheck;
        bool addOne;  // an attribute added before the write
    } steps[] = {{VI_FALSE, false}, {VI_TRUE, true}, {VI_FALSE, true}, {VI_TRUE, false}};
    ViAttr next = kAttr + 1;
    for (const auto& step : steps) {
        if (step.addOne) {
            ASSERT_EQ(Ivi_AddAttributeViInt32(vi, next++, "B", 0, 0, nullptr, nullptr, nullptr), VI_SUCCESS);
        }
        ASSERT_EQ(Ivi_SetAttributeViBoolean(vi, "", IVI_ATTR_RANGE_CHECK, 0, step.rangeCheck), VI_SUCCESS);
        EXPECT_EQ(Ivi_RangeChecking(vi), step.rangeCheck);
        // -1 is below the table's range. The first step stores it with checking off, and the
        // second refuses it although it is already the stored value.
        EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kAttr, 0, -1), step.rangeCheck ? IVI_ERROR_INVALID_VALUE : VI_SUCCESS);
    }
    // Without its attribute a switch is off.
    ASSERT_EQ(Ivi_DeleteAttribute(vi, IVI_ATTR_RANGE_CHECK), VI_SUCCESS);
    EXPECT_EQ(Ivi_RangeChecking(vi), VI_FALSE);
    // With the switch gone nothing checks the table, and a value outside it is accepted.
    EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kAttr, 0, -1), VI_SUCCESS);
}
