/*
 * Translates clock terminals between numbers and names by a linear search of one constant table,
 * which serves both directions. Reading accepts a row's written name or its alias, while writing
 * gives the written name.
 */
#include "vusdo/session/ClockingTerminalNames.h"

#include <array>

#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

namespace {

struct TerminalName {
    ClockingTerminal terminal;
    std::string_view written;
    // A second name read as the terminal; null when there is none.
    const char* alias;
};

// An alias is lost on the way back: VAL_PXI_CLOCK reads as 3, and 3 is written as VAL_PXI_CLK.
constexpr std::array<TerminalName, 9> kTerminalNames{{
    {ClockingTerminal::NoSource, "VAL_NO_SOURCE", ""},
    {ClockingTerminal::InternalTimebase, "VAL_INTERNAL_TIMEBASE", nullptr},
    {ClockingTerminal::PxiClk, "VAL_PXI_CLK", "VAL_PXI_CLOCK"},
    {ClockingTerminal::ClkIn, "VAL_CLK_IN", nullptr},
    {ClockingTerminal::ClkOut, "VAL_CLK_OUT", nullptr},
    {ClockingTerminal::PxieDstarA, "VAL_PXIE_DSTAR_A", nullptr},
    {ClockingTerminal::Aux0ClkIn, "VAL_AUX_0_CLK_IN", nullptr},
    {ClockingTerminal::Aux0ClkOut, "VAL_AUX_0_CLK_OUT", nullptr},
    {ClockingTerminal::OnboardConfigurableRateClk, "VAL_ONBOARD_CONFIGURABLE_RATE_CLK", nullptr},
}};

}  // namespace

int32_t clockingTerminalFromName(std::string_view name) noexcept {
    for (const TerminalName& entry : kTerminalNames) {
        // The null test must come first, since a string_view cannot be made from a null pointer.
        if (name == entry.written || (entry.alias != nullptr && name == entry.alias)) {
            return static_cast<int32_t>(entry.terminal);
        }
    }
    // No terminal has the value 0, so it can mean failure.
    return 0;
}

std::string clockingTerminalName(int32_t terminal) {
    for (const TerminalName& entry : kTerminalNames) {
        if (static_cast<int32_t>(entry.terminal) == terminal) return std::string(entry.written);
    }
    return "<invalid>";
}

bool isNonDefaultClockingTerminal(int32_t terminal) noexcept {
    return terminal != static_cast<int32_t>(ClockingTerminal::NoSource) &&
           terminal != static_cast<int32_t>(ClockingTerminal::OnboardConfigurableRateClk);
}

}  // namespace vusdo
