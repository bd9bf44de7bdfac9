/*
 * Turns rows of the attribute table into attribute objects on a driver object and, unless the form
 * is E, into attributes of the IVI engine. For each row the value type and object class select a
 * C++ class, the object is created and registered, and then the callbacks are resolved and the
 * calls of the row's form are made. Registration has to come before the engine calls, because it
 * hands the object to its owner. Statuses pass upwards through a StatusSequence at each level, so
 * an error ends the row and then the walk. The range tables are shared by the sessions and live as
 * long as the process.
 */
#include "vuDavuvSDI/attributetable/AttributeRegistration.h"

#include <deque>
#include <new>
#include <type_traits>

#include "vuDavuvCommon/APIAttributeString.h"
#include "vuDavuvCommon/APIAttributeVariants.h"
#include "vuDavuvCommon/AcquisitionStartTime.h"
#include "vuDavuvCommon/AttributeCallbacks.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/MeasurementReferenceLevels.h"
#include "vuDavuvCommon/SimulateCheck.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"
#include "vuDavuvSDI/DriverAttributeCallbacks.h"
#include "vuDavuvSDI/attributetable/IviAttributeTable.h"
#include "vuscope3710Attributes.h"

namespace vuscopesdi::attributetable {

namespace {

using namespace vuscopecommon;

// A row that asks for something its type has not (a callback, an action or an
// object class): a fault of the table, refused before anything is added.
constexpr ViStatus kRowNotDefinable = kInternalError;

// Records the error on the session and returns the same code, so that a caller can refuse a row in
// one return statement. VI_FALSE asks the engine not to overwrite an error recorded earlier.
ViStatus rowNotDefinable(ViSession vi) {
    Ivi_SetErrorInfo(vi, VI_FALSE, kRowNotDefinable, 0, VI_NULL);
    return kRowNotDefinable;
}

// Returns null for a row without a capability; defineAs hands that null to the object's
// constructor.
const char* capabilityName(Capability capability) {
    switch (capability) {
        case Capability::Channel:
            return "Channel";
        case Capability::P2PStreams:
            return "P2PStreams";
        case Capability::None:
            break;
    }
    return nullptr;
}

// VUSCOPE_ATTR_MEAS_REF_LEVEL_UNITS: volts, or percent of the signal's span.
IviRangeTableEntry refLevelUnitsEntries[] = {
    {VUSCOPE_VAL_MEAS_REF_LEVEL_UNITS_VOLTAGE, 0.0, 0.0, const_cast<ViString>("VOLTAGE"), 0},
    {VUSCOPE_VAL_MEAS_REF_LEVEL_UNITS_PERCENTAGE, 0.0, 0.0, const_cast<ViString>("PERCENTAGE"), 0},
    {0.0, 0.0, 0.0, IVI_RANGE_TABLE_LAST_ENTRY, 0},
};
IviRangeTable refLevelUnitsTable = {IVI_VAL_DISCRETE, VI_FALSE, VI_FALSE, VI_NULL,
                                    refLevelUnitsEntries};

// The ranged tables of the rows limited to 0 up to their limit, one per row,
// made once for the process: the engine keeps the pointer for the session's
// life.
class LimitTables {
  public:
    // Runs during static initialisation through limitTables below, so iviAttributeRows() has to be
    // usable that early.
    LimitTables() {
        for (const IviAttributeRow& row : iviAttributeRows())
            if (row.range == RangeTable::UpTo) tables_.emplace_back(row);
    }
    // Searches by attribute id and returns null when no UpTo row has it. If two such rows shared
    // an id, both would get the table of the first.
    IviRangeTablePtr find(std::uint32_t id) {
        for (Limit& limit : tables_)
            if (limit.id == id) return &limit.table;
        return VI_NULL;
    }

