// The 92 measurement objects of a library: created in table order, registered
// by id and connected to their dependencies once all exist.
#pragma once

#include <cstdint>

struct measContext;

namespace measFactory {

inline constexpr uint32_t kObjectCount = 92;

// Creates, registers and connects the objects into the context (whose
// registry, invalid object and settings are ready). Stops at the first
// failure with the context status 5.
void createMeasurements(measContext& context);

// The ids in creation order (for tests and diagnostics).
uint32_t idAt(uint32_t creationIndex);

// A test seam: called as the table of rows is built, before the rows are
// copied (none when null).
void setTableBuildHook(void (*hook)()) noexcept;

}  // namespace measFactory
