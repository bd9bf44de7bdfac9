// The number in the result text of the system-configuration library's
// self-calibration: the whole text, or a label, ':' and the number.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vuscopesdi {

// Reads the number from the first length characters of text (stopping early
// at a NUL): optional white space, an optional sign and decimal digits that
// fit an int32, optional white space. Without a number in the whole text, the
// part after the last ':' is tried. False when neither holds one.
bool parseSelfCalibrationResult(const wchar_t* text, size_t length, int32_t* number) noexcept;

}  // namespace vuscopesdi
