/*
 * Looks a name up by linear scan in a fixed table of seven pairs and returns the replacement or
 * the name itself.
 */
#include "vu3710API/expert/TerminalNameMapping.h"

#include <array>
#include <utility>

namespace vu3710API {

namespace {

constexpr std::array<std::pair<const char*, const char*>, 7> kAuxPfiLines{{
    {"VAL_PFI_1", "VAL_AUX_0_PFI_1"},
    {"VAL_PFI_2", "VAL_AUX_0_PFI_2"},
    {"VAL_PFI_3", "VAL_AUX_0_PFI_3"},
    {"VAL_PFI_4", "VAL_AUX_0_PFI_4"},
    {"VAL_PFI_5", "VAL_AUX_0_PFI_5"},
    {"VAL_PFI_6", "VAL_AUX_0_PFI_6"},
    {"VAL_PFI_7", "VAL_AUX_0_PFI_7"},
}};

}  // namespace

std::string mapTerminalName(const std::string& name) {
    for (const auto& [frontPanel, auxiliary] : kAuxPfiLines) {
        // name is a std::string, so == compares characters, not pointers.
        if (name == frontPanel) return auxiliary;
    }
    return name;
}

}  // namespace vu3710API
