// Test helper: the JSON of a raised coercion error, with each "ordered_data"
// entry written back as compact text in its original member order, so that
// tests compare the exact shape the translator receives.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/status/Exception.h"

namespace builders_test {

struct RaisedError {
    int32_t code = 0;
    std::string errorConstant;
    std::string file;
    int64_t line = -1;
    std::string component;
    std::string translator;
    std::vector<std::string> entries;
};

inline std::string compact(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

inline std::string stringMember(const rapidjson::Value& object, const char* name) {
    if (!object.HasMember(name) || !object[name].IsString()) return {};
    return object[name].GetString();
}

inline RaisedError parseRaised(int32_t code, const char* json) {
    RaisedError result;
    result.code = code;
    if (json == nullptr) return result;
    rapidjson::Document document;
    document.Parse(json);
    if (document.HasParseError() || !document.IsObject()) {
        ADD_FAILURE() << "status JSON does not parse: " << json;
        return result;
    }
    result.errorConstant = stringMember(document, "error_constant");
    result.file = stringMember(document, "file");
    if (document.HasMember("line") && document["line"].IsInt64()) {
        result.line = document["line"].GetInt64();
    }
    result.component = stringMember(document, "component");
    result.translator = stringMember(document, "translator");
    if (document.HasMember("translator_info") &&
        document["translator_info"].HasMember("ordered_data")) {
        for (const auto& entry : document["translator_info"]["ordered_data"].GetArray()) {
            result.entries.push_back(compact(entry));
        }
    }
    return result;
}

template <typename Call>
RaisedError captureRaised(Call&& call) {
    try {
        call();
    } catch (const vuerr::ExceptionBase& error) {
        return parseRaised(error.code(), error.status().jsonText());
    }
    ADD_FAILURE() << "the call raised no vuerr exception";
    return {};
}

inline std::string usage(const std::string& key, const std::string& valueJson,
                         const std::string& valueTypeJson) {
    return R"({"type":"usage","usage":")" + key + R"(","value":)" + valueJson +
           R"(,"value_type":)" + valueTypeJson + "}";
}

inline std::string identifierUsage(uint32_t identifier) {
    return usage("kUsageTypeAttributeIdentifier", std::to_string(identifier), R"("uint32_t")");
}

inline std::string channelUsage(const std::string& channel) {
    return usage("kUsageTypeChannelName", "\"" + channel + "\"", R"("string")");
}

inline std::string doubleUsage(const std::string& key, const std::string& text) {
    return usage(key, "\"" + text + "\"", R"("float")");
}

inline std::string enumType(uint32_t id) {
    return R"({"type":"enum","id":)" + std::to_string(id) + R"(,"value_type":"int32_t"})";
}

}  // namespace builders_test
