// Text helpers shared by initialisation, channel retargeting and the document:
// comma-separated lists and whitespace trimming.
#pragma once

#include <string>
#include <vector>

// The entries of a comma-separated text, each trimmed of the global locale's
// blanks. Without keepEmpty, empty and blank entries are left out. A null or
// empty text gives no entry.
std::vector<std::string> splitCommaSeparated(const char* text, bool keepEmpty);

namespace impexp {

// Removes tab, line feed, vertical tab, form feed, carriage return and space
// from both ends, whatever the locale; any other byte ends the trim.
void trimWhitespace(std::string& text);

}  // namespace impexp