  private:
    struct Limit {
        // A row with limit 100 gets one entry from 0 to 100, followed by the end marker. The table
        // points at the entries of the same object.
        explicit Limit(const IviAttributeRow& row)
            : id(row.id),
              entries{{0.0, row.limit, 0.0, const_cast<ViString>(""), 0},
                      {0.0, 0.0, 0.0, IVI_RANGE_TABLE_LAST_ENTRY, 0}},
              table{IVI_VAL_RANGED, VI_TRUE, VI_TRUE, VI_NULL, entries} {}
        // A copy's table would still point at the entries of its source, so copying is ruled out.
        // The deque builds each element in place and does not move it when it grows.
        Limit(const Limit&) = delete;
        Limit& operator=(const Limit&) = delete;
        std::uint32_t id;
        IviRangeTableEntry entries[2];
        IviRangeTable table;
    };
    std::deque<Limit> tables_;  // the tables keep their addresses
};

// Made as the library loads and never destroyed: the sessions' attributes
// point into it, and a child forked while another thread made it at a first
// open would wait for ever at its own.
LimitTables& limitTables = *new LimitTables;

// Null means that the attribute is added without a range table.
IviRangeTablePtr rangeTableOf(const IviAttributeRow& row) {
    switch (row.range) {
        case RangeTable::RefLevelUnits:
            return &refLevelUnitsTable;
        case RangeTable::UpTo:
            return limitTables.find(row.id);
        case RangeTable::None:
            break;
    }
    return VI_NULL;
}

// The device callbacks of each type (none for ViSession and ViAddr).
template <typename T>
struct DeviceCallbacks {
    // These nulls make readCallback and writeCallback refuse a Typed row of a type that has no
    // specialisation below.
    static constexpr typename IviAttributeType<T>::Read read = nullptr;
    static constexpr typename IviAttributeType<T>::Write write = nullptr;
};
// Pastes the type's name onto the callback names, so ViInt32 selects readAttributeCallbackViInt32
// and writeAttributeCallbackViInt32.
#define VU_DEVICE_CALLBACKS(Type)                                                            \
    template <>                                                                              \
    struct DeviceCallbacks<Type> {                                                           \
        static constexpr IviAttributeType<Type>::Read read = readAttributeCallback##Type;    \
        static constexpr IviAttributeType<Type>::Write write = writeAttributeCallback##Type; \
    };
VU_DEVICE_CALLBACKS(ViInt32)
VU_DEVICE_CALLBACKS(ViInt64)
VU_DEVICE_CALLBACKS(ViReal64)
VU_DEVICE_CALLBACKS(ViBoolean)
#undef VU_DEVICE_CALLBACKS

// The row's read callback; false when the type has no such callback.
template <typename T>
bool readCallback(Callback callback, typename IviAttributeType<T>::Read& read) {
    read = nullptr;
    if (callback == Callback::None) return true;
    if (callback == Callback::Typed) read = DeviceCallbacks<T>::read;
    // The two named callbacks fit only the ViReal64 signature, so the assignments are compiled for
    // that type alone.
    if constexpr (std::is_same_v<T, ViReal64>) {
        if (callback == Callback::AcquisitionStartTime) read = readAcquisitionStartTime;
        if (callback == Callback::NotSupported) read = notSupportedAttributeCallback;
    }
    // A callback was asked for at this point, so null means that the type lacks it, as with
    // AcquisitionStartTime on a ViInt32 row.
    return read != nullptr;
}

// Follows the same contract as readCallback: None succeeds with a null pointer, and a callback
// that the type lacks gives false. The set of names differs, though: NotSupported is accepted for
// reading but refused for writing.
template <typename T>
bool writeCallback(Callback callback, typename IviAttributeType<T>::Write& write) {
    write = nullptr;
    if (callback == Callback::None) return true;
    if (callback == Callback::Typed) write = DeviceCallbacks<T>::write;
    if constexpr (std::is_same_v<T, ViReal64>) {
        switch (callback) {
            case Callback::MinSampleRate:
                write = writeMinSampleRateCallback;
                break;
            case Callback::TimePerRecord:
                write = writeTimePerRecordCallback;
                break;
            case Callback::AcquisitionStartTime:
                write = writeAcquisitionStartTime;
                break;
            case Callback::MeasLowRef:
                write = writeMeasLowRef;
                break;
            case Callback::MeasMidRef:
                write = writeMeasMidRef;
                break;
            case Callback::MeasHighRef:
                write = writeMeasHighRef;
                break;
            default:
                break;
        }
    }
    return write != nullptr;
}

// String rows know the Typed callbacks and, for writing only, TriggerSource. Anything else except
// None leaves a null pointer and makes the result false, so TriggerSource as a read callback is
// refused.
bool stringCallbacks(const IviAttributeRow& row, ReadAttrViString_CallbackPtr& read,
                     WriteAttrViString_CallbackPtr& write) {
    read = row.read == Callback::Typed ? readAttributeCallbackViString : nullptr;
    write = row.write == Callback::Typed           ? writeAttributeCallbackViString
            : row.write == Callback::TriggerSource ? writeTriggerSourceCallback
                                                   : nullptr;
    return (row.read == Callback::None || read != nullptr) &&
           (row.write == Callback::None || write != nullptr);
}

// Takes the default from the member that matches the type. Address attributes get null whatever
// the row holds.
template <typename T>
T defaultOf(const IviAttributeRow& row) {
    if constexpr (std::is_same_v<T, ViReal64>) {
        return row.defaultValue.real;
    } else if constexpr (std::is_same_v<T, ViAddr>) {
        return VI_NULL;
    } else {
        return static_cast<T>(row.defaultValue.integer);
    }
}

// Flags a read-only form adds after the add; D and M rows add the row's own.
IviAttrFlags flagsAddedAfter(const IviAttributeRow& row) {
    // The read-only forms ignore the row's addedFlags and use the flag that their name stands for.
    // E, W and WSpecial rows return from applyFormCalls before this is called.
    switch (row.form) {
        case Form::R0x4:
            return kIviNotWritable;
        case Form::R0x10:
        case Form::R0x10Special:
            return kIviNotUserWritable;
        default:
            return row.addedFlags;
    }
}

// The further action of an E row on its object.
template <typename T>
ViStatus applyAction(iAPIAttributeGeneric<T>& object, ViSession vi, const IviAttributeRow& row) {
    // Each action fits one value type. The if constexpr blocks keep calls for the wrong type from
    // being compiled, and such a row breaks out of the switch to be refused at the end.
    StatusSequence sequence;
    switch (row.action) {
        case Action::None:
            return 0;
        case Action::DeviceCache:
            if constexpr (std::is_same_v<T, ViBoolean>) {
                // The short circuit stops at the first failing call, so the object gets its reset
                // callback only when the engine has accepted both the write and the read callback.
                if (sequence.add(Ivi_SetAttrWriteCallbackViBoolean(
                        vi, row.id, writeAttributeCallbackViBoolean)) &&
                    sequence.add(Ivi_SetAttrReadCallbackViBoolean(
                        vi, row.id, readAttributeCallbackViBoolean))) {
                    object.setResetCallback(resetAttributeCallback);
                }
                return sequence.result;
            }
            break;
        case Action::CheckSimulate:
            if constexpr (std::is_same_v<T, ViBoolean>) {
                return Ivi_SetAttrCheckCallbackViBoolean(vi, row.id, checkSimulateCallback);
            }
            break;
        case Action::SetFalse:
            if constexpr (std::is_same_v<T, ViBoolean>) {
                // The option keeps this initial value from counting as one that the user has set.
                return object.setValue(VI_NULL, VI_FALSE, kIviDontMarkAsSetByUser);
            }
            break;
        case Action::SetNullAddress:
            if constexpr (std::is_same_v<T, ViAddr>) {
                return object.setValue(VI_NULL, VI_NULL, kIviDontMarkAsSetByUser);
            }
            break;
        // Only string attributes have this action; the overload below carries it out.
        case Action::DeviceStringRead:
            break;
    }
    return rowNotDefinable(vi);
}

// Chosen by overload for string objects. The object is not needed, since the only action here sets
// a callback in the engine.
ViStatus applyAction(tAPIAttributeString&, ViSession vi, const IviAttributeRow& row) {
    switch (row.action) {
        case Action::None:
            return 0;
        case Action::DeviceStringRead:
            return Ivi_SetAttrReadCallbackViString(vi, row.id, readAttributeCallbackViString);
        default:
            break;
    }
    return rowNotDefinable(vi);
}

// The calls of the row's form with the resolved callbacks; addWithDefault()
// makes the add of the D and M forms (its arguments depend on the type).
template <typename Object, typename Read, typename Write, typename AddWithDefault>
ViStatus applyFormCalls(Object& object, ViSession vi, const IviAttributeRow& row, Read read,
                        Write write, AddWithDefault&& addWithDefault) {
    // E rows end with their action and do not use the resolved callbacks. W rows pass the reset
    // callback within the add and return its status directly. The other forms add first and attach
    // flags afterwards, so a failed add returns before any flag is set on an attribute that does
    // not exist.
    StatusSequence sequence;
    switch (row.form) {
        case Form::E:
            return applyAction(object, vi, row);
        case Form::W:
        case Form::WSpecial:
            return object.addWithResetCallback(row.name, read, write, resetAttributeCallback);
        case Form::R0x4:
        case Form::R0x10:
        case Form::R0x10Special:
            // The write callback is not passed on, so one named in a read-only row has no effect.
            if (!sequence.add(object.addReadOnly(row.name, read))) return sequence.result;
            break;
        case Form::D:
        case Form::M:
            if (!sequence.add(addWithDefault())) return sequence.result;
            break;
    }
    const IviAttrFlags added = flagsAddedAfter(row);
    // For an R0x10 row this adds kIviNotUserWritable; a D row whose addedFlags is 0 makes no
    // further call.
    if (added != 0) sequence.add(object.addIviFlags(added));
    return sequence.result;
}

// T is deduced from the object's base class, so the AuthFlag and Composite wrappers come here as
// well as the plain objects. The unnamed last parameter keeps the call in defineAs the same for
// the string overload, which needs the bitfile path.
template <typename T>
ViStatus applyForm(iAPIAttributeGeneric<T>& object, ViSession vi, const IviAttributeRow& row,
                   const char*) {
    typename IviAttributeType<T>::Read read = nullptr;
    typename IviAttributeType<T>::Write write = nullptr;
    // Both callbacks are resolved before any engine call, so a refused row adds nothing to the
    // engine. Its object is already registered by then and stays in the driver's map.
    if (!readCallback<T>(row.read, read) || !writeCallback<T>(row.write, write)) {
        return rowNotDefinable(vi);
    }
    return applyFormCalls(object, vi, row, read, write, [&] {
        return object.addWithDefault(row.name, defaultOf<T>(row), read, write,
                                     rangeTableOf(row), 0);
    });
}

ViStatus applyForm(tAPIAttributeString& object, ViSession vi, const IviAttributeRow& row,
                   const char* bitfilePath) {
    ReadAttrViString_CallbackPtr read = nullptr;
    WriteAttrViString_CallbackPtr write = nullptr;
    // The string add below takes no range table, so a row that names one is refused instead of
    // losing its range silently.
    if (!stringCallbacks(row, read, write) || row.range != RangeTable::None) {
        return rowNotDefinable(vi);
    }
    return applyFormCalls(object, vi, row, read, write, [&] {
        // A row marked fromBitfile ignores its own text. Its default is null when the caller gave
        // no path.
        const char* text = row.defaultValue.fromBitfile ? bitfilePath : row.defaultValue.text;
        return object.addWithDefault(row.name, text, read, write);
    });
}

// Creates the row's object as Object, registers it (the map owns it from then
// on, also when a later step fails) and applies the row's form.
template <typename Object>
ViStatus defineAs(cvuDavuvBasicImpl& driver, ViSession vi, const IviAttributeRow& row,
                  const char* bitfilePath) {
    // When memory runs out the object is null and is still passed to registerAttribute, which has
    // to answer with an error, because the object is dereferenced right after a successful
    // registration.
    auto* object = new (std::nothrow) Object(vi, row.id, capabilityName(row.capability));
    StatusSequence sequence;
    if (!sequence.add(driver.registerAttribute(vi, object))) return sequence.result;
    sequence.add(applyForm(*object, vi, row, bitfilePath));
    return sequence.result;
}

// Maps the row's type and class to the C++ class to create. AuthFlag exists for the two integer
// types and Composite for Real64 alone. Any other pairing breaks out of the switch and is refused
// before an object is created.
ViStatus defineRow(cvuDavuvBasicImpl& driver, ViSession vi, const IviAttributeRow& row,
                   const char* bitfilePath) {
    const bool authFlag = row.objectClass == ObjectClass::AuthFlag;
    const bool composite = row.objectClass == ObjectClass::Composite;
    switch (row.type) {
        case ValueType::Int32:
            if (composite) break;
            return authFlag ? defineAs<tAPIAttributeAuthFlag<tAPIAttributeI32>>(driver, vi, row,
                                                                                bitfilePath)
                            : defineAs<tAPIAttributeI32>(driver, vi, row, bitfilePath);
        case ValueType::Int64:
            if (composite) break;
            return authFlag ? defineAs<tAPIAttributeAuthFlag<tAPIAttributeI64>>(driver, vi, row,
                                                                                bitfilePath)
                            : defineAs<tAPIAttributeI64>(driver, vi, row, bitfilePath);
        case ValueType::Real64:
            if (authFlag) break;
            return composite ? defineAs<tAPIAttributeComposite<tAPIAttributeR64>>(driver, vi, row,
                                                                                  bitfilePath)
                             : defineAs<tAPIAttributeR64>(driver, vi, row, bitfilePath);
        case ValueType::String:
            if (authFlag || composite) break;
            return defineAs<tAPIAttributeString>(driver, vi, row, bitfilePath);
        case ValueType::Boolean:
            if (authFlag || composite) break;
            return defineAs<tAPIAttributeBool>(driver, vi, row, bitfilePath);
        case ValueType::Session:
            if (authFlag || composite) break;
            return defineAs<tAPIAttributeSession>(driver, vi, row, bitfilePath);
        case ValueType::Addr:
            if (authFlag || composite) break;
            return defineAs<tAPIAttributeAddr>(driver, vi, row, bitfilePath);
    }
    return rowNotDefinable(vi);
}

}  // namespace

// Rows are handled strictly in the order of the span. If the third of five rows fails, the first
// two stay defined and the last two are not tried, so a caller must not take an error to mean that
// nothing was added.
ViStatus defineAttributeRows(cvuDavuvBasicImpl& driver, ViSession vi,
                             std::span<const IviAttributeRow> rows, const char* bitfilePath) {
    StatusSequence sequence;
    for (const IviAttributeRow& row : rows) {
        if (!sequence.add(defineRow(driver, vi, row, bitfilePath))) break;
    }
    return sequence.result;
}

// Runs the rows of the Bitfile section through the same walk as the table. The path becomes the
// default only of a row that has fromBitfile set.
ViStatus defineBitfilePathAttribute(cvuDavuvBasicImpl& driver, ViSession vi,
                                    const char* bitfilePath) {
    return defineAttributeRows(driver, vi, iviAttributeRows(Section::Bitfile), bitfilePath);
}

}  // namespace vuscopesdi::attributetable
