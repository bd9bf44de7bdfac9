// One row of the driver session's IVI attribute table: how an attribute is
// exposed to the IVI engine (registration form, object class, callbacks, flags,
// default, range table). The rows are data (IviAttributes.table), generated
// into C++ at build time by scripts/generate-ivi-attribute-table.
#pragma once

#include <cstdint>

namespace vuscopesdi::attributetable {

// Where the row is defined: before the table by the initialisation, by the
// table itself (rows 1 to 219), among the measurement attributes, or by the
// device-attribute step (rows 220 to 225).
enum class Section : std::uint8_t { Bitfile, Table, Measurement, Device };

enum class ValueType : std::uint8_t { Int32, Int64, Real64, String, Boolean, Session, Addr };

enum class Capability : std::uint8_t { None, Channel, P2PStreams };

// W: read, write and reset callbacks of the type; WSpecial: W with a special
// write callback; R0x4 / R0x10: read only with that flag added; R0x10Special:
// R0x10 with a special read callback; D: default, callbacks, range and flags
// given by the row; E: object only (the engine or the initialisation defines
// the attribute); M: a measurement attribute added with its default.
enum class Form : std::uint8_t { W, WSpecial, R0x4, R0x10, R0x10Special, D, E, M };

// The attribute object's class: the type's own, or one of the two wrappers
// (AuthFlag: always exported; Composite: never exported, reset in the engine).
enum class ObjectClass : std::uint8_t { Plain, AuthFlag, Composite };

enum class Callback : std::uint8_t {
    None,
    Typed,  // the device callback of the row's type
    MinSampleRate,
    TimePerRecord,
    TriggerSource,
    AcquisitionStartTime,
    NotSupported,
    MeasLowRef,
    MeasMidRef,
    MeasHighRef,
};

// UpTo: a ranged table from 0 to the row's limit.
enum class RangeTable : std::uint8_t { None, RefLevelUnits, UpTo };

// Further action of an E row, right after its object is registered.
enum class Action : std::uint8_t {
    None,
    DeviceCache,       // engine read/write callbacks of the device, reset callback on the object
    CheckSimulate,     // check callback refusing a change of the simulation state
    DeviceStringRead,  // engine read callback of the device
    SetNullAddress,    // value set to null with option 4
    SetFalse,          // value set to false with option 4
};

struct DefaultValue {
    std::int64_t integer;  // ViInt32, ViInt64, ViBoolean (0/1), ViSession
    double real;           // ViReal64
    const char* text;      // ViString, null when the row gives none
    bool fromBitfile;      // the path of the bitfile chosen at initialisation
};

struct IviAttributeRow {
    Section section;
    int number;        // 1 to 225 for table and device rows, 0 otherwise
    const char* name;  // null for an attribute the engine names
    std::uint32_t id;
    ValueType type;
    Capability capability;
    Form form;
    ObjectClass objectClass;
    DefaultValue defaultValue;
    Callback read;
    Callback write;
    bool resetThroughDevice;  // the reset callback goes to the device
    RangeTable range;
    double limit;               // UpTo: the largest value accepted, else 0
    std::uint32_t addedFlags;   // flags added after the add
    std::uint32_t engineFlags;  // flags of the engine attribute (0: not added by the driver)
    Action action;

    constexpr bool addedToEngine() const { return form != Form::E; }
};

}  // namespace vuscopesdi::attributetable
