// Terminal value names ("VAL_PFI_1", "VAL_LBUS_0", "VAL_NO_SOURCE", ...) as
// the scope session's terminal attributes hold them, and their translation to
// the terminal names the route-control library knows on the device.
#pragma once

#include <boost/function.hpp>
#include <set>
#include <string>

#include "atat/attributes/CaseInsensitiveLess.h"

namespace vusdo {

// Terminal names compared ignoring case; of two names that differ only in
// case, the one inserted first stays with its spelling.
using TerminalSet = std::set<std::string, atat::CaseInsensitiveLess>;

// Maps a terminal value name before deviceTerminalName; each device supplies
// its own (the routes keep copies).
using TerminalNameMapper = boost::function<std::string(const std::string&)>;

// The device terminal of a value name (whole text, case-sensitive): the
// value names of PFI, AUX0/PFI, PXI trigger (LBUS, TTL, ECL) and star lines
// give their terminal, "VAL_IMMEDIATE" and "VAL_NO_SOURCE" give "" (no
// terminal), and any other text comes back unchanged.
std::string deviceTerminalName(const std::string& valueName);

// True for the names without terminal ("VAL_IMMEDIATE", "VAL_NO_SOURCE").
bool isNoTerminal(const std::string& valueName);

// The items of a comma-separated list, as written (not trimmed), leaving
// out empty items and the names without terminal.
TerminalSet parseTerminalList(const std::string& list);

}  // namespace vusdo
