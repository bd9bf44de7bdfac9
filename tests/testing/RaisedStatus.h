// Test helper: runs a call that must raise a vuerr exception and reads the
// status it carries back from its JSON: code, error context and one text per
// "ordered_data" entry, written by a function each test suite chooses.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/status/Exception.h"

namespace vutest {

struct RaisedStatus {
    int32_t code = 0;
    bool raised = false;
    bool hasJson = false;
    std::string file;
    int64_t line = -1;
    std::string component;
    std::string errorConstant;
    std::string translator;
    // Whether translator_info holds an "ordered_data" array (entries may be
    // empty either way).
    bool hasOrderedData = false;
    std::vector<std::string> entries;
};

// Writes one "ordered_data" entry as text.
using EntryText = std::string (*)(const rapidjson::Value& entry);

// A member as text: a string as it is, an integer in decimal, anything else
// "?"; empty when object has no such member.
inline std::string memberText(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject() || !object.HasMember(name)) return {};
    const rapidjson::Value& value = object[name];
    if (value.IsString()) return value.GetString();
    if (value.IsUint64()) return std::to_string(value.GetUint64());
    if (value.IsInt64()) return std::to_string(value.GetInt64());
    return "?";
}

inline RaisedStatus parseRaisedStatus(int32_t code, const char* json, EntryText entryText) {
    RaisedStatus result;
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
    if (document.HasMember("translator_info") && document["translator_info"].IsObject() &&
        document["translator_info"].HasMember("ordered_data") &&
        document["translator_info"]["ordered_data"].IsArray()) {
        result.hasOrderedData = true;
        for (const auto& entry : document["translator_info"]["ordered_data"].GetArray()) {
            result.entries.push_back(entryText(entry));
        }
    }
    return result;
}

template <typename Call>
RaisedStatus captureRaisedStatus(Call&& call, EntryText entryText) {
    try {
        call();
    } catch (const vuerr::ExceptionBase& error) {
        return parseRaisedStatus(error.code(), error.status().jsonText(), entryText);
    }
    ADD_FAILURE() << "the call raised no vuerr exception";
    return {};
}

}  // namespace vutest
