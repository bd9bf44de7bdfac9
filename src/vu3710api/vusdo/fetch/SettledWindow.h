// Where a device found a fetch context's samples when it settled the fetch,
// kept in the context so that the device's fetch transfers that window
// without looking for it again.
#pragma once

#include <cstdint>

namespace vusdo {

// In the device's own positions: the reference point and start it asked
// its engine for, the record among the engine's samples (its first sample
// and length) and the window found there (its first sample and count).
struct SettledWindow {
    uint8_t selector = 0;
    int64_t start = 0;
    uint64_t recordFirst = 0;
    uint64_t recordLength = 0;
    uint64_t first = 0;
    uint64_t count = 0;
};

}  // namespace vusdo
