// The records a request is about to take, as the running measurements make
// room for them: count records of first's acquisition from first's record,
// each of up to samples samples; fetched when the request fetches their
// samples (else the samples hold its one record already).
#pragma once

#include <cstddef>
#include <cstdint>

#include "measRecordKey.h"

struct measRecordsTaken {
    measRecordKey first;
    std::size_t count = 0;
    uint32_t samples = 0;
    bool fetched = true;
};
