// Test helper: the code and JSON context of the vuerr exception a call raises.
#pragma once

#include <cstdint>
#include <string>

#include "support/status/Exception.h"

namespace vumrecacq_test {

struct Raised {
    int32_t code = 0;
    std::string json;
    bool has(const std::string& text) const { return json.find(text) != std::string::npos; }
};

template <typename Call>
Raised raisedBy(Call&& call) {
    Raised result;
    try {
        call();
    } catch (const vuerr::ExceptionBase& error) {
        result.code = error.code();
        if (error.status().jsonText() != nullptr) result.json = error.status().jsonText();
    }
    return result;
}

inline std::string debugMember(const char* message) {
    return std::string("\"vumrecacq_debug\":\"") + message + "\"";
}

}  // namespace vumrecacq_test
