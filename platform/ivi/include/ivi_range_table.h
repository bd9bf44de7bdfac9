/*
 * Range tables of the IVI engine: a header that describes the table and a list
 * of entries closed by the entry whose command string is IVI_RANGE_TABLE_LAST_ENTRY.
 * A coerced table maps every value in [discreteOrMinValue, maxValue] of an
 * entry to that entry's coercedValue.
 */
#ifndef VU_IVI_RANGE_TABLE_H
#define VU_IVI_RANGE_TABLE_H

#include <stddef.h>

#include "ivi_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Kinds of range table. */
#define IVI_VAL_DISCRETE 0
#define IVI_VAL_RANGED 1
#define IVI_VAL_COERCED 2

/* The command string of the end entry. */
#define IVI_RANGE_TABLE_LAST_ENTRY ((ViString)(intptr_t)-1)

typedef struct {
    ViReal64 discreteOrMinValue;
    ViReal64 maxValue;
    ViReal64 coercedValue;
    ViString cmdString;
    ViInt32 cmdValue;
} IviRangeTableEntry;

typedef struct {
    ViInt32 type;
    ViBoolean hasMin;
    ViBoolean hasMax;
    ViString customInfo;
    IviRangeTableEntry* rangeValues;
} IviRangeTable;

typedef IviRangeTable* IviRangeTablePtr;

#ifdef __cplusplus
static_assert(sizeof(IviRangeTableEntry) == 40, "range-table entry layout");
static_assert(offsetof(IviRangeTableEntry, coercedValue) == 16, "range-table entry layout");
static_assert(offsetof(IviRangeTableEntry, cmdString) == 24, "range-table entry layout");
static_assert(offsetof(IviRangeTableEntry, cmdValue) == 32, "range-table entry layout");
static_assert(sizeof(IviRangeTable) == 24, "range-table header layout");
static_assert(offsetof(IviRangeTable, hasMax) == 6, "range-table header layout");
static_assert(offsetof(IviRangeTable, customInfo) == 8, "range-table header layout");
static_assert(offsetof(IviRangeTable, rangeValues) == 16, "range-table header layout");
#else
_Static_assert(sizeof(IviRangeTableEntry) == 40, "range-table entry layout");
_Static_assert(sizeof(IviRangeTable) == 24, "range-table header layout");
#endif

#ifdef __cplusplus
}
#endif

#endif /* VU_IVI_RANGE_TABLE_H */
