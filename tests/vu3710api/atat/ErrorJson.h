// Test helper: runs a call that must raise a vuerr exception and reads the
// status it carries (code, error context, ordered data) back from its JSON.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "testing/RaisedStatus.h"

namespace atat_test {

// entries holds one text per ordered-data entry:
// "usage <key>=<value> (<value_type>)" or "comment <text>".
using ErrorJson = vutest::RaisedStatus;

inline std::string entryText(const rapidjson::Value& entry) {
    using vutest::memberText;
    const std::string type = memberText(entry, "type");
    if (type == "usage") {
        return "usage " + memberText(entry, "usage") + "=" + memberText(entry, "value") + " (" +
               memberText(entry, "value_type") + ")";
    }
    if (type == "comment") return "comment " + memberText(entry, "comment");
    return type;
}

template <typename Call>
ErrorJson captureError(Call&& call) {
    return vutest::captureRaisedStatus(std::forward<Call>(call), entryText);
}

inline std::string identifierUsage(uint32_t identifier) {
    return "usage kUsageTypeAttributeIdentifier=" + std::to_string(identifier) + " (uint32_t)";
}

inline std::string channelUsage(const std::string& channel) {
    return "usage kUsageTypeChannelName=" + channel + " (string)";
}

}  // namespace atat_test
