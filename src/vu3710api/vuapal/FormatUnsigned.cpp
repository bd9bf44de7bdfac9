/*
 * Writes an unsigned number as text behind a prefix naming its base, so that 5 in base 2 becomes
 * 2#101.
 */
#include "vuapal/FormatUnsigned.h"

#include "support/vuapal/NumberText.h"

namespace nVUAPAL000 {

char* formatUnsigned(char* buffer, uint64_t value, uint32_t base) noexcept {
    if (base < 2 || base > 36) base = 10;
    char* out = buffer;
    if (base == 16) {
        *out++ = '0';
        *out++ = 'x';
    } else if (base != 10) {
        out = unsignedToText(out, base, 10);
        *out++ = '#';
    }
    return unsignedToText(out, value, base);
}

}  // namespace nVUAPAL000
