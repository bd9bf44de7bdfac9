// The two forms of terminal and signal names in routes: the fully qualified
// name ("/" + device + "/" + terminal) that the route-control library takes,
// and the key (the name's full Unicode case fold) under which routes are
// kept, so that names differing only in case are one terminal.
#pragma once

#include <string>
#include <string_view>

namespace rocout {

// Trims name; an empty result stays empty. A trimmed name longer than 3
// characters that starts with "/" and has a second "/" later is already
// qualified and returned as it is; any other name N becomes
// "/" + device + "/" + N.
std::string qualifyTerminalName(const std::string& device, std::string_view name);

// The case fold of name, decoded leniently from UTF-8 (never reading past its
// end) and encoded again as UTF-8; compared byte by byte.
std::string routeKey(std::string_view name);

}  // namespace rocout
