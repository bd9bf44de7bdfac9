/*
 * Strips and adds device qualifiers on terminal names. The accessor forms only read the device
 * name and pass plain strings to unqualifiedTerminalName and exportedEventTerminalName, which hold
 * the rules and share the same trimming.
 */
#include "vusdo/expert/TerminalNameRules.h"

#include "support/vuapal/Utf8Compare.h"
#include "vusdo/utility/TrimWhitespace.h"

namespace vusdo {

namespace {

void trimBothEnds(std::string& text) {
    trimTrailingWhitespace(text);
    trimLeadingWhitespace(text);
}

// Both texts are passed as begin and end pointers, so their full lengths count and no terminator
// is relied on.
bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return utf8_compareCaseInsensitive(a.data(), a.data() + a.size(), b.data(),
                                       b.data() + b.size()) == 0;
}

}  // namespace

std::string unqualifiedTerminalName(const std::string& terminal, const std::string& device) {
    if (terminal.empty()) return {};
    const size_t slash = terminal.find('/');
    // Only the first slash separates: for device "Dev1", "Dev1/AUX0/PFI1" gives "AUX0/PFI1". A
    // fully qualified "/Dev1/PFI0" starts with the slash and is returned as it is.
    if (slash == std::string::npos || slash == 0 || slash == terminal.size() - 1) return terminal;
    std::string qualifier = terminal.substr(0, slash);
    std::string name = terminal.substr(slash + 1);
    trimBothEnds(qualifier);
    trimBothEnds(name);
    // The trimmed copies serve the comparison and the stripped result; on a mismatch the caller
    // gets its own spelling back, blanks included. With device "Dev1", " dev1 / PFI0" gives
    // "PFI0", while "Dev2 / PFI0" stays untouched.
    if (!name.empty() && equalIgnoringCase(device, qualifier)) return name;
    return terminal;
}

std::string exportedEventTerminalName(const std::string& device, const std::string& event) {
    std::string name = event;
    trimBothEnds(name);
    return "/" + device + "/" + name;
}

void unqualifyTerminalName(midt::AttributeCoercedReaderAccessor<std::string>& terminal,
                           midt::CoercedReaderAccessor<std::string>& device,
                           midt::CoercedWriterAccessor<std::string>& output) {
    const std::string deviceName = device.get();
    output.set(unqualifiedTerminalName(terminal.getCoerced(), deviceName));
}

void computeExportedEventTerminals(
    midt::CoercedReaderAccessor<std::string>& device, EventTerminalWriter& startTrigger,
    EventTerminalWriter& advanceTrigger, EventTerminalWriter& referenceTrigger,
    EventTerminalWriter& endOfAcquisition, EventTerminalWriter& endOfRecord,
    EventTerminalWriter& readyForStart, EventTerminalWriter& readyForAdvance,
    EventTerminalWriter& readyForReference) {
    const std::string deviceName = device.get();
    // Runs parallel to kExportedEvents: writers[3], endOfAcquisition, receives "/Dev1/Done" for
    // device "Dev1". The loop is bounded by the names alone, so both arrays must keep the same
    // length and order.
    EventTerminalWriter* const writers[] = {&startTrigger,     &advanceTrigger,   &referenceTrigger,
                                            &endOfAcquisition, &endOfRecord,      &readyForStart,
                                            &readyForAdvance,  &readyForReference};
    for (size_t event = 0; event < kExportedEvents.size(); ++event) {
        writers[event]->setCoerced(exportedEventTerminalName(deviceName, kExportedEvents[event]));
    }
}

}  // namespace vusdo
