// Fuzz target of the self-calibration result text: the input is read as wide
// characters without a terminating NUL; a number, when found, must be one the
// text spells out.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vuDavuvSDI/SelfCalibrationResult.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t count = size / sizeof(wchar_t);
    std::vector<wchar_t> text(count);
    if (count > 0) std::memcpy(text.data(), data, count * sizeof(wchar_t));
    int32_t number = 0;
    if (!vuscopesdi::parseSelfCalibrationResult(text.data(), count, &number)) return 0;
    // A found number's last digit is in the text.
    const wchar_t last = static_cast<wchar_t>(L'0' + (number < 0 ? -(number % 10) : number % 10));
    bool seen = false;
    for (size_t i = 0; i < count && text[i] != L'\0'; ++i) seen = seen || text[i] == last;
    if (!seen) std::abort();
    return 0;
}
