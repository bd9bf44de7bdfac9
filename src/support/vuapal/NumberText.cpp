/*
 * Turns a number into digits by repeated division, lowest digit first, then reverses them in
 * place.
 */
#include "support/vuapal/NumberText.h"

#include <algorithm>

namespace nVUAPAL000 {

char* unsignedToText(char* buffer, uint64_t value, uint32_t base) noexcept {
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    base = std::clamp<uint32_t>(base, 2, 36);
    char* end = buffer;
    // Runs once even for 0, which gives "0".
    do {
        *end++ = kDigits[value % base];
        value /= base;
    } while (value != 0);
    std::reverse(buffer, end);
    *end = '\0';
    return end;
}

}  // namespace nVUAPAL000
