#include "vusdo/fetch/SampleConversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <algorithm>
#include <vector>

#include "vusdo/fetch/SampleConversionDispatch.h"

namespace {

// Every build of the kernels the processor runs writes the bits of the
// baseline build, for every channel count.
template <typename T, typename Source, typename Modifier>
void expectBuildsAgree(Modifier modifier) {
    for (uint64_t channels : {1u, 2u, 3u, 4u, 5u, 8u}) {
        const uint64_t frames = 101;
        std::vector<Source> raw(frames * channels);
        uint64_t state = 0x9E3779B97F4A7C15ull * channels;
        for (Source& sample : raw) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            sample = static_cast<Source>(state >> 17);
        }
        std::vector<Modifier> modifiers(channels, modifier);
        std::vector<std::vector<T>> baseline(channels, std::vector<T>(frames + 3));
        std::vector<std::vector<T>> wide(channels, std::vector<T>(frames + 3));
        std::vector<T*> basePointers, widePointers;
        for (uint64_t c = 0; c < channels; ++c) {
            basePointers.push_back(baseline[c].data());
            widePointers.push_back(wide[c].data());
        }
        vusdo::conversion::baseline::convertFrames(basePointers.data(), 3, raw.data(), frames,
                                                   channels, modifiers.data());
        for (uint64_t c = 0; c < channels; ++c) {
            EXPECT_EQ(baseline[c][3 + 7],
                      vusdo::conversion::baseline::convertSample<T>(raw[7 * channels + c],
                                                                    modifier));
        }
        using Kernel = void (*)(T* const*, uint64_t, const Source*, uint64_t, uint64_t,
                                const Modifier*) noexcept;
        const std::pair<bool, Kernel> builds[] = {
            {vusdo::conversion::useAvx2(), &vusdo::conversion::convertFramesAvx2},
            {vusdo::conversion::useAvx512(), &vusdo::conversion::convertFramesAvx512}};
        for (const auto& [available, kernel] : builds) {
            if (!available) continue;
            for (auto& w : wide) std::fill(w.begin(), w.end(), T{});
            kernel(widePointers.data(), 3, raw.data(), frames, channels, modifiers.data());
            for (uint64_t c = 0; c < channels; ++c) {
                EXPECT_EQ(0,
                          std::memcmp(baseline[c].data(), wide[c].data(), sizeof(T) * (frames + 3)))
                    << "channels " << channels << " channel " << c;
            }
        }
    }
}

TEST(SampleConversionBuilds, EveryBuildOfTheKernelsWritesTheSameValues) {
    expectBuildsAgree<double, int16_t>(vusdo::ScalingCoefficients{0.001, -0.05});
    expectBuildsAgree<double, int8_t>(vusdo::ScalingCoefficients{-3.5e-3, 0.25});
    expectBuildsAgree<double, int32_t>(vusdo::ScalingCoefficients{1e-9, 0.0});
    expectBuildsAgree<signed char, int16_t>(vusdo::RightShiftModifier{8});
    expectBuildsAgree<short, int16_t>(vudatamanip::StaticCastModifier{});
    expectBuildsAgree<int, int16_t>(vusdo::LeftShiftModifier{16});
    expectBuildsAgree<signed char, int8_t>(vudatamanip::StaticCastModifier{});
    expectBuildsAgree<short, int8_t>(vusdo::LeftShiftModifier{8});
    expectBuildsAgree<int, int8_t>(vusdo::LeftShiftModifier{24});
    expectBuildsAgree<int, int64_t>(vusdo::LeftShiftModifier{4});
    expectBuildsAgree<signed char, int64_t>(vusdo::RightShiftModifier{40});
}

}  // namespace
