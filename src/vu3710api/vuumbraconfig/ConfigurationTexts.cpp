/*
 * Turns numeric configuration codes into display texts. Each public function hands its own
 * constant table to one shared, bounds-checked lookup, so the functions differ only in the table
 * they use.
 */
#include "vuumbraconfig/ConfigurationTexts.h"

#include <array>
#include <span>

namespace vuumbraconfig {

namespace {

// The text of code in a table indexed by code, or "" outside it.
std::string textOf(std::span<const char* const> texts, int32_t code) {
    // The sign is tested before the cast, as a negative code would become a huge index. For a
    // table of three, codes 0 to 2 are looked up, while -1 and 3 give the empty string.
    if (code < 0 || static_cast<size_t>(code) >= texts.size()) return {};
    return texts[static_cast<size_t>(code)];
}

// The position is the code, so entries must not be reordered. Code 0 is a placeholder without a
// text: 1 gives "DC", 2 gives "AC".
constexpr std::array<const char*, 3> kCouplings{"", "DC", "AC"};
constexpr std::array<const char*, 3> kImpedances{"", "50 ohm", "1M ohm"};
constexpr std::array<const char*, 3> kExternalClockSources{"Clock In", "PXIe_DStarA",
                                                           "AUX 0/Clock In"};
// Not interchangeable with the external sources: "Clock In" is code 1 here but 0 there, because
// "None" takes the first place.
constexpr std::array<const char*, 4> kReferenceClockSources{"None", "Clock In", "PXI Clock",
                                                            "AUX 0/Clock In"};
constexpr std::array<const char*, 3> kClockTypes{"None", "ADC Clock", "PLL Reference Clock"};
constexpr std::array<const char*, 3> kExportedClocks{"Do Not Export", "Clock Out",
                                                     "AUX 0/Clock Out"};

}  // namespace

std::string couplingToText(int32_t coupling) {
    return textOf(kCouplings, coupling);
}

std::string impedanceToText(int32_t impedance) {
    return textOf(kImpedances, impedance);
}

std::string externalClockSourceToText(int32_t source) {
    return textOf(kExternalClockSources, source);
}

std::string referenceClockSourceToText(int32_t source) {
    return textOf(kReferenceClockSources, source);
}

std::string clockTypeToText(int32_t clock) {
    return textOf(kClockTypes, clock);
}

std::string exportedClockToText(int32_t terminal) {
    return textOf(kExportedClocks, terminal);
}

}  // namespace vuumbraconfig
