// The replay of a fuzz target in ordinary builds: feeds it every file of the
// corpus folders named, then a fixed series of pseudo-random inputs derived
// from them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vufuzz {

// A fuzz target's entry (what libFuzzer calls LLVMFuzzerTestOneInput).
using Entry = int (*)(const uint8_t* data, size_t size);

// Replays ENTRY over the corpus folders FOLDERS[0..count) (a folder that
// cannot be read adds no input) and reports the number of inputs fed on
// standard output; returns the program's exit status.
int replay(Entry entry, int count, char** folders);

}  // namespace vufuzz
