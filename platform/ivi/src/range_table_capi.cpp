// Exported range-table functions: validation, the entry lookups of the three
// numeric types, and the tables the engine makes.
#include <optional>

#include "EngineCall.h"
#include "RangeTableStore.h"
#include "RangeTableView.h"

using namespace ivistandin;

namespace {

// T is deduced from both arguments, so the pointer and the value must agree exactly in type. That
// is why fillEntry casts the numeric fields before passing them.
template <typename T>
void setIf(T* out, T value) {
    if (out != nullptr) *out = value;
}

// Writes the fields of entry index to the outputs that are not null.
template <typename T>
void fillEntry(const RangeTableView& view, ViInt32 index, T* discreteOrMin, T* max, T* coerced, ViInt32* tableIndex,
               ViString* cmdString, ViInt32* cmdValue) {
    // The index must be one the view really has. lookup ensures this by passing on only what its
    // find function returned.
    const IviRangeTableEntry& entry = view.entry(index);
    // Entries store floating-point numbers, and a cast to an integer type cuts the fraction
    // towards zero: a stored 2.5 reads as 2 through the ViInt32 functions, and -2.5 as -2.
    setIf(discreteOrMin, static_cast<T>(entry.discreteOrMinValue));
    setIf(max, static_cast<T>(entry.maxValue));
    setIf(coerced, static_cast<T>(entry.coercedValue));
    setIf(tableIndex, index);
    // Hands out the pointer kept in the entry, not a copy of the text, so the caller must not use
    // it after the table is gone.
    setIf(cmdString, entry.cmdString);
    setIf(cmdValue, entry.cmdValue);
}

// Looks an entry up with find(view) and fills it; no entry is
// IVI_ERROR_INVALID_VALUE.
template <typename T, typename Find>
ViStatus lookup(const char* function, const LoggedValue& logValue, IviRangeTablePtr table, Find&& find,
                T* discreteOrMin, T* max, T* coerced, ViInt32* tableIndex, ViString* cmdString, ViInt32* cmdValue) {
    // All fifteen exported lookups, five for each of three types, run through here and differ only
    // in find, the logged key and the outputs they offer. Everything that can throw stays inside
    // the lambda, so that engineCall surrounds it.
    return engineCall(function, {0, 0, 0, nullptr, logValue}, [&] {
        // Building the view also checks the table, the same step that Ivi_ValidateRangeTable
        // relies on, so find works on a table that has passed.
        const RangeTableView view(table);
        const std::optional<ViInt32> index = find(view);
        // Tested before fillEntry, so a failed lookup writes none of the caller's outputs. The
        // optional is needed because 0 is a valid index and could not stand for "not found".
        if (!index) throw EngineError(IVI_ERROR_INVALID_VALUE);
        fillEntry(view, *index, discreteOrMin, max, coerced, tableIndex, cmdString, cmdValue);
        return VI_SUCCESS;
    });
}

// Entries hold every numeric type as ViReal64.
template <typename T>
ViStatus setEntry(const char* function, IviRangeTablePtr table, ViInt32 index, T discreteOrMin, T max, T coerced,
                  ViConstString cmdString, ViInt32 cmdValue) {
    return engineCall(function, {0, 0, index, nullptr, logged(discreteOrMin)}, [&] {
        // A double holds whole numbers exactly up to 9007199254740992 (2 to the power 53) in
        // magnitude. Every ViInt32 fits, while a larger ViInt64 may be stored as a neighbouring
        // value.
        RangeTableStore::instance().setEntry(table, index, static_cast<double>(discreteOrMin),
                                             static_cast<double>(max), static_cast<double>(coerced), cmdString,
                                             cmdValue);
        return VI_SUCCESS;
    });
}

}  // namespace

