// The sample pointers a fetch destination hands out when its waveforms lie
// evenly apart from one start: the pointer vector sized to the waveform count
// and each entry set to its waveform's first element.
#pragma once

#include <cstddef>
#include <cstdint>

#include "entrypoints/FetchDestination.h"

namespace vuscopecommon {

// Sizes pointers to count entries and sets pointers[i] = start + i * stride,
// in unsigned address arithmetic: nothing is read or written there, the
// caller's memory is taken as large enough (a start of 0 with a stride of 0
// gives null entries). False when the vector cannot grow (no error
// information is recorded).
bool pointWaveforms(SamplePointers& pointers, size_t count, uintptr_t start,
                    uint64_t stride) noexcept;

}  // namespace vuscopecommon
