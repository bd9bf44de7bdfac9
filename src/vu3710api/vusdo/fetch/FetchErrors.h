// The status codes of the fetch data path and how it raises them.
#pragma once

#include <cstdint>

namespace vusdo::fetchErrors {

// The write position lies beyond the destination arrays.
inline constexpr int32_t kWritePositionBeyondEnd = static_cast<int32_t>(0xBFFA8601u);
// More channels than per-channel modifiers.
inline constexpr int32_t kTooFewModifiers = static_cast<int32_t>(0xBFFA8602u);
// A null data, buffer or modifier pointer.
inline constexpr int32_t kNullPointer = static_cast<int32_t>(0xBFFA8604u);
// A raw sample width other than 1, 2, 4 or 8 bytes.
inline constexpr int32_t kUnsupportedSampleWidth = static_cast<int32_t>(0xBFFA8607u);
// A block for no channel.
inline constexpr int32_t kNoChannels = static_cast<int32_t>(0xBFFA8611u);

// Raises code with the error constant "error" and this library's translator.
[[noreturn]] void raiseConversionError(int32_t code, uint32_t line);

// Raises the invalid-parameter platform code (-52005) with the English
// explanation under "vusdo_debug".
[[noreturn]] void raiseInvalidParameter(const char* explanation, uint32_t line);

}  // namespace vusdo::fetchErrors