extern "C" {

ViStatus Ivi_ValidateRangeTable(IviRangeTablePtr rangeTable) {
    return engineCall(__func__, {}, [&] {
        // The variable is not read afterwards; its constructor does the checking. Success is
        // returned only if construction did not throw.
        RangeTableView view(rangeTable);
        return VI_SUCCESS;
    });
}

ViStatus Ivi_GetRangeTableNumEntries(IviRangeTablePtr rangeTable, ViInt32* numEntries) {
    return engineCall(__func__, {}, [&] {
        // The output is checked before the table, so with both arguments bad the error concerns
        // the output. A table that fails the view's checks leaves numEntries unwritten.
        requirePointer(numEntries);
        *numEntries = RangeTableView(rangeTable).size();
        return VI_SUCCESS;
    });
}

// The five lookups of one numeric type.
#define IVI_STANDIN_ENTRY_LOOKUPS_(T)                                                                            \
    ViStatus Ivi_Get##T##EntryFromValue(T value, IviRangeTablePtr table, T* discreteOrMin, T* max, T* coerced,   \
                                        ViInt32* tableIndex, ViString* cmdString, ViInt32* cmdValue) {           \
        return lookup<T>(                                                                                        \
            __func__, logged(value), table, [&](const RangeTableView& view) { return view.findValue(value); },  \
            discreteOrMin, max, coerced, tableIndex, cmdString, cmdValue);                                       \
    }                                                                                                            \
    ViStatus Ivi_Get##T##EntryFromString(ViConstString string, IviRangeTablePtr table, T* discreteOrMin, T* max, \
                                         T* coerced, ViInt32* tableIndex, ViInt32* cmdValue) {                   \
        return lookup<T>(                                                                                        \
            __func__, logged(string), table,                                                                     \
            [&](const RangeTableView& view) { return view.findCmdString(string); }, discreteOrMin, max, coerced, \
            tableIndex, nullptr, cmdValue);                                                                      \
    }                                                                                                            \
    ViStatus Ivi_Get##T##EntryFromIndex(ViInt32 index, IviRangeTablePtr table, T* discreteOrMin, T* max,         \
                                        T* coerced, ViString* cmdString, ViInt32* cmdValue) {                    \
        return lookup<T>(                                                                                        \
            __func__, logged(index), table,                                                                      \
            [&](const RangeTableView& view) {                                                                    \
                return index >= 0 && index < view.size() ? std::optional<ViInt32>(index) : std::nullopt;         \
            },                                                                                                   \
            discreteOrMin, max, coerced, nullptr, cmdString, cmdValue);                                          \
    }                                                                                                            \
    ViStatus Ivi_Get##T##EntryFromCmdValue(ViInt32 cmdValue, IviRangeTablePtr table, T* discreteOrMin, T* max,   \
                                           T* coerced, ViInt32* tableIndex, ViString* cmdString) {               \
        return lookup<T>(                                                                                        \
            __func__, logged(cmdValue), table,                                                                   \
            [&](const RangeTableView& view) { return view.findCmdValue(cmdValue); }, discreteOrMin, max,         \
            coerced, tableIndex, cmdString, nullptr);                                                            \
    }                                                                                                            \
    ViStatus Ivi_Get##T##EntryFromCoercedVal(T coercedValue, IviRangeTablePtr table, T* discreteOrMin, T* max,   \
                                             ViInt32* tableIndex, ViString* cmdString, ViInt32* cmdValue) {      \
        return lookup<T>(                                                                                        \
            __func__, logged(coercedValue), table,                                                               \
            [&](const RangeTableView& view) { return view.findCoercedValue(static_cast<double>(coercedValue)); }, \
            discreteOrMin, max, nullptr, tableIndex, cmdString, cmdValue);                                       \
    }
// The type name is pasted into the function names, giving for example
// Ivi_GetViInt32EntryFromValue, so the argument must be a plain type name. __func__ is used inside
// each generated function, so each passes on its own name. Apart from the lookup by value, a
// function has no output for the key it searches by and passes nullptr in that place, which setIf
// skips. Indexes are zero-based, unlike the channel indexes: a table of 4 entries accepts 0 to 3,
// and -1 or 4 gives IVI_ERROR_INVALID_VALUE.
IVI_STANDIN_ENTRY_LOOKUPS_(ViInt32)
IVI_STANDIN_ENTRY_LOOKUPS_(ViInt64)
IVI_STANDIN_ENTRY_LOOKUPS_(ViReal64)
#undef IVI_STANDIN_ENTRY_LOOKUPS_

ViStatus Ivi_RangeTableNew(ViSession vi, ViInt32 numEntries, ViInt32 typeOfTable, ViBoolean hasMin, ViBoolean hasMax,
                           IviRangeTablePtr* rangeTable) {
    return engineCall(__func__, {vi, 0, numEntries, nullptr, {}}, [&] {
        // Checked before create, because a table made without a place to return its pointer could
        // not be freed by the caller.
        requirePointer(rangeTable);
        *rangeTable = RangeTableStore::instance().create(numEntries, typeOfTable, hasMin, hasMax);
        return VI_SUCCESS;
    });
}

// The command texts are the engine's own copies and always go with the table.
ViStatus Ivi_RangeTableFree(ViSession vi, IviRangeTablePtr rangeTable, ViBoolean) {
    return engineCall(__func__, {vi, 0, 0, nullptr, {}}, [&] {
        // A null table is accepted and gives success. Command strings obtained from the table
        // through the lookups must not be used after this.
        if (rangeTable != nullptr) RangeTableStore::instance().free(rangeTable);
        return VI_SUCCESS;
    });
}

ViStatus Ivi_SetRangeTableEntry(IviRangeTablePtr rangeTable, ViInt32 index, ViReal64 discreteOrMinValue,
                                ViReal64 maxValue, ViReal64 coercedValue, ViConstString cmdString, ViInt32 cmdValue) {
    // The three numbers share the template type, so T is deduced as ViReal64 here and the casts in
    // setEntry change nothing.
    return setEntry(__func__, rangeTable, index, discreteOrMinValue, maxValue, coercedValue, cmdString, cmdValue);
}

ViStatus Ivi_SetRangeTableEntryViInt64(IviRangeTablePtr rangeTable, ViInt32 index, ViInt64 discreteOrMinValue,
                                       ViInt64 maxValue, ViInt64 coercedValue, ViConstString cmdString,
                                       ViInt32 cmdValue) {
    // T is deduced as ViInt64, so the value is logged as an integer, yet it lands in the same
    // floating-point fields that Ivi_SetRangeTableEntry fills. Any of the typed lookups can read
    // it back.
    return setEntry(__func__, rangeTable, index, discreteOrMinValue, maxValue, coercedValue, cmdString, cmdValue);
}

ViStatus Ivi_SetRangeTableEnd(IviRangeTablePtr rangeTable, ViInt32 index) {
    return engineCall(__func__, {0, 0, index, nullptr, {}}, [&] {
        // Like setEntry, this goes straight to the store and builds no RangeTableView, so a table
        // still being filled is not held to the view's checks at this point.
        RangeTableStore::instance().setEnd(rangeTable, index);
        return VI_SUCCESS;
    });
}

}  // extern "C"
