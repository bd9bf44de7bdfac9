// Replay driver of a program holding several fuzz targets: the first argument
// names the target, the others are its corpus folders. A name the program
// does not hold fails the run.
#include <cstdio>
#include <cstring>

#include "fuzz/ReplayTargets.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <fuzz target> [corpus folder...]\n", argv[0]);
        return 2;
    }
    for (size_t i = 0; i < vufuzz::kReplayTargetCount; ++i) {
        const vufuzz::ReplayTarget& target = vufuzz::kReplayTargets[i];
        if (std::strcmp(target.name, argv[1]) == 0)
            return vufuzz::replay(target.entry, argc - 2, argv + 2);
    }
    std::fprintf(stderr, "%s holds no fuzz target named %s; it holds:", argv[0], argv[1]);
    for (size_t i = 0; i < vufuzz::kReplayTargetCount; ++i)
        std::fprintf(stderr, " %s", vufuzz::kReplayTargets[i].name);
    std::fprintf(stderr, "\n");
    return 2;
}
