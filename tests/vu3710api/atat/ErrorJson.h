// Test helper: runs a call that must raise a vuerr exception and reads the
// status it carries (code, error context, ordered data) back from its JSON.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/status/Exception.h"

namespace atat_test {

struct ErrorJson {
    int32_t code = 0;
    bool raised = false;
    bool hasJson = false;
    std::string file;
    int64_t line = -1;
    std::string component;
    std::string errorConstant;
    std::string translator;
    // One text per ordered-data entry: "usage <key>=<value> (<value_type>)"
    // or "comment <text>".
    std::vector<std::string> entries;
};

inline std::string memberText(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject() || !object.HasMember(name)) return {};
    const rapidjson::Value& value = object[name];
    if (value.IsString()) return value.GetString();
    if (value.IsUint64()) return std::to_string(value.GetUint64());
    if (value.IsInt64()) return std::to_string(value.GetInt64());
    return "?";
}

inline ErrorJson parseErrorJson(int32_t code, const char* json) {
    ErrorJson result;
    result.raised = true;
    result.code = code;
    if (json == nullptr) return result;
    rapidjson::Document document;
    document.Parse(json);
    if (document.HasParseError() || !document.IsObject()) {
        ADD_FAILURE() << "status JSON does not parse: " << json;
        return result;
    }
    result.hasJson = true;
    result.file = memberText(document, "file");
    if (document.HasMember("line") && document["line"].IsInt64()) {
        result.line = document["line"].GetInt64();
    }
    result.component = memberText(document, "component");
    result.errorConstant = memberText(document, "error_constant");
    result.translator = memberText(document, "translator");
    if (document.HasMember("translator_info") &&
        document["translator_info"].HasMember("ordered_data")) {
        for (const auto& entry : document["translator_info"]["ordered_data"].GetArray()) {
            const std::string type = memberText(entry, "type");
            if (type == "usage") {
                result.entries.push_back("usage " + memberText(entry, "usage") + "=" +
                                         memberText(entry, "value") + " (" +
                                         memberText(entry, "value_type") + ")");
            } else if (type == "comment") {
                result.entries.push_back("comment " + memberText(entry, "comment"));
            } else {
                result.entries.push_back(type);
            }
        }
    }
    return result;
}

template <typename Call>
ErrorJson captureError(Call&& call) {
    try {
        call();
    } catch (const vuerr::ExceptionBase& error) {
        return parseErrorJson(error.code(), error.status().jsonText());
    }
    ADD_FAILURE() << "the call raised no vuerr exception";
    return {};
}

inline std::string identifierUsage(uint32_t identifier) {
    return "usage kUsageTypeAttributeIdentifier=" + std::to_string(identifier) + " (uint32_t)";
}

inline std::string channelUsage(const std::string& channel) {
    return "usage kUsageTypeChannelName=" + channel + " (string)";
}

}  // namespace atat_test
