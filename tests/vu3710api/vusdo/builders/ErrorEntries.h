// Test helper: the JSON of a raised coercion error, with each "ordered_data"
// entry written back as compact text in its original member order, so that
// tests compare the exact shape the translator receives.
#pragma once

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <string>
#include <utility>

#include "testing/RaisedStatus.h"

namespace builders_test {

// entries holds each "ordered_data" entry as compact JSON.
using RaisedError = vutest::RaisedStatus;

inline std::string compact(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

template <typename Call>
RaisedError captureRaised(Call&& call) {
    return vutest::captureRaisedStatus(std::forward<Call>(call), compact);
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
