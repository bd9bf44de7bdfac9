// The fuzz targets of a replay program holding several: each target's name
// and entry, in a table the program's build generates.
#pragma once

#include <cstddef>

#include "fuzz/Replay.h"

namespace vufuzz {

struct ReplayTarget {
    const char* name;  // e.g. "jsonz_read_fuzz"
    Entry entry;
};

extern const ReplayTarget kReplayTargets[];
extern const size_t kReplayTargetCount;

}  // namespace vufuzz
