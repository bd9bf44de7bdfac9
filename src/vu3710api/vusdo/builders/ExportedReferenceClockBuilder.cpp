/*
 * Passes the terminal to the hardware on resolve, with one flag remembering whether it was ever
 * called: requests 1, 5, 1 cause calls with 5 and 1.
 */
#include "vusdo/builders/ExportedReferenceClockBuilder.h"

#include <cstdint>

namespace vusdo {

namespace {

constexpr int32_t kNoExport = 1;

}  // namespace

ExportedReferenceClockBuilder::ExportedReferenceClockBuilder(
    midt::Dependency& root, HardwareInterface& hardware,
    midt::CoercedReaderRecruiterInterface<ClockingTerminal>& terminal)
    : BuilderBase(root, "ExportedReferenceClockBuilder"),
      hardware(&hardware),
      terminal(self, terminal) {}

void ExportedReferenceClockBuilder::resolve() {
    const auto value = static_cast<int32_t>(terminal.get());
    if (!applied && value == kNoExport) return;
    hardware->setReferenceClockExport(value);
    // Set after the call, so one that throws does not count.
    applied = true;
}

}  // namespace vusdo
