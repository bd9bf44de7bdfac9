/*
 * Walks the option string item by item and fills a SessionOptions that starts with the struct's
 * defaults, so a key left out keeps its default. DriverSetup is stored as text, and the other keys
 * go through a table of boolean fields. The first bad item throws, so the caller never receives a
 * partly filled result.
 */
#include "OptionString.h"

#include <string_view>

#include "EngineError.h"
#include "NameList.h"

namespace ivistandin {
namespace {

bool parseBoolean(std::string_view text) {
    for (const char* yes : {"1", "true", "vi_true"})
        if (equalsIgnoringCase(text, yes)) return true;
    for (const char* no : {"0", "false", "vi_false"})
        if (equalsIgnoringCase(text, no)) return false;
    // An empty value, as in "Cache=", matches no spelling and ends here.
    throw EngineError(IVI_ERROR_BAD_OPTION_VALUE);
}

}  // namespace

SessionOptions parseOptionString(const char* options) {
    SessionOptions parsed;
    if (options == nullptr) return parsed;
    std::string_view rest(options);
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const auto item = trimName(rest.substr(0, comma));
        // Moves past the item before anything can skip it, so that each continue below still makes
        // progress.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (item.empty()) continue;
        // Just the first '=' splits the item: "DriverSetup=Model=5" gives the value "Model=5".
        const auto equals = item.find('=');
        if (equals == std::string_view::npos) throw EngineError(IVI_ERROR_BAD_OPTION_NAME);
        const auto key = trimName(item.substr(0, equals));
        const auto value = trimName(item.substr(equals + 1));
        if (equalsIgnoringCase(key, "DriverSetup")) {
            parsed.driverSetup = value;
            continue;
        }
        struct Flag {
            const char* key;
            // A pointer to member lets one loop set whichever field the key names. When a key is
            // repeated, or both coercion keys appear, the last one in the string wins.
            bool SessionOptions::*field;
        };
        static constexpr Flag kFlags[] = {
            {"Simulate", &SessionOptions::simulate},
            {"RangeCheck", &SessionOptions::rangeCheck},
            {"QueryInstrStatus", &SessionOptions::queryInstrStatus},
            {"Cache", &SessionOptions::cache},
            {"RecordCoercions", &SessionOptions::recordCoercions},
            {"RecordValueCoercions", &SessionOptions::recordCoercions},
            {"InterchangeCheck", &SessionOptions::interchangeCheck},
        };
        bool known = false;
        for (const auto& flag : kFlags) {
            if (equalsIgnoringCase(key, flag.key)) {
                parsed.*flag.field = parseBoolean(value);
                known = true;
                break;
            }
        }
        if (!known) throw EngineError(IVI_ERROR_BAD_OPTION_NAME);
    }
    return parsed;
}

}  // namespace ivistandin
