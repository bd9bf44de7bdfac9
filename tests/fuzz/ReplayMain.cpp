// Replay driver of a program holding one fuzz target: replays
// LLVMFuzzerTestOneInput over the corpus folders given on the command line.
#include "fuzz/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    return vufuzz::replay(LLVMFuzzerTestOneInput, argc - 1, argv + 1);
}
