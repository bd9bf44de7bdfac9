// Compares the version text check with a second reading of its grammar:
// major(0-255).minor(0-15).update(0-15), a phase letter a, b, d or f and a
// build number (0-16383), numbers without leading zeros, anything after.
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>

#include "impexp/parser/VersionText.h"

namespace {

bool reference(const std::string& text) {
    static const std::regex form(
        R"(^(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)[abdf](0|[1-9][0-9]*))");
    std::smatch match;
    if (!std::regex_search(text, match, form)) return false;
    // A build number 0 followed by a digit has a leading zero.
    const size_t end = static_cast<size_t>(match.length(0));
    if (match[4].str() == "0" && end < text.size() && text[end] >= '0' && text[end] <= '9') {
        return false;
    }
    auto within = [&](int group, unsigned long maximum) {
        const std::string digits = match[group].str();
        return digits.size() <= 5 && std::stoul(digits) <= maximum;
    };
    return within(1, 255) && within(2, 15) && within(3, 15) && within(4, 16383);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text(bytes.c_str());  // up to the first NUL
    if (impexp::isValidVersionText(text.c_str()) != reference(text)) std::abort();
    return 0;
}
