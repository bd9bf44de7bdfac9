/*
 * Checks how tFlatBuffer lays waveforms out in one caller-supplied block of samples. Each prepare
 * call turns the samples per waveform, waveform count and multiplier into one pointer per waveform
 * in the vector, and hands back the record array given to the constructor. The expected addresses
 * are computed from the start of the block. Apart from the case that permits no allocation,
 * prepare must return 0, even for unknown sample types and for counts of zero or below.
 */
#include "entrypoints/FlatBuffer.h"

#include <gtest/gtest.h>

#include "support/vuhtl/Allocator.h"

#include <array>
#include <cstddef>

namespace vuscopecommon {
namespace {

struct StrideCase {
    int32_t sampleType;
    // Equals 1000 times the element size, so an unknown sample type is expected to give 0.
    ptrdiff_t bytesPer1000Samples;
};

TEST(FlatBuffer, PointersLieOneWaveformApartByElementSize) {
    const StrideCase cases[] = {{kSampleInt8, 1000},          {kSampleInt16, 2000},
                                {kSampleInt32, 4000},         {kSampleReal64, 8000},
                                {kSample2ByteElement, 2000},  {kSampleComplexInt16, 4000},
                                {kSample8ByteElement, 8000},  {kSampleComplexReal64, 16000},
                                {3, 0},                       {-1, 0}};
    // Sized for the widest case: four waveforms of 1000 complex samples at 16 bytes each.
    static std::byte memory[4 * 16000];
    std::array<WaveformInfoRecord, 4> records{};
    for (const StrideCase& c : cases) {
        SCOPED_TRACE(c.sampleType);
        tFlatBuffer destination(7, c.sampleType, memory, records.data());
        SamplePointers pointers;
        WaveformInfoRecord* info = nullptr;
        ASSERT_EQ(destination.prepare(2, 1000, 4, 1, pointers, &info), 0);
        ASSERT_EQ(pointers.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            // For 3 and -1 the stride is 0, so all four pointers equal the start of the block and
            // prepare still succeeds.
            EXPECT_EQ(static_cast<std::byte*>(pointers[i]), memory + i * c.bytesPer1000Samples);
        }
        EXPECT_EQ(info, records.data());
        destination.finish(0);
    }
}

TEST(FlatBuffer, AVectorThatCannotGrowGivesOutOfMemory) {
    static std::byte memory[64];
    tFlatBuffer destination(1, kSampleInt8, memory, nullptr);
    SamplePointers pointers;
    WaveformInfoRecord* info = nullptr;
    ViStatus status = 0;
    {
        // The limit covers prepare alone; it ends with this block, before the expectations run.
        vuhtl::err::ScopedAllocationLimit none(0);
        status = destination.prepare(1, 4, 3, 1, pointers, &info);
    }
    EXPECT_EQ(status, static_cast<ViStatus>(0xBFFF003C));
    EXPECT_EQ(pointers.size(), 0u);
    EXPECT_EQ(info, nullptr);
}

TEST(FlatBuffer, MultiplierScalesTheStride) {
    static std::byte memory[3 * 2 * 10 * 2];
    tFlatBuffer destination(1, kSampleInt16, memory, nullptr);
    SamplePointers pointers;
    WaveformInfoRecord* info = nullptr;
    ASSERT_EQ(destination.prepare(1, 10, 3, 2, pointers, &info), 0);
    // One waveform takes 10 samples * 2 bytes * multiplier 2 = 40 bytes, so the third starts at
    // 80.
    EXPECT_EQ(static_cast<std::byte*>(pointers[2]), memory + 80);
}

TEST(FlatBuffer, VectorIsResizedToTheWaveformCount) {
    static std::byte memory[64];
    std::array<WaveformInfoRecord, 1> records{};
    tFlatBuffer destination(1, kSampleInt8, memory, records.data());
    SamplePointers pointers;
    WaveformInfoRecord* info = nullptr;
    ASSERT_EQ(destination.prepare(1, 4, 6, 1, pointers, &info), 0);
    ASSERT_EQ(pointers.size(), 6u);

    // The same vector is reused, so a smaller count must drop the four surplus pointers.
    ASSERT_EQ(destination.prepare(1, 4, 2, 1, pointers, &info), 0);
    EXPECT_EQ(pointers.size(), 2u);

    info = nullptr;
    ASSERT_EQ(destination.prepare(1, 4, 0, 1, pointers, &info), 0);
    EXPECT_TRUE(pointers.empty());
    EXPECT_EQ(info, records.data());

    // A negative count acts like zero and leaves the vector empty.
    ASSERT_EQ(destination.prepare(1, 4, -3, 1, pointers, &info), 0);
    EXPECT_TRUE(pointers.empty());
}

TEST(FlatBuffer, ThroughTheInterfaceKeepsSessionAndType) {
    static std::byte memory[8];
    tFlatBuffer flat(42, kSampleReal64, memory, nullptr);
    iFetchDestination& destination = flat;
    SamplePointers pointers;
    WaveformInfoRecord* info = nullptr;
    EXPECT_EQ(destination.prepare(1, 1, 1, 1, pointers, &info), 0);
    EXPECT_EQ(pointers[0], static_cast<void*>(memory));
    EXPECT_EQ(flat.session(), 42u);
    EXPECT_EQ(flat.sampleType(), kSampleReal64);
}

}  // namespace
}  // namespace vuscopecommon
