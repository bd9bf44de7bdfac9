// Output-terminal attributes hold a comma-separated list of terminals; a
// signal exported to one more terminal joins the list as a whole entry.
#pragma once

#include <string_view>

#include "ivi.h"

namespace vuscopecommon {

// The text of an output-terminal attribute that routes to no terminal.
inline constexpr const char* kNoSourceTerminal = "VAL_NO_SOURCE";

// Whether terminal is one whole entry of the comma-separated list (entries
// compared without the blanks around them).
bool listHasTerminal(std::string_view list, std::string_view terminal) noexcept;

// Adds terminal to the list of output-terminal attribute id: "VAL_NO_SOURCE"
// replaces the list; a terminal already listed writes nothing; a list of
// "VAL_NO_SOURCE" or nothing becomes the terminal alone; otherwise the
// terminal is appended after a comma. A null or empty terminal, or one with a
// comma, is refused with 0xBFFA0010 and nothing is written; 0xBFFF003C when the
// joined text cannot be built. The write's error, else the first warning of
// read and write, else 0.
ViStatus addOutputTerminal(ViSession vi, ViAttr id, ViConstString terminal);

}  // namespace vuscopecommon
