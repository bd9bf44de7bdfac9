// Hands a rendered document to a caller's buffer.
#pragma once

#include <cstdint>
#include <string>

namespace impexp {

// Renders first; then a negative size raises 0xBFFA0010 ("size"), size 0
// returns the needed size (length + 1), a null buffer raises 0xBFFA0010
// ("configuration"), a short buffer 0xBFFA87B5 (size, needed); else copies
// the text and its NUL and returns 0. The buffer is untouched on failure.
template <typename Render>
int32_t copyToCallerBuffer(Render&& render, int32_t size, char* configuration);

[[noreturn]] void raiseInvalidParameter(const char* source, uint32_t line, const char* name);
int32_t copyTextToCallerBuffer(const std::string& text, int32_t size, char* configuration);

template <typename Render>
int32_t copyToCallerBuffer(Render&& render, int32_t size, char* configuration) {
    const std::string text = render();
    return copyTextToCallerBuffer(text, size, configuration);
}

}  // namespace impexp
