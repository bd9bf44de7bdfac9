// The terminal-name rules of the scope expert: stripping the device qualifier
// from a trigger source ("Dev1/PFI0" -> "PFI0") and the fully qualified
// terminal names of the device's exported events ("/Dev1/Done"). The text
// functions do the work; the accessor forms are what builder adapters call.
#pragma once

#include <array>
#include <string>

#include "midt/AttributeCoercedReaderAccessor.h"
#include "midt/AttributeCoercedWriterAccessor.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"

namespace vusdo {

// The device's eight exported events, in the order their terminal-name
// attributes are written.
inline constexpr std::array<const char*, 8> kExportedEvents{"ExportedStartTrigger",
                                                            "ExportedAdvanceTrigger",
                                                            "ExportedReferenceTrigger",
                                                            "Done",
                                                            "EndOfRecord",
                                                            "ReadyForStart",
                                                            "ReadyForAdvance",
                                                            "ReadyForReference"};

// The terminal without its device qualifier: when the text before the first
// "/" names the device (ignoring case and surrounding whitespace) and the
// text after it is not blank, the trimmed text after it; otherwise the
// terminal unchanged (also when the "/" is first or last, or absent).
std::string unqualifiedTerminalName(const std::string& terminal, const std::string& device);

// "/" + device + "/" + the event name trimmed of whitespace; the device name
// is used as given.
std::string exportedEventTerminalName(const std::string& device, const std::string& event);

// Reads the device name, then the terminal, and writes the unqualified
// terminal.
void unqualifyTerminalName(midt::AttributeCoercedReaderAccessor<std::string>& terminal,
                           midt::CoercedReaderAccessor<std::string>& device,
                           midt::CoercedWriterAccessor<std::string>& output);

using EventTerminalWriter = midt::AttributeCoercedWriterAccessor<std::string>;

// Reads the device name once and writes each event's qualified terminal
// name, in the order of kExportedEvents.
void computeExportedEventTerminals(
    midt::CoercedReaderAccessor<std::string>& device, EventTerminalWriter& startTrigger,
    EventTerminalWriter& advanceTrigger, EventTerminalWriter& referenceTrigger,
    EventTerminalWriter& endOfAcquisition, EventTerminalWriter& endOfRecord,
    EventTerminalWriter& readyForStart, EventTerminalWriter& readyForAdvance,
    EventTerminalWriter& readyForReference);

}  // namespace vusdo
