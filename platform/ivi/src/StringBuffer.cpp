/*
 * Copies texts into buffers of a given size, cutting off what does not fit and ending whatever is
 * written with a NUL.
 */
#include "StringBuffer.h"

#include <climits>
#include <cstring>

namespace ivistandin {

ViStatus copyToBuffer(std::string_view text, ViInt32 size, ViChar* buffer) noexcept {
    const std::size_t needed = text.size() + 1;
    // Capped so that the cast cannot turn a huge size negative.
    const ViStatus neededStatus = needed > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<ViStatus>(needed);
    if (size == 0 || buffer == nullptr) return neededStatus;
    if (size < 0 || static_cast<std::size_t>(size) >= needed) {
        std::memcpy(buffer, text.data(), text.size());
        buffer[text.size()] = '\0';
        return VI_SUCCESS;
    }
    // "volts" with size 4 needs 6: "vol" and the NUL are written, and 6 is returned.
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(size) - 1);
    buffer[size - 1] = '\0';
    return neededStatus;
}

void copyBounded(std::string_view text, ViChar* buffer, std::size_t capacity) noexcept {
    if (buffer == nullptr || capacity == 0) return;
    const std::size_t length = text.size() < capacity ? text.size() : capacity - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

}  // namespace ivistandin
