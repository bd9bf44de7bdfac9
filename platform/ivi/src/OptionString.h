// The option string of a new session: "Key=Value" items separated by ','.
// Keys (without regard to case): Simulate, RangeCheck, QueryInstrStatus,
// Cache, RecordCoercions, InterchangeCheck (values 1/0, True/False,
// VI_TRUE/VI_FALSE) and DriverSetup, whose text runs to the next ','.
#pragma once

#include <string>

namespace ivistandin {

struct SessionOptions {
    bool rangeCheck = true;
    bool queryInstrStatus = false;
    bool cache = true;
    bool simulate = false;
    bool recordCoercions = false;
    bool interchangeCheck = false;
    std::string driverSetup;
};

// Fails with IVI_ERROR_BAD_OPTION_NAME for an unknown key or an item without
// '=', and IVI_ERROR_BAD_OPTION_VALUE for a value that is not a boolean.
// Empty items are skipped; a null string gives the defaults.
SessionOptions parseOptionString(const char* options);

}  // namespace ivistandin
