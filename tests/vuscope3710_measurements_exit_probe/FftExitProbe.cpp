// A program that transforms while it ends, as a user's program may: the test
// program vuscope3710_measurements_exit_tests runs it and expects exit
// status 0 (a sanitizer's report, or a crash, ends it otherwise).
//   thread   a thread keeps transforming while main returns
//   atexit   an exit handler, registered before the first transform, transforms
//            and checks the result against the one main computed
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <thread>
#include <vector>

#include "measurements/RealFFT.h"

namespace {

constexpr long kLog2Sizes[] = {12, 18};

std::vector<double> randomRecord(long n) {
    std::mt19937_64 random(static_cast<unsigned long>(n));
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> x(static_cast<std::size_t>(n));
    for (double& v : x) v = value(random);
    return x;
}

std::vector<double> transformed(long m) {
    std::vector<double> x = randomRecord(1L << m);
    measMath::realFFT(x.data(), 1L << m, m);
    return x;
}

std::atomic<long> transforms{0};

[[noreturn]] void keepTransforming() {
    std::vector<double> inputs[std::size(kLog2Sizes)];
    for (std::size_t i = 0; i < std::size(kLog2Sizes); ++i) inputs[i] = randomRecord(1L << kLog2Sizes[i]);
    std::vector<double> x;
    for (;;) {
        for (std::size_t i = 0; i < std::size(kLog2Sizes); ++i) {
            x = inputs[i];
            measMath::realFFT(x.data(), 1L << kLog2Sizes[i], kLog2Sizes[i]);
            transforms.fetch_add(1, std::memory_order_relaxed);
        }
    }
}

int threadTransformsWhileMainReturns() {
    for (const long m : kLog2Sizes) transformed(m);
    std::thread(keepTransforming).detach();
    while (transforms.load(std::memory_order_relaxed) < 4) std::this_thread::yield();
    return 0;
}

// Written by main, read by the exit handler; never freed (an object with a
// destructor made after the handler's registration would be gone before it).
std::vector<double>* expectedAtExit = nullptr;

void transformAtExit() {
    const std::vector<double> x = transformed(kLog2Sizes[0]);
    if (x != *expectedAtExit) {
        std::fputs("FftExitProbe: the transform in the exit handler differs\n", stderr);
        _exit(3);
    }
}

int exitHandlerTransforms() {
    if (std::atexit(transformAtExit) != 0) return 4;
    expectedAtExit = new std::vector<double>(transformed(kLog2Sizes[0]));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "thread") == 0) return threadTransformsWhileMainReturns();
    if (argc == 2 && std::strcmp(argv[1], "atexit") == 0) return exitHandlerTransforms();
    std::fputs("usage: FftExitProbe thread|atexit\n", stderr);
    return 2;
}
