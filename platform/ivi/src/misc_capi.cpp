// Exported helpers: the coercion and interchange records, value tables,
// range and boolean checks, ViReal64 comparison and special values, and the
// class layer's interchange bookkeeping.
#include <cmath>
#include <cstring>
#include <limits>

#include "AttributeAccess.h"
#include "EngineCall.h"
#include "StringBuffer.h"

using namespace ivistandin;

namespace {

// Copies the oldest record by the buffer rule; it is taken from the queue
// only when it was copied whole. An empty queue gives the empty text.
ViStatus nextRecord(const char* function, ViSession vi, ViInt32 bufferSize, ViChar buffer[],
                    StringFifo& (Session::*queue)()) {
    // The member-function pointer selects the queue, so coercion records and interchange warnings
    // share one reading rule while staying separate queues.
    return sessionCall(function, {vi, 0, bufferSize, nullptr, {}}, [&](Session& session) {
        StringFifo& records = (session.*queue)();
        const std::string* front = records.front();
        // front still refers to the record inside the queue, so the copy has to be finished before
        // pop removes it.
        const ViStatus status = copyToBuffer(front != nullptr ? *front : std::string(), bufferSize, buffer);
        // Any other status keeps the record at the front, so a caller whose buffer was too small
        // can call again with a larger one and read the same text. An empty queue gets here as
        // well once the empty text is copied, so pop has to accept a queue without records.
        if (status == VI_SUCCESS) records.pop();
        return status;
    });
}

// Empties the interchange warnings only; coercion records stay. Ivi_ClearInterchangeWarnings and
// Ivi_ResetInterchangeCheck both do exactly this.
ViStatus clearRecords(const char* function, ViSession vi) {
    return sessionCall(function, {vi, 0, 0, nullptr, {}}, [&](Session& session) {
        session.interchangeWarnings().clear();
        return VI_SUCCESS;
    });
}

}  // namespace

