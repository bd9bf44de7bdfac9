/*
 * Gives a new session its starting attributes from one static table, then overwrites some of the
 * defaults with the parsed options and the driver prefix. The order matters, because storeDirect
 * looks an attribute up by its ID and so needs it added first. The table is shared by all
 * sessions, while each session gets Attribute objects of its own built from the rows.
 */
#include "InherentAttributes.h"

#include <memory>
#include <vector>

namespace ivistandin {
namespace {

// Marks rows that users may not write. The engine still fills two of them below, since storeDirect
// assigns the value without looking at the flags.
constexpr IviAttrFlags kEngineOwned = IVI_VAL_NOT_USER_WRITABLE;
constexpr IviAttrFlags kHidden = IVI_VAL_HIDDEN;

struct InherentAttribute {
    ViAttr id;
    const char* name;
    // Each default spells out its type, as in ViBoolean{VI_TRUE} or ViInt32{0}, so that the Value
    // is built from the type meant for the attribute and not from whatever type a bare literal
    // has.
    Value defaultValue;
    IviAttrFlags flags;
};

// Returns the first row and puts the number of rows in count. The static local is built once, on
// the first call, even when several threads arrive together; later calls just read it.
const InherentAttribute* inherentTable(std::size_t& count) {
    // Never destroyed, as every table a call reads (calls from exit handlers).
    static const std::vector<InherentAttribute>& kTable = *new const std::vector<InherentAttribute>{
        {IVI_ATTR_RANGE_CHECK, "IVI_ATTR_RANGE_CHECK", ViBoolean{VI_TRUE}, 0},
        {IVI_ATTR_QUERY_INSTRUMENT_STATUS, "IVI_ATTR_QUERY_INSTRUMENT_STATUS", ViBoolean{VI_FALSE}, 0},
        {IVI_ATTR_CACHE, "IVI_ATTR_CACHE", ViBoolean{VI_TRUE}, 0},
        {IVI_ATTR_SIMULATE, "IVI_ATTR_SIMULATE", ViBoolean{VI_FALSE}, 0},
        {IVI_ATTR_RECORD_COERCIONS, "IVI_ATTR_RECORD_COERCIONS", ViBoolean{VI_FALSE}, 0},
        {IVI_ATTR_DRIVER_SETUP, "IVI_ATTR_DRIVER_SETUP", std::string(), kEngineOwned},
        {IVI_ATTR_INTERCHANGE_CHECK, "IVI_ATTR_INTERCHANGE_CHECK", ViBoolean{VI_FALSE}, 0},
        {IVI_ATTR_SPY, "IVI_ATTR_SPY", ViBoolean{VI_FALSE}, 0},
        {IVI_ATTR_USE_SPECIFIC_SIMULATION, "IVI_ATTR_USE_SPECIFIC_SIMULATION", ViBoolean{VI_FALSE}, 0},
        {IVI_ATTR_PRIMARY_ERROR, "IVI_ATTR_PRIMARY_ERROR", ViInt32{0}, kEngineOwned},
        {IVI_ATTR_SECONDARY_ERROR, "IVI_ATTR_SECONDARY_ERROR", ViInt32{0}, kEngineOwned},
        {IVI_ATTR_ERROR_ELABORATION, "IVI_ATTR_ERROR_ELABORATION", std::string(), kEngineOwned},
        {IVI_ATTR_CHANNEL_COUNT, "IVI_ATTR_CHANNEL_COUNT", ViInt32{0}, kEngineOwned},
        {IVI_ATTR_SPECIFIC_DRIVER_PREFIX, "IVI_ATTR_SPECIFIC_DRIVER_PREFIX", std::string(), kEngineOwned},
        {IVI_ATTR_IO_RESOURCE_DESCRIPTOR, "IVI_ATTR_IO_RESOURCE_DESCRIPTOR", std::string(), kEngineOwned},
        {IVI_ATTR_LOGICAL_NAME, "IVI_ATTR_LOGICAL_NAME", std::string(), kEngineOwned},
        {IVI_ATTR_IO_SESSION, "IVI_ATTR_IO_SESSION", ViSession{0}, kHidden},
        {IVI_ATTR_SUPPORTED_INSTRUMENT_MODELS, "IVI_ATTR_SUPPORTED_INSTRUMENT_MODELS", std::string(), kEngineOwned},
        {IVI_ATTR_GROUP_CAPABILITIES, "IVI_ATTR_GROUP_CAPABILITIES", std::string(), kEngineOwned},
        {IVI_ATTR_FUNCTION_CAPABILITIES, "IVI_ATTR_FUNCTION_CAPABILITIES", std::string(), kEngineOwned},
        {IVI_ATTR_ENGINE_MAJOR_VERSION, "IVI_ATTR_ENGINE_MAJOR_VERSION", ViInt32{2}, kEngineOwned},
        {IVI_ATTR_ENGINE_MINOR_VERSION, "IVI_ATTR_ENGINE_MINOR_VERSION", ViInt32{0}, kEngineOwned},
        {IVI_ATTR_SPECIFIC_DRIVER_MAJOR_VERSION, "IVI_ATTR_SPECIFIC_DRIVER_MAJOR_VERSION", ViInt32{0}, kEngineOwned},
        {IVI_ATTR_SPECIFIC_DRIVER_MINOR_VERSION, "IVI_ATTR_SPECIFIC_DRIVER_MINOR_VERSION", ViInt32{0}, kEngineOwned},
        {IVI_ATTR_INSTRUMENT_FIRMWARE_REVISION, "IVI_ATTR_INSTRUMENT_FIRMWARE_REVISION", std::string(), kEngineOwned},
        {IVI_ATTR_INSTRUMENT_MANUFACTURER, "IVI_ATTR_INSTRUMENT_MANUFACTURER", std::string(), kEngineOwned},
        {IVI_ATTR_INSTRUMENT_MODEL, "IVI_ATTR_INSTRUMENT_MODEL", std::string(), kEngineOwned},
        {IVI_ATTR_SPECIFIC_DRIVER_VENDOR, "IVI_ATTR_SPECIFIC_DRIVER_VENDOR", std::string(), kEngineOwned},
        {IVI_ATTR_SPECIFIC_DRIVER_DESCRIPTION, "IVI_ATTR_SPECIFIC_DRIVER_DESCRIPTION", std::string(), kEngineOwned},
        {IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MAJOR_VERSION, "IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MAJOR_VERSION", ViInt32{0}, kEngineOwned},
        {IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MINOR_VERSION, "IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MINOR_VERSION", ViInt32{0}, kEngineOwned},
        {IVI_ATTR_SPECIFIC_DRIVER_REVISION, "IVI_ATTR_SPECIFIC_DRIVER_REVISION", std::string(), kEngineOwned},
        {IVI_ATTR_ENGINE_REVISION, "IVI_ATTR_ENGINE_REVISION", std::string("2.0 (stand-in)"), kEngineOwned},
        {IVI_ATTR_OPC_CALLBACK, "IVI_ATTR_OPC_CALLBACK", ViAddr{nullptr}, kHidden},
        {IVI_ATTR_DEFER_UPDATE, "IVI_ATTR_DEFER_UPDATE", ViBoolean{VI_FALSE}, kHidden},
    };
    // Count and pointer come from the same const vector, which is never resized or destroyed, so
    // the caller may keep the pointer.
    count = kTable.size();
    return kTable.data();
}

}  // namespace

void addInherentAttributes(Session& session, const char* driverPrefix, const SessionOptions& options) {
    std::size_t count = 0;
    const InherentAttribute* table = inherentTable(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The rows are const, so what one session stores later cannot change the defaults that the
        // next one starts with.
        session.attributes().add(std::make_unique<Attribute>(table[i].id, table[i].name,
                                                             table[i].defaultValue, table[i].flags, ""));
    }
    // storeDirect replaces the whole Value, so the casts matter: they turn a C++ bool into the
    // ViBoolean that the row's default has. With options.simulate true, for example, the VI_FALSE
    // from the table becomes ViBoolean(true). Switches without a field in SessionOptions, such as
    // IVI_ATTR_SPY, keep their table default.
    session.storeDirect(IVI_ATTR_RANGE_CHECK, ViBoolean(options.rangeCheck));
    session.storeDirect(IVI_ATTR_QUERY_INSTRUMENT_STATUS, ViBoolean(options.queryInstrStatus));
    session.storeDirect(IVI_ATTR_CACHE, ViBoolean(options.cache));
    session.storeDirect(IVI_ATTR_SIMULATE, ViBoolean(options.simulate));
    session.storeDirect(IVI_ATTR_RECORD_COERCIONS, ViBoolean(options.recordCoercions));
    session.storeDirect(IVI_ATTR_INTERCHANGE_CHECK, ViBoolean(options.interchangeCheck));
    session.storeDirect(IVI_ATTR_DRIVER_SETUP, options.driverSetup);
    // A null prefix is stored as an empty text, because building a std::string from a null pointer
    // is undefined.
    session.storeDirect(IVI_ATTR_SPECIFIC_DRIVER_PREFIX, std::string(driverPrefix ? driverPrefix : ""));
}

}  // namespace ivistandin
