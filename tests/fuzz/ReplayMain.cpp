// Replay driver for the fuzz targets in ordinary builds: feeds every file of the
// corpus directories given on the command line, then a fixed series of
// pseudo-random inputs derived from them, to LLVMFuzzerTestOneInput.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    std::vector<std::vector<uint8_t>> inputs;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(argv[i], ec)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            inputs.emplace_back(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
        }
    }
    for (const auto& input : inputs) LLVMFuzzerTestOneInput(input.data(), input.size());

    std::mt19937 rng(12345);
    const char alphabet[] = "{}[]:,\"\\ \t\nu0123456789abcdefABCDEF-+.eEtrulnsx\x01\x7f\xc3\xa9";
    for (int round = 0; round < 4000; ++round) {
        std::vector<uint8_t> data;
        if (!inputs.empty() && (round & 1)) data = inputs[rng() % inputs.size()];
        const size_t edits = 1 + rng() % 8;
        for (size_t e = 0; e < edits; ++e) {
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
        LLVMFuzzerTestOneInput(data.data(), data.size());
    }
    std::printf("replayed %zu corpus inputs and 4000 generated inputs\n", inputs.size());
    return 0;
}
