// Text helpers shared by the driver's grammars: ASCII case-insensitive search
// and comparison, trimming, the tag/value tokenizer of DriverSetup texts and
// the strict decimal and boolean conversions of option values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "support/status/Status.h"
#include "support/vuhtl/String.h"

namespace vuslid {

inline constexpr size_t npos = static_cast<size_t>(-1);

// A blank of the channel and index grammars: a byte 1..127 for which isspace holds.
bool isBlank(char c) noexcept;
// A character of a channel name: ASCII letter or digit, '_' or '!'.
bool isNameChar(char c) noexcept;
// First position at or after from that is not a blank.
size_t skipBlanks(std::string_view text, size_t from) noexcept;

// Whether position starts an item of a DriverSetup text: the text's start, or
// a ';' before it with only blanks between.
bool atItemStart(std::string_view text, size_t position) noexcept;

// Drops leading and trailing space, tab, CR and LF (vertical tab and form feed stay).
std::string_view trimView(std::string_view text) noexcept;
void trim(vuhtl::String& text) noexcept;

// First position at or after from where text (or c) occurs ignoring ASCII case; npos if none.
size_t findNoCase(std::string_view in, std::string_view text, size_t from = 0) noexcept;
size_t findCharNoCase(std::string_view in, char c, size_t from = 0) noexcept;
// Three-way and whole-text comparison ignoring ASCII case.
int compareNoCase(std::string_view a, std::string_view b) noexcept;
bool equalsNoCase(std::string_view a, std::string_view b) noexcept;

// The trimmed characters from position up to the next stop character (or end);
// position moves past the stop character (or to end). An empty token raises
// 0xBFFA004C and returns false.
bool nextToken(std::string_view text, size_t& position, size_t end, char stop,
               std::string_view& token, vuerr::Status& status) noexcept;

// Strict conversions of an already trimmed value; a text they refuse raises
// 0xBFFA004C and gives 0 (false). Only decimal digits are accepted, with one
// leading '-' for the signed forms; values outside the type are refused.
uint64_t parseUInt64(std::string_view text, vuerr::Status& status) noexcept;
int64_t parseInt64(std::string_view text, vuerr::Status& status) noexcept;
uint32_t parseUInt32(std::string_view text, vuerr::Status& status) noexcept;
int32_t parseInt32(std::string_view text, vuerr::Status& status) noexcept;
// "1", "VI_TRUE", "true" and "0", "VI_FALSE", "false", ignoring ASCII case.
bool parseBoolean(std::string_view text, vuerr::Status& status) noexcept;

// Copies at most size - 1 characters and a NUL into buffer (nothing when size is 0).
void copyToFixedBuffer(std::string_view text, char* buffer, size_t size) noexcept;

}  // namespace vuslid
