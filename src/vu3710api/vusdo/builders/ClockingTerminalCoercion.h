// The clock-source coercion: accepts the clocking terminal named by a string
// attribute only when the device allows it for this clock. The coercion
// function of a three-accessor builder adapter.
#pragma once

#include <string>
#include <vector>

#include "midt/AttributeDesiredReaderAccessor.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

// Writes the named terminal when the allowed list holds it (a text naming no
// terminal counts as 0). Otherwise raises 0xBFFA0010 with the attribute's
// identity, the desired text and the names of the allowed terminals in list
// order, and writes nothing.
void coerceClockingTerminal(
    midt::CoercedReaderAccessor<std::vector<ClockingTerminal>>& allowedTerminals,
    midt::AttributeDesiredReaderAccessor<std::string>& terminalAttribute,
    midt::CoercedWriterAccessor<ClockingTerminal>& terminalOutput);

}  // namespace vusdo
