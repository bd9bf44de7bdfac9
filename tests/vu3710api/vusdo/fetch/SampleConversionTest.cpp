#include "vusdo/fetch/SampleConversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vusdo/fetch/SampleConversionDispatch.h"

namespace {

// Both builds of the kernels write the same bits for every channel count.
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
        std::vector<std::vector<T>> avx2(channels, std::vector<T>(frames + 3));
        std::vector<T*> basePointers, avxPointers;
        for (uint64_t c = 0; c < channels; ++c) {
            basePointers.push_back(baseline[c].data());
            avxPointers.push_back(avx2[c].data());
        }
        vusdo::conversion::baseline::convertFrames(basePointers.data(), 3, raw.data(), frames,
                                                   channels, modifiers.data());
        if (!vusdo::conversion::useAvx2()) continue;
        vusdo::conversion::convertFramesAvx2(avxPointers.data(), 3, raw.data(), frames, channels,
                                             modifiers.data());
        for (uint64_t c = 0; c < channels; ++c) {
            EXPECT_EQ(0, std::memcmp(baseline[c].data(), avx2[c].data(), sizeof(T) * (frames + 3)))
                << "channels " << channels << " channel " << c;
            EXPECT_EQ(baseline[c][3 + 7],
                      vusdo::conversion::baseline::convertSample<T>(raw[7 * channels + c],
                                                                    modifier));
        }
    }
}

TEST(SampleConversionBuilds, BaselineAndAvx2KernelsWriteTheSameValues) {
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
