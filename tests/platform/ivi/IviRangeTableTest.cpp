// Range-table services of the engine stand-in: entry lookups over a
// caller's table and the tables the engine makes.
#include "IviTestSession.h"

namespace {

// Two kinds of table are put through the same lookups: a constant-like one that belongs to the
// test, and one that the engine allocates, fills and frees. Lookups go by value, index, string or
// command value, and outputs that are not wanted are passed as null. The engine changes and frees
// only tables it made itself, so the test's own table is refused by the setter. The last test
// covers helpers that need no range table.
IviRangeTableEntry gEntries[] = {{0, 0, 0, const_cast<ViString>("OFF"), 10},
                                 {1, 0, 0, const_cast<ViString>("ON"), 11},
                                 {2.5, 0, 7, nullptr, 12},
                                 {0, 0, 0, IVI_RANGE_TABLE_LAST_ENTRY, 0}};
// Points at gEntries without copying them. The entry marked IVI_RANGE_TABLE_LAST_ENTRY ends the
// list; the null string in the third entry does not.
IviRangeTable gDiscrete = {IVI_VAL_DISCRETE, VI_FALSE, VI_FALSE, nullptr, gEntries};

class IviRangeTableTest : public ivitest::IviEngineTest {};

TEST_F(IviRangeTableTest, EntriesAreFoundByValueIndexStringAndCommandValue) {
    ViInt32 count = 0;
    // The end mark is not counted, so four array elements make 3 entries.
    ASSERT_EQ(Ivi_GetRangeTableNumEntries(&gDiscrete, &count), VI_SUCCESS);
    EXPECT_EQ(count, 3);
    ViReal64 value = 0;
    ViString cmd = nullptr;
    ViInt32 cmdValue = 0, index = -1;
    // Indexes start at zero: 2 is the entry with value 2.5, no string and command value 12.
    ASSERT_EQ(Ivi_GetViReal64EntryFromIndex(2, &gDiscrete, &value, nullptr, nullptr, &cmd, &cmdValue), VI_SUCCESS);
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(cmd, nullptr);
    EXPECT_EQ(cmdValue, 12);
    // Index 3 is the end mark, which is not an entry.
    EXPECT_EQ(Ivi_GetViReal64EntryFromIndex(3, &gDiscrete, &value, nullptr, nullptr, nullptr, nullptr),
              IVI_ERROR_INVALID_VALUE);
    // A discrete table matches the exact value: 1 finds "ON" at index 1, and 5 below finds
    // nothing.
    ASSERT_EQ(Ivi_GetViInt32EntryFromValue(1, &gDiscrete, nullptr, nullptr, nullptr, &index, &cmd, nullptr),
              VI_SUCCESS);
    EXPECT_EQ(index, 1);
    EXPECT_STREQ(cmd, "ON");
    EXPECT_EQ(Ivi_GetViInt32EntryFromValue(5, &gDiscrete, nullptr, nullptr, nullptr, &index, nullptr, nullptr),
              IVI_ERROR_INVALID_VALUE);
    // Starts at -1, since the value looked for is 0 and an output left alone would otherwise pass.
    ViInt64 wide = -1;
    ASSERT_EQ(Ivi_GetViInt64EntryFromString("OFF", &gDiscrete, &wide, nullptr, nullptr, &index, &cmdValue), VI_SUCCESS);
    EXPECT_EQ(wide, 0);
    EXPECT_EQ(cmdValue, 10);
    ASSERT_EQ(Ivi_GetViInt32EntryFromCmdValue(11, &gDiscrete, nullptr, nullptr, nullptr, &index, nullptr), VI_SUCCESS);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(Ivi_GetRangeTableNumEntries(nullptr, &count), IVI_ERROR_NULL_POINTER);
    // The entries are the good ones, so only the type can be the cause of the refusal.
    IviRangeTable badType = {7, VI_FALSE, VI_FALSE, nullptr, gEntries};
    EXPECT_EQ(Ivi_ValidateRangeTable(&badType), IVI_ERROR_INVALID_VALUE);
    EXPECT_EQ(Ivi_ValidateRangeTable(&gDiscrete), VI_SUCCESS);
}

TEST_F(IviRangeTableTest, TablesMadeByTheEngineOwnTheirEntries) {
    IviRangeTablePtr table = nullptr;
    // Makes room for 2 entries, but the table starts with none: the count below is 0.
    ASSERT_EQ(Ivi_RangeTableNew(0, 2, IVI_VAL_COERCED, VI_TRUE, VI_TRUE, &table), VI_SUCCESS);
    ViInt32 count = -1;
    ASSERT_EQ(Ivi_GetRangeTableNumEntries(table, &count), VI_SUCCESS);
    EXPECT_EQ(count, 0);
    {
        // The string is changed and then destroyed before the lookup below, so "LOW" can only come
        // from a copy.
        std::string text = "LOW";
        ASSERT_EQ(Ivi_SetRangeTableEntry(table, 0, 0, 10, 5, text.c_str(), 1), VI_SUCCESS);
        text = "changed";  // the engine keeps its own copy
    }
    ASSERT_EQ(Ivi_SetRangeTableEntryViInt64(table, 1, 11, 20, 15, nullptr, 2), VI_SUCCESS);
    // Room for 2 means indexes 0 and 1; the table does not grow.
    EXPECT_EQ(Ivi_SetRangeTableEntry(table, 2, 0, 0, 0, nullptr, 0), IVI_ERROR_INVALID_VALUE);
    ASSERT_EQ(Ivi_GetRangeTableNumEntries(table, &count), VI_SUCCESS);
    EXPECT_EQ(count, 2);
    ViReal64 coerced = 0;
    ViString cmd = nullptr;
    // 7 lies in the first range, 0 to 10, whose coerced value is 5.
    ASSERT_EQ(Ivi_GetViReal64EntryFromValue(7, table, nullptr, nullptr, &coerced, nullptr, &cmd, nullptr), VI_SUCCESS);
    EXPECT_EQ(coerced, 5);
    EXPECT_STREQ(cmd, "LOW");
    // Moves the end to index 1, so only entry 0 remains and the count drops from 2 to 1.
    ASSERT_EQ(Ivi_SetRangeTableEnd(table, 1), VI_SUCCESS);
    ASSERT_EQ(Ivi_GetRangeTableNumEntries(table, &count), VI_SUCCESS);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Ivi_RangeTableFree(0, table, VI_TRUE), VI_SUCCESS);
    // A table already freed is no longer known to the engine and is refused, not freed twice.
    EXPECT_EQ(Ivi_RangeTableFree(0, table, VI_TRUE), IVI_ERROR_INVALID_VALUE);
    EXPECT_EQ(Ivi_SetRangeTableEntry(&gDiscrete, 0, 0, 0, 0, nullptr, 0), IVI_ERROR_INVALID_VALUE);
}

