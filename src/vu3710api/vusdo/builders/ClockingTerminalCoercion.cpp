/*
 * Maps a terminal name to its enumeration value and accepts it only if the list of allowed
 * terminals contains it; otherwise it raises an error that offers the allowed names.
 */
#include "vusdo/builders/ClockingTerminalCoercion.h"

#include <algorithm>

#include "vusdo/builders/CoercionError.h"
#include "vusdo/session/ClockingTerminalNames.h"

namespace vusdo {

void coerceClockingTerminal(
    midt::CoercedReaderAccessor<std::vector<ClockingTerminal>>& allowedTerminals,
    midt::AttributeDesiredReaderAccessor<std::string>& terminalAttribute,
    midt::CoercedWriterAccessor<ClockingTerminal>& terminalOutput) {
    const std::vector<ClockingTerminal> allowed = allowedTerminals.get();
    const std::string desired = terminalAttribute.getDesired();
    const auto terminal = static_cast<ClockingTerminal>(clockingTerminalFromName(desired));

    // Membership in the list is the only test, so an empty list refuses every name.
    if (std::find(allowed.begin(), allowed.end(), terminal) != allowed.end()) {
        terminalOutput.set(terminal);
        return;
    }

    // Built only on refusal: the allowed values are turned back into names, in list order, so the
    // error shows text in the same form as the setting.
    std::vector<std::string> names;
    names.reserve(allowed.size());
    for (const ClockingTerminal entry : allowed) {
        names.push_back(clockingTerminalName(static_cast<int32_t>(entry)));
    }
    raiseInvalidValue("vusdo/builders/ClockingBuilders", 38, [&](vuerr::ElaborationList& list) {
        list.addAttributeInfo(terminalAttribute)
            .addUsageString("kUsageTypeInvalidValue", desired.c_str())
            .addStringListUsage("kUsageTypeValidValues", names);
    });
}

}  // namespace vusdo
