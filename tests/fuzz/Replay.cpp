// The replay of one fuzz target over its corpus and the generated inputs.
#include "fuzz/Replay.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace vufuzz {

// Loads every regular file before the first call, because the generated inputs start from them.
// The entry's result is ignored, so a target can fail the run only by ending the process.
int replay(Entry entry, int count, char** folders) {
    std::vector<std::vector<uint8_t>> inputs;
    for (int i = 0; i < count; ++i) {
        std::error_code ec;
        for (const auto& file : std::filesystem::directory_iterator(folders[i], ec)) {
            if (!file.is_regular_file()) continue;
            std::ifstream in(file.path(), std::ios::binary);
            inputs.emplace_back(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
        }
    }
    for (const auto& input : inputs) entry(input.data(), input.size());

    // The fixed seed and plain remainders repeat the same series for the same corpus read in the
    // same order; library distributions may differ between implementations.
    std::mt19937 rng(12345);
    const char alphabet[] = "{}[]:,\"\\ \t\nu0123456789abcdefABCDEF-+.eEtrulnsx\x01\x7f\xc3\xa9";
    for (int round = 0; round < 4000; ++round) {
        std::vector<uint8_t> data;
        // Odd rounds edit a copy of a corpus input, even rounds build from nothing. The emptiness
        // test also keeps the remainder from dividing by zero.
        if (!inputs.empty() && (round & 1)) data = inputs[rng() % inputs.size()];
        const size_t edits = 1 + rng() % 8;
        for (size_t e = 0; e < edits; ++e) {
            // May equal the size: with 3 bytes it is 0 to 3, where 3 appends on insert and leaves
            // overwrite and erase without effect.
            const size_t pos = data.empty() ? 0 : rng() % (data.size() + 1);
            const uint8_t byte = (rng() % 4)
                                     ? static_cast<uint8_t>(alphabet[rng() % (sizeof alphabet - 1)])
                                     : static_cast<uint8_t>(rng());
            switch (rng() % 3) {
                case 0:
                    data.insert(data.begin() + static_cast<long>(pos), byte);
                    break;
                case 1:
                    if (pos < data.size()) data[pos] = byte;
                    break;
                default:
                    if (pos < data.size()) data.erase(data.begin() + static_cast<long>(pos));
                    break;
            }
        }
        // Can be empty, with a null pointer, when no edit inserted a byte.
        entry(data.data(), data.size());
    }
    std::printf("replayed %zu corpus inputs and 4000 generated inputs\n", inputs.size());
    return 0;
}

}  // namespace vufuzz