extern "C" {

ViStatus Ivi_GetNextCoercionString(ViSession vi, ViInt32 bufferSize, ViChar coercionRecord[]) {
    return nextRecord(__func__, vi, bufferSize, coercionRecord, &Session::coercionRecords);
}

ViStatus Ivi_GetNextInterchangeCheckString(ViSession vi, ViInt32 bufferSize, ViChar interchangeWarning[]) {
    return nextRecord(__func__, vi, bufferSize, interchangeWarning, &Session::interchangeWarnings);
}

ViStatus Ivi_ClearInterchangeWarnings(ViSession vi) { return clearRecords(__func__, vi); }

ViStatus Ivi_ResetInterchangeCheck(ViSession vi) { return clearRecords(__func__, vi); }

ViStatus Ivi_LogInterchangeWarning(ViSession vi, ViConstString warning) {
    return sessionCall(__func__, {vi, 0, 0, nullptr, logged(warning)}, [&](Session& session) {
        requirePointer(warning);
        // With the attribute off the warning is dropped and the call still succeeds, so callers
        // need not test the attribute themselves.
        if (session.flag(IVI_ATTR_INTERCHANGE_CHECK)) session.interchangeWarnings().push(warning);
        return VI_SUCCESS;
    });
}

// Interchange bookkeeping of the class layer: nothing to record here.
ViStatus IviDavuv_InterchangeCheck(ViSession vi, ViConstString functionName) {
    // The call still goes through sessionCall, so vi is handled as in the other session functions
    // although the body does nothing.
    return sessionCall(__func__, {vi, 0, 0, nullptr, logged(functionName)}, [](Session&) { return VI_SUCCESS; });
}

ViStatus Ivi_GetStringFromTable(IviStringValueTable table, ViInt32 value, ViConstString* string) {
    return engineCall(__func__, {0, 0, 0, nullptr, logged(value)}, [&] {
        requirePointer(table);
        requirePointer(string);
        // The table ends at the first entry whose string is null, whatever its value, so a table
        // without such an entry would be read past its end. If a value occurs twice, the first
        // entry wins. Without a match the output is not written.
        for (const IviStringValueTableEntry* entry = table; entry->string != nullptr; ++entry) {
            if (entry->value == value) {
                *string = entry->string;
                return VI_SUCCESS;
            }
        }
        throw EngineError(IVI_ERROR_INVALID_VALUE);
    });
}

ViStatus Ivi_GetValueFromTable(IviStringValueTable table, ViConstString string, ViInt32* value) {
    return engineCall(__func__, {0, 0, 0, nullptr, logged(string)}, [&] {
        requirePointer(table);
        requirePointer(string);
        requirePointer(value);
        for (const IviStringValueTableEntry* entry = table; entry->string != nullptr; ++entry) {
            // The comparison is exact, including letter case and blanks.
            if (std::strcmp(entry->string, string) == 0) {
                *value = entry->value;
                return VI_SUCCESS;
            }
        }
        throw EngineError(IVI_ERROR_INVALID_VALUE);
    });
}

// Both limits belong to the range: with 0 and 10, the value 10 passes and 10.5 gives errorCode. A
// NaN value or limit makes a comparison false and so gives errorCode too. The caller's code is
// returned as a status, not thrown.
ViStatus Ivi_CheckNumericRange(ViReal64 value, ViReal64 minimum, ViReal64 maximum, ViStatus errorCode) {
    return engineCall(__func__, {0, 0, 0, nullptr, logged(value)},
                      [&] { return value >= minimum && value <= maximum ? VI_SUCCESS : errorCode; });
}

// Accepts just the two defined values, so 2 gives errorCode here, while Ivi_CoerceBoolean turns it
// into VI_TRUE.
ViStatus Ivi_CheckBooleanRange(ViBoolean value, ViStatus errorCode) {
    return engineCall(__func__, {0, 0, 0, nullptr, logged(value)},
                      [&] { return value == VI_TRUE || value == VI_FALSE ? VI_SUCCESS : errorCode; });
}

ViStatus Ivi_CoerceBoolean(ViBoolean value, ViBoolean* coercedValue) {
    return engineCall(__func__, {0, 0, 0, nullptr, logged(value)}, [&] {
        requirePointer(coercedValue);
        *coercedValue = value != VI_FALSE ? VI_TRUE : VI_FALSE;
        return VI_SUCCESS;
    });
}

ViStatus Ivi_CompareWithPrecision(ViInt32 digitsOfPrecision, ViReal64 a, ViReal64 b, ViInt32* result) {
    return engineCall(__func__, {0, 0, digitsOfPrecision, nullptr, logged(a)}, [&] {
        requirePointer(result);
        *result = compareWithPrecision(digitsOfPrecision, a, b);
        return VI_SUCCESS;
    });
}

ViStatus Ivi_GetViReal64Type(ViReal64 value, ViInt32* valueType) {
    return engineCall(__func__, {0, 0, 0, nullptr, logged(value)}, [&] {
        // Infinity is split by sign after NaN has been sorted out. Every finite value counts as
        // normal, including zero and subnormal numbers.
        requirePointer(valueType);
        *valueType = std::isnan(value)   ? IVI_VAL_TYPE_NAN
                     : std::isinf(value) ? (value > 0 ? IVI_VAL_TYPE_PINF : IVI_VAL_TYPE_NINF)
                                         : IVI_VAL_TYPE_NORMAL;
        return VI_SUCCESS;
    });
}

// The engine's NaN, +Inf and -Inf; null for another kind.
const ViReal64* Ivi_GetPtrToSpecialViReal64Value(ViInt32 valueType) {
    // Static storage keeps the returned pointers valid after the call. The order has to match the
    // type constants, since valueType - 1 is the position: NaN first, then plus and minus
    // infinity.
    static const ViReal64 kSpecial[] = {std::numeric_limits<ViReal64>::quiet_NaN(),
                                        std::numeric_limits<ViReal64>::infinity(),
                                        -std::numeric_limits<ViReal64>::infinity()};
    const ViReal64* special = nullptr;
    // engineCall returns a status, so the pointer leaves the lambda through the captured variable
    // and the status is dropped.
    engineCall(__func__, {0, 0, valueType, nullptr, {}}, [&] {
        // The range test guards the array access; for any other type the pointer stays null.
        if (valueType >= IVI_VAL_TYPE_NAN && valueType <= IVI_VAL_TYPE_NINF) special = &kSpecial[valueType - 1];
        return VI_SUCCESS;
    });
    return special;
}

}  // extern "C"