TEST_F(IviRangeTableTest, HelpersCheckCompareAndClassifyValues) {
    EXPECT_EQ(Ivi_CheckNumericRange(5, 0, 10, IVI_ERROR_INVALID_VALUE), VI_SUCCESS);
    // 11 is above the upper limit of 10, and the answer is the status passed in by the caller.
    EXPECT_EQ(Ivi_CheckNumericRange(11, 0, 10, IVI_ERROR_INVALID_VALUE), IVI_ERROR_INVALID_VALUE);
    EXPECT_EQ(Ivi_CheckBooleanRange(2, IVI_ERROR_INVALID_VALUE), IVI_ERROR_INVALID_VALUE);
    ViInt32 result = 9;
    // With 3 significant digits 1.0001 becomes 1.00 and equals 1.0, so 0. With 6 it stays 1.00010,
    // which is greater, so 1.
    ASSERT_EQ(Ivi_CompareWithPrecision(3, 1.0001, 1.0, &result), VI_SUCCESS);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(Ivi_CompareWithPrecision(6, 1.0001, 1.0, &result), VI_SUCCESS);
    EXPECT_EQ(result, 1);
    ViInt32 type = -1;
    ASSERT_EQ(Ivi_GetViReal64Type(*Ivi_GetPtrToSpecialViReal64Value(IVI_VAL_TYPE_NINF), &type), VI_SUCCESS);
    EXPECT_EQ(type, IVI_VAL_TYPE_NINF);
    // An ordinary number has no special value to point at, so the result is null and must not be
    // dereferenced as it is above.
    EXPECT_EQ(Ivi_GetPtrToSpecialViReal64Value(IVI_VAL_TYPE_NORMAL), nullptr);
    // The null string ends this table, which is how the search for "three" comes to a stop.
    IviStringValueTableEntry names[] = {{1, const_cast<ViString>("one")}, {2, const_cast<ViString>("two")}, {0, nullptr}};
    ViConstString text = nullptr;
    ASSERT_EQ(Ivi_GetStringFromTable(names, 2, &text), VI_SUCCESS);
    EXPECT_STREQ(text, "two");
    ViInt32 value = 0;
    ASSERT_EQ(Ivi_GetValueFromTable(names, "one", &value), VI_SUCCESS);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(Ivi_GetValueFromTable(names, "three", &value), IVI_ERROR_INVALID_VALUE);
}

}  // namespace
