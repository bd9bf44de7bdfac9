/*
 * Translates terminal value names by two tables: exact names first, then a prefix followed by one
 * digit. Text that matches neither passes through, so names that are already device terminals can
 * be given too. isNoTerminal and parseTerminalList rest on the same translation.
 */
#include "vusdo/expert/TerminalNames.h"

#include <boost/tokenizer.hpp>
#include <string_view>

namespace vusdo {

namespace {

// Value names made of a prefix and one digit, each naming the terminal of
// the same digit under another prefix.
struct NumberedName {
    std::string_view valuePrefix;
    std::string_view terminalPrefix;
    // Inclusive upper bound of the digit; the lower bound is '0'.
    char lastDigit;
};
constexpr NumberedName kNumberedNames[] = {
    {"VAL_PFI_", "PFI", '7'},
    {"VAL_AUX_0_PFI_", "AUX0/PFI", '7'},
    {"VAL_LBUS_", "PXI_Trig", '7'},
    {"VAL_TTL", "PXI_Trig", '7'},
};

struct FixedName {
    std::string_view valueName;
    std::string_view terminal;
};
constexpr FixedName kFixedNames[] = {
    {"VAL_IMMEDIATE", ""},     {"VAL_NO_SOURCE", ""},        {"VAL_ECL0", "PXI_Trig5"},
    {"VAL_ECL1", "PXI_Trig6"}, {"VAL_PXI_STAR", "PXI_Star"},
};

}  // namespace

std::string deviceTerminalName(const std::string& valueName) {
    const std::string_view name(valueName);
    for (const FixedName& fixed : kFixedNames) {
        if (name == fixed.valueName) return std::string(fixed.terminal);
    }
    for (const NumberedName& numbered : kNumberedNames) {
        // The length test comes first, so an empty name never reaches back(). It also rejects
        // longer numbers: "VAL_PFI_10" has ten characters where nine are needed and comes back
        // unchanged.
        if (name.size() == numbered.valuePrefix.size() + 1 &&
            name.substr(0, numbered.valuePrefix.size()) == numbered.valuePrefix &&
            name.back() >= '0' && name.back() <= numbered.lastDigit) {
            std::string terminal(numbered.terminalPrefix);
            terminal += name.back();
            return terminal;
        }
    }
    return valueName;
}

// An empty text counts as well, since the translation returns it unchanged.
bool isNoTerminal(const std::string& valueName) {
    return deviceTerminalName(valueName).empty();
}

TerminalSet parseTerminalList(const std::string& list) {
    TerminalSet terminals;
    if (list.empty()) return terminals;
    const boost::char_separator<char> separator(",");
    for (const std::string& item : boost::tokenizer<boost::char_separator<char>>(list, separator)) {
        // The item is stored untranslated, so "VAL_PFI_1" stays "VAL_PFI_1" in the set.
        if (!isNoTerminal(item)) terminals.insert(item);
    }
    return terminals;
}

}  // namespace vusdo
