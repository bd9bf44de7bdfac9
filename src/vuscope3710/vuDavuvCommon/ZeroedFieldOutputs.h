// The per-waveform outputs of the graphical environment's multi-waveform
// forms (a count array and arrays of fields) of a request that delivered no
// waveform: each count and field of the waveforms it names reads 0.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>

#include "ivi.h"

namespace vuscopecommon {

// counts and each non-null array of fields zeroed over waveforms entries.
inline void zeroFieldOutputs(size_t waveforms, ViInt32* counts,
                             std::initializer_list<ViReal64*> fields) noexcept {
    if (counts != nullptr) std::fill_n(counts, waveforms, 0);
    for (ViReal64* field : fields)
        if (field != nullptr) std::fill_n(field, waveforms, 0.0);
}

}  // namespace vuscopecommon
