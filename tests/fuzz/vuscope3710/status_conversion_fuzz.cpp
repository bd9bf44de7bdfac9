// Fuzz target of the device status conversion: a code (first four bytes), a
// resource descriptor (up to the first NUL) and a context text (the rest).
// A non-zero code always comes back non-zero and recorded; a wrapped foreign
// error's context still parses as a JSON object.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/status/Status.h"
#include "fuzz/vuscope3710/DriverSessionFuzzing.h"
#include "vuDavuvSDI/ErrorConverter.h"


namespace {

bool isObject(const char* text) {
    if (text == nullptr) return false;
    jsonz_ValueInfo info;
    const char* end = jsonz_parse(text, &info);
    if (end == nullptr || info.kind != jsonz_kindObject) return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    return *end == '\0';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    int32_t code = 0;
    std::memcpy(&code, data, 4);
    const std::string rest(reinterpret_cast<const char*>(data) + 4, size - 4);
    const size_t split = rest.find('\0');
    const std::string descriptor = rest.substr(0, split);
    const std::string context = split == std::string::npos ? std::string() : rest.substr(split + 1);

    const ViSession vi = fuzzDriverSession(nullptr);
    Ivi_ClearErrorInfo(vi);
    Ivi_SetAttributeViString(vi, "", 1050304, 0, descriptor.c_str());
    Ivi_ClearErrorInfo(vi);

    vuerr::Status status;
    status.code = code;
    if (!context.empty()) status.resetJson(context.c_str());
    const int32_t result = vuscopesdi::convertStatus(vi, status);
    if ((code == 0) != (result == 0)) std::abort();
    if (result != status.code) std::abort();
    const uint32_t range = static_cast<uint32_t>(result) >> 16;
    if (result < 0 && range != 0xBFFAu && range != 0xBFFFu) std::abort();  // a foreign error stayed
    if (result == static_cast<int32_t>(0xBFFA4001u) && code != result &&
        std::strstr(status.json != nullptr ? status.json : "", "nested_error") != nullptr &&
        !isObject(status.json)) {
        std::abort();
    }
    if (code != 0) {
        ViStatus primary = 0;
        ViChar elaboration[1024];
        std::memset(elaboration, 'x', sizeof elaboration);
        Ivi_GetErrorInfo(vi, &primary, nullptr, elaboration);
        if (primary != result) std::abort();
        if (std::memchr(elaboration, '\0', sizeof elaboration) == nullptr) std::abort();
    }
    status.release();
    return 0;
}
