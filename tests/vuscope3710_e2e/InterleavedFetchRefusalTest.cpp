// A fetch refused for VUSCOPE_ATTR_FETCH_INTERLEAVED_DATA names that
// attribute, also after an initiate refused for another one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"

namespace interleavedfetch {
namespace {

// Adds nothing to the fixture; a type of its own gives these tests their own suite name, which the
// instantiation at the end binds to the devices.
class InterleavedFetchRefusal : public OnTestDevice {};

TEST_P(InterleavedFetchRefusal, NamesTheFetchAttributeAfterARefusedInitiate) {
    ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0,1", 10.0, 0.0,
                                            VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE),
              0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_ConfigureTriggerImmediate(vi), 0) << errorText(vi);
    // Refused at 2 GS/s, its error read.
    ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 2e9, 1000, 50.0, 1, VI_TRUE), 0)
        << errorText(vi);
    EXPECT_LT(vuDavuv3710_InitiateAcquisition(vi), 0);
    // Shows that the first refusal does name this attribute, so that its absence from the later
    // text means something.
    EXPECT_NE(errorText(vi).find("Min Sample Rate"), std::string::npos);
    // Only the rate changes, from 2 GS/s to 1 GS/s; the initiate then succeeds, so a finished
    // record is there when the fetch is refused.
    ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 1e9, 1000, 50.0, 1, VI_TRUE), 0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_SetAttributeViBoolean(vi, "", VUSCOPE_ATTR_FETCH_INTERLEAVED_DATA,
                                                VI_TRUE),
              0)
        << errorText(vi);
    // Room for both channels of "0,1", 1000 samples each, with one info per channel.
    std::vector<ViReal64> samples(2 * 1000);
    vu3710API_WaveformInfo info[2] = {};
    const ViStatus refused = vuDavuv3710_Fetch(vi, "0,1", 5.0, 1000, samples.data(), info);
    // Kept before any further driver call, so that both searches below look at the text this fetch
    // left.
    const std::string text = errorText(vi);
    EXPECT_EQ(refused, static_cast<ViStatus>(0xBFFA0010));
    EXPECT_NE(text.find("Fetch Interleaved Data"), std::string::npos) << text;
    EXPECT_EQ(text.find("Min Sample Rate"), std::string::npos) << text;
    ASSERT_EQ(vuDavuv3710_SetAttributeViBoolean(vi, "", VUSCOPE_ATTR_FETCH_INTERLEAVED_DATA,
                                                VI_FALSE),
              0)
        << errorText(vi);
    // The same fetch without a new initiate: only the attribute stood in its way, and the refusal
    // left the acquisition fetchable.
    EXPECT_EQ(vuDavuv3710_Fetch(vi, "0,1", 5.0, 1000, samples.data(), info), 0) << errorText(vi);
}

INSTANTIATE_TEST_SUITE_P(Devices, InterleavedFetchRefusal,
                         testing::Values(kSimulatedDevice, kBoardModelDevice), testDeviceName);

}  // namespace
}  // namespace interleavedfetch
