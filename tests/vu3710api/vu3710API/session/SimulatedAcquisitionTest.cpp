// A simulated two-channel device session with the device's real expert, end
// to end: two records of 1000 samples on a software trigger are verified,
// committed, acquired and fetched as 16-bit codes and as volts, and every
// sample is checked against the simulated device's sine (channel 0) and
// square wave (channel 1), with each record's phase taken from its relative
// start time (every fetch draws the phases anew).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "atat/session/Session.h"
#include "vu3710API/session/UmbraSession.h"
#include "vusdo/fetch/WaveformInfo.h"

namespace {

constexpr int64_t kSamples = 1000;
constexpr int64_t kRecords = 2;
constexpr size_t kChannels = 2;
constexpr double kFullScale = 1825361099.95;

class SimulatedAcquisitionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vu3710API::UmbraSession* opened = nullptr;
        vu3710API::openSimulatedUmbraSession(opened, "PXI1Slot5", "MilestoneDev", 0x7820, 1);
        session = atat::SessionRef<vu3710API::UmbraSession>::adopt(opened);
    }

    template <typename T>
    iattr::PublicAPIAttributeInterface<T>& attribute(int32_t identifier, const char* channel = "") {
        return session->registry().getPublicAPIAttribute<T>(identifier, channel);
    }

    // Fetches every record of both channels; buffers and records are in
    // record order, channels within a record.
    template <typename T>
    std::vector<std::vector<T>> fetch(vusdo::FetchDataType type,
                                      std::vector<vusdo::WaveformInfo>& infos) {
        attribute<int>(1150502).setValue(static_cast<int>(type));
        std::vector<std::vector<T>> data(kRecords * kChannels, std::vector<T>(kSamples));
        infos.assign(data.size(), vusdo::WaveformInfo{});
        std::vector<void*> buffers;
        std::vector<vusdo::WaveformInfo*> infoPointers;
        for (size_t k = 0; k < data.size(); ++k) {
            buffers.push_back(data[k].data());
            infoPointers.push_back(&infos[k]);
        }
        EXPECT_EQ(session->fetch(buffers.data(), infoPointers.data(), 5.0), 0);
        return data;
    }

    atat::SessionRef<vu3710API::UmbraSession> session;
};

// The simulated device's code of sample j of a channel (noise 0): a sine of
// ten periods per record, a square wave of 0.96 of the amplitude on odd
// channels, truncated and cut to the resolution's top bits.
int32_t expectedCode(size_t channel, int64_t j, const vusdo::WaveformInfo& info, int resolution) {
    const double dt = 1.0 / (1.0 / info.sampleInterval);
    const double frequency = 10.0 / (static_cast<double>(kSamples) * dt);
    const double amplitude = kFullScale / static_cast<double>(channel + 1);
    const double t = static_cast<double>(j) * dt + info.relativeStartTime;
    double s = std::sin(t * (2.0 * std::numbers::pi * frequency)) * amplitude;
    if (channel % 2 == 1) s = s > 0 ? 0.96 * amplitude : -0.96 * amplitude;
    const uint32_t mask = ~uint32_t{0} << (32 - resolution);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(s)) & mask);
}

TEST_F(SimulatedAcquisitionTest, FetchesTheGeneratedWaveformsSampleBySample) {
    for (const char* channel : {"0", "1"}) {
        attribute<bool>(1250005, channel).setValue(true);   // enabled
        attribute<bool>(1150501, channel).setValue(true);   // selected for the fetch
        attribute<double>(1250001, channel).setValue(5.0);  // vertical range
    }
    attribute<long>(1250009).setValue(kSamples);  // minimum record length
    attribute<long>(1150001).setValue(kRecords);
    attribute<std::string>(1250013).setValue("VAL_SW_TRIG_FUNC");
    attribute<double>(1100124).setValue(0.0);  // simulated noise
    attribute<int>(1250012).setValue(1004);
    ASSERT_EQ(session->verify(), 0);
    EXPECT_EQ(attribute<long>(1250008).getValue(), kSamples);  // record length
    ASSERT_EQ(session->commit(), 0);
    ASSERT_EQ(session->initiate(), 0);
    // Each record waits for its software reference trigger.
    for (int64_t record = 0; record < kRecords; ++record) session->sendSoftwareTriggerEdge(2);

    std::vector<vusdo::WaveformInfo> codeInfo, voltInfo;
    const auto codes = fetch<int16_t>(vusdo::FetchDataType::Int16, codeInfo);
    const auto volts = fetch<double>(vusdo::FetchDataType::Scaled, voltInfo);

    const int resolution = attribute<int>(1150102).getValue();
    ASSERT_GT(resolution, 0);
    ASSERT_LE(resolution, 16);
    // Without digital correction the codes span 1.25 times the vertical range.
    const double voltsPerCode = 5.0 * 1.25 / 4294967295.0;
    for (size_t k = 0; k < codes.size(); ++k) {
        const size_t channel = k % kChannels;
        ASSERT_EQ(codeInfo[k].sampleCount, kSamples) << k;
        ASSERT_EQ(voltInfo[k].sampleCount, kSamples) << k;
        EXPECT_EQ(voltInfo[k].gain, 1.0);
        EXPECT_EQ(voltInfo[k].offset, 0.0);
        // 16-bit codes carry the coefficients of the actual range.
        EXPECT_DOUBLE_EQ(codeInfo[k].gain, 5.0 * 1.25 / 65536.0);
        EXPECT_EQ(codeInfo[k].offset, 0.0);
        EXPECT_EQ(codeInfo[k].sampleInterval, 1.0e-6);
        // Both channels of a record share its phase; no trigger offset is
        // drawn for a software trigger.
        EXPECT_EQ(codeInfo[k].relativeStartTime, codeInfo[k - channel].relativeStartTime);
        EXPECT_GE(codeInfo[k].relativeStartTime, 0.0);
        EXPECT_LE(codeInfo[k].relativeStartTime, 1.0e-6);
        int sineSignChanges = 0;
        for (int64_t j = 0; j < kSamples; ++j) {
            const int32_t forCodes = expectedCode(channel, j, codeInfo[k], resolution);
            const int32_t forVolts = expectedCode(channel, j, voltInfo[k], resolution);
            ASSERT_NEAR(codes[k][j], forCodes >> 16, 1) << k << ":" << j;
            ASSERT_NEAR(volts[k][j], forVolts * voltsPerCode,
                        std::ldexp(voltsPerCode, 32 - resolution))
                << k << ":" << j;
            if (j > 0 && (codes[k][j] > 0) != (codes[k][j - 1] > 0)) ++sineSignChanges;
        }
        // Ten periods per record: about twenty zero crossings.
        EXPECT_GE(sineSignChanges, 19) << k;
        EXPECT_LE(sineSignChanges, 21) << k;
    }
    // The square wave sits at 0.96 of half the sine's amplitude.
    EXPECT_NEAR(std::abs(codes[1][0]), 0.96 * kFullScale / 2 / 65536.0, 2.0);
}

}  // namespace
