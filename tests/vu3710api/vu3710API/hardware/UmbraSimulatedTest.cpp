#include "vu3710API/hardware/UmbraSimulated.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "vu3710api/atat/ErrorJson.h"
#include "vu3710api/vuapal/FakeClock.h"
#include "vusdo/fetch/PowerOfTwoFetchStrategy.h"

namespace umbra_simulated_test {

namespace {

constexpr double kAmplitude = 1825361099.95;
constexpr double kRate = 1e8;
constexpr uint64_t kRecordLength = 1000;
constexpr uint64_t kPretrigger = 100;

// The generator without the module's fetch window: every requested sample.
class WholeRequestDevice : public vu3710API::UmbraSimulated {
  public:
    using UmbraSimulated::UmbraSimulated;

  protected:
    FetchSpan resolveFetchSpan(const FetchRequest& request, const RecordShape& shape) override {
        return vusdo::SimulatedDevice::resolveFetchSpan(request, shape);
    }
};

class SimulatedTest : public ::testing::Test {
  protected:
    SimulatedTest() {
        device.restartRandom(7);
        device.configureAcquisition(2, kRecordLength, kPretrigger, true, 0b11, 0);
        device.setSimulationParameters(0, 12345, 0.0);
        // Edge trigger (type 1): no random trigger offset.
        device.configureAnalogTrigger(0, 1, 0, 0, 0, 0, 1, 0, 0, 1);
        device.configureChannel(0, 0, 0, 50.0, 2.0, 0.0);
        device.configureChannel(1, 0, 0, 50.0, 4.0, 0.0);
    }

    // Fetches `samples` samples of record of both channels in type; returns
    // the waveform information of each channel.
    template <typename T>
    std::vector<vusdo::WaveformInfo> fetch(
        uint64_t record, vusdo::FetchDataType type, std::vector<std::vector<T>>& out,
        vusdo::FetchRelativeTo relativeTo = vusdo::FetchRelativeTo::Start,
        uint64_t samples = kRecordLength, int32_t timeoutMs = 1000) {
        vusdo::FetchParameters p;
        p.samplesPerRecord = samples;
        p.firstRecord = record;
        p.numberOfRecords = 1;
        p.channels = vusdo::ChannelSet(0b11);
        p.dataType = type;
        p.relativeTo = relativeTo;
        p.numberOfChannels = 2;
        p.decimatedSampleRate = kRate;
        p.binarySampleWidth = 16;
        p.scaling = {{1.0, 0.0}, {1.0, 0.0}};
        out.assign(2, std::vector<T>(samples));
        std::vector<void*> buffers{out[0].data(), out[1].data()};
        std::vector<vusdo::WaveformInfo> infos(2);
        std::vector<vusdo::WaveformInfo*> infoPointers{&infos[0], &infos[1]};
        vusdo::PowerOfTwoFetchStrategy strategy;
        auto& contexts = strategy.prepare(p, cache, p.scaling, buffers.data(), infoPointers.data());
        for (auto& context : contexts) target->fetch(context, timeoutMs);
        // As the session does once every context succeeded.
        for (auto& context : contexts) context.commitReadPointers();
        return infos;
    }

    vu3710API::UmbraSimulated device{0x7CB5};
    vusdo::SimulatedDevice* target = &device;
    vusdo::ReadPointerCache cache{2};
};

TEST_F(SimulatedTest, FixedAnswersOfAHealthyDevice) {
    vusdo::HardwareInterface& hardware = device;
    EXPECT_EQ(hardware.getHardwareTraits(), 0x60000000u);
    EXPECT_EQ(hardware.readTemperature(), 25.0);
    EXPECT_EQ(hardware.getDeviceInformation(), "Not Available");
    EXPECT_EQ(hardware.getNumberOfChannels(), 2u);
    EXPECT_EQ(hardware.getRecordStatus(), 2u);
    EXPECT_TRUE(hardware.isPllLocked());
    EXPECT_TRUE(hardware.getAcquisitionStatus());
    EXPECT_TRUE(hardware.isHardwareConfigured());
    EXPECT_TRUE(hardware.hasPendingChanges());
    EXPECT_EQ(hardware.constantQueryA(), 0u);
    EXPECT_EQ(hardware.constantQueryB(), 1u);
    EXPECT_EQ(hardware.constantQueryC(), 0u);
    EXPECT_EQ(hardware.readChannelOverloadMask(), 0);
    EXPECT_FALSE(hardware.readTriggerStatus());
    EXPECT_EQ(device.productCode(), 0x7CB5);

    std::vector<int32_t> kinds{99};
    hardware.getSupportedTriggerSourceKinds(kinds);
    EXPECT_EQ(kinds, (std::vector<int32_t>{99, 6, 1, 1002, 1001, 1004, 1003}));

    bool flags[6] = {true, true, true, true, true, true};
    hardware.getDeviceStatusFlags(flags[0], flags[1], flags[2], flags[3], flags[4], flags[5]);
    for (bool flag : flags) EXPECT_FALSE(flag);

    bool valid = false;
    EXPECT_EQ(hardware.computeTriggerTimeOffset(3, 10, valid), 0.0);
    EXPECT_FALSE(valid);
    // The samples a fetch from the position would deliver to the record's
    // last (the read pointer comes added, as the start); none where the
    // fetch refuses the start.
    vusdo::FetchParameters parameters;
    parameters.recordLength = static_cast<int64_t>(kRecordLength);
    struct Case {
        int32_t relativeTo;
        int64_t offset;
        uint64_t samples;
    };
    for (const Case& c : {Case{482, 5, 995}, Case{477, 0, 1000}, Case{483, -5, 905},
                          Case{481, -5, 5}, Case{482, 1000, 0}, Case{482, -1, 0},
                          Case{477, 1001, 0}, Case{483, -101, 0}}) {
        valid = false;
        EXPECT_EQ(hardware.getAvailableSamples(1, c.relativeTo, c.offset, parameters, valid),
                  c.samples)
            << c.relativeTo << " " << c.offset;
        EXPECT_TRUE(valid);
    }

    // The offset is the channel's vertical offset, which the scaled samples
    // carry too: integer samples scaled with these coefficients agree.
    double gain = 0.0, offset = 9.0;
    hardware.getScalingCoefficients(0, 1, 0, true, gain, offset, 50.0, 2.0, 0.3, 0.0, 1.0);
    EXPECT_EQ(gain, 1.0);
    EXPECT_EQ(offset, 0.3);
    hardware.getScalingCoefficients(0, 1, 0, false, gain, offset, 50.0, 2.0, 0.3, 0.0, 1.0);
    EXPECT_EQ(gain, 1.25);
}

// A poll asks the same count again and again: asked again it answers as
// before, and each input of the count changed alone (the request's record,
// reference point, offset and record length; the acquisition's records,
// record length and pretrigger samples; the trigger) gives the count of the
// new request or acquisition.
TEST_F(SimulatedTest, AvailableSamplesFollowEachChangeOfTheRequestAndTheAcquisition) {
    vusdo::HardwareInterface& hardware = device;
    vusdo::FetchParameters parameters;
    parameters.recordLength = static_cast<int64_t>(kRecordLength);
    bool valid = false;
    const auto available = [&](uint64_t record, int32_t relativeTo, int64_t offset) {
        valid = false;
        return hardware.getAvailableSamples(record, relativeTo, offset, parameters, valid);
    };
    constexpr int32_t kStart = 477;
    constexpr int32_t kReadPointer = 482;
    constexpr int32_t kTrigger = 483;
    EXPECT_EQ(available(1, kReadPointer, 5), 995u);
    EXPECT_EQ(available(1, kReadPointer, 5), 995u);
    EXPECT_EQ(available(2, kReadPointer, 5), 0u);
    EXPECT_EQ(available(1, kReadPointer, 5), 995u);
    EXPECT_EQ(available(1, kTrigger, 5), 895u);
    EXPECT_EQ(available(1, kReadPointer, 7), 993u);
    EXPECT_EQ(available(1, kStart, 7), 993u);
    parameters.recordLength = 500;
    EXPECT_EQ(available(1, kStart, 7), 493u);
    parameters.recordLength = 0;
    EXPECT_EQ(available(1, kStart, 7), 993u);

    EXPECT_EQ(available(2, kStart, 7), 0u);
    device.configureAcquisition(3, kRecordLength, kPretrigger, true, 0b11, 0);
    EXPECT_EQ(available(2, kStart, 7), 993u);
    device.configureAcquisition(3, 800, kPretrigger, true, 0b11, 0);
    EXPECT_EQ(available(2, kStart, 7), 793u);
    EXPECT_EQ(available(2, kTrigger, 7), 693u);
    device.configureAcquisition(3, 800, 300, true, 0b11, 0);
    EXPECT_EQ(available(2, kTrigger, 7), 493u);
    EXPECT_TRUE(valid);

    // Software trigger (type 1004): the records wait for it.
    device.configureAnalogTrigger(0, 1004, 0, 0, 0, 0, 1, 0, 0, 1);
    device.initiateAcquisition();
    EXPECT_EQ(available(0, kTrigger, 7), 0u);
    EXPECT_FALSE(valid);
    device.sendSoftwareTrigger(2);
    EXPECT_EQ(available(0, kTrigger, 7), 493u);
    EXPECT_TRUE(valid);
}

TEST_F(SimulatedTest, UnsupportedOperationAndChannelOutOfRangeFail) {
    const auto error = atat_test::captureError([&] { device.notSupportedB(); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA0011u));
    EXPECT_EQ(error.file, "hardware/UmbraSimulated");
    EXPECT_EQ(error.line, 58);
    EXPECT_EQ(error.component, "vu3710api");
    EXPECT_EQ(error.errorConstant, "(((-2147483647L-1) + 0x3FFA0000L) + 0x11)");
    EXPECT_EQ(error.translator, "mxlator_vu3710API");
    EXPECT_TRUE(error.entries.empty());

    EXPECT_THROW(device.configureChannel(2, 0, 0, 50.0, 1.0, 0.0), std::out_of_range);
    EXPECT_THROW(device.configureChannel(-1, 0, 0, 50.0, 1.0, 0.0), std::out_of_range);
    EXPECT_THROW(device.setBandwidthLimit(2, 1, true, false, 50.0, 1.0, 0.0, 0.0, 1.0),
                 std::out_of_range);
}

TEST_F(SimulatedTest, CalculateSettingsSplitsTheMemory) {
    uint64_t o1 = 0, o2 = 0, o3 = 0, o4 = 0;
    device.calculateSettings(4, 100, 1000, 0, 24, 16, o1, o2, o3, o4);
    const uint64_t perChannel = (0x60000000u / 2 - 160) / 2;
    EXPECT_EQ(o1, perChannel / 4);
    EXPECT_EQ(o2, perChannel / 1024);
    EXPECT_EQ(o3, 1000u);
    EXPECT_EQ(o4, 100u);

    device.calculateSettings(1, 0, 10, 4, 0, 8, o1, o2, o3, o4);
    EXPECT_EQ(o1, (0x60000000u - 160) / 4);
}

TEST_F(SimulatedTest, CalculateSettingsRefusesZeroDivisors) {
    const struct {
        uint64_t records, length, padding;
        int32_t width;
    } cases[] = {{0, 1000, 0, 16}, {1, 0, 0, 16}, {1, 1000, 0, 7}, {1, 1000, 0, 0},
                 {1, 1000, 0, -16}, {1, ~uint64_t{0}, 1, 16}};
    for (const auto& c : cases) {
        uint64_t o1 = 5, o2 = 5, o3 = 5, o4 = 5;
        const auto error = atat_test::captureError([&] {
            device.calculateSettings(c.records, 0, c.length, 0, c.padding, c.width, o1, o2, o3, o4);
        });
        EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA0010u)) << c.records << " " << c.width;
        EXPECT_EQ(o1, 5u);
    }
}

TEST_F(SimulatedTest, SineOnChannelZeroAndSquareWaveOnChannelOneShareThePhase) {
    std::vector<std::vector<int32_t>> out;
    const auto infos = fetch(1, vusdo::FetchDataType::Int32, out);
    const double dt = 1.0 / kRate;
    const double frequency = 10.0 / (kRecordLength * dt);
    EXPECT_EQ(infos[0].relativeStartTime, infos[1].relativeStartTime);
    EXPECT_EQ(infos[0].sampleInterval, dt);
    EXPECT_EQ(infos[0].sampleCount, 1000);
    EXPECT_EQ(infos[0].absoluteStartTime, 0.0);
    // The phase lies in one sample interval before the first pretrigger sample.
    const double phase = infos[0].relativeStartTime + kPretrigger * dt;
    EXPECT_GE(phase, 0.0);
    EXPECT_LE(phase, dt);

    const double x = infos[0].relativeStartTime;
    int32_t peak = 0;
    for (size_t j = 0; j < kRecordLength; ++j) {
        const double s = std::sin((j * dt + x) * 2 * std::numbers::pi * frequency);
        ASSERT_NEAR(out[0][j], s * kAmplitude, 2.0) << j;
        const double square = (s * kAmplitude / 2 > 0 ? 0.96 : -0.96) * kAmplitude / 2;
        ASSERT_EQ(out[1][j], static_cast<int32_t>(square)) << j;
        peak = std::max(peak, out[0][j]);
    }
    EXPECT_GT(peak, 0.999 * kAmplitude);
    // Ten periods: the sine changes sign from negative to positive ten times at most.
    int rising = 0;
    for (size_t j = 1; j < kRecordLength; ++j) rising += out[0][j - 1] < 0 && out[0][j] >= 0;
    EXPECT_GE(rising, 9);
    EXPECT_LE(rising, 10);

    // The same record in the narrower types: the top bits of the same samples.
    std::vector<std::vector<int8_t>> bytes;
    std::vector<std::vector<int16_t>> words;
    fetch(1, vusdo::FetchDataType::Int8, bytes);
    fetch(1, vusdo::FetchDataType::Int16, words);
    for (size_t j = 0; j < kRecordLength; ++j) {
        for (int c = 0; c < 2; ++c) {
            ASSERT_EQ(bytes[c][j], out[c][j] >> 24);
            ASSERT_EQ(words[c][j], out[c][j] >> 16);
        }
    }
}

// Each device draws from a generator of its own, started from the same seed
// when the device is made: a device's signal depends on its own calls only,
// and a restart from a seed gives the same signal again.
TEST_F(SimulatedTest, EachDeviceDrawsItsSignalFromItsOwnGenerator) {
    vu3710API::UmbraSimulated first{0x7CB5}, second{0x7CB5};
    // With noise and a random trigger offset (immediate trigger, type 6), so
    // that every sample and the record's offsets are drawn.
    for (vu3710API::UmbraSimulated* made : {&first, &second}) {
        made->configureAcquisition(1, kRecordLength, kPretrigger, true, 0b11, 0);
        made->setSimulationParameters(0, 12345, 0.25);
        made->configureAnalogTrigger(0, 6, 0, 0, 0, 0, 1, 0, 0, 1);
        made->configureChannel(0, 0, 0, 50.0, 2.0, 0.0);
        made->configureChannel(1, 0, 0, 50.0, 4.0, 0.0);
    }
    const auto acquire = [this](vu3710API::UmbraSimulated& made) {
        made.initiateAcquisition();
        cache.resetAll();
        target = &made;
        std::vector<std::vector<int32_t>> out;
        fetch(0, vusdo::FetchDataType::Int32, out);
        target = &device;
        return out;
    };
    const auto firstSignal = acquire(first);
    const auto firstAgain = acquire(first);
    EXPECT_NE(firstAgain, firstSignal);
    // The other device's draws are its own: the same as the first's first.
    EXPECT_EQ(acquire(second), firstSignal);
    first.restartRandom(vu3710API::UmbraSimulated::kRandomSeed);
    EXPECT_EQ(acquire(first), firstSignal);
    second.restartRandom(7);
    const auto seven = acquire(second);
    EXPECT_NE(seven, firstSignal);
    first.restartRandom(7);
    EXPECT_EQ(acquire(first), seven);
}

// A simulated fetch leaves the program's own sequence of rand() as it was.
TEST_F(SimulatedTest, AFetchLeavesTheProgramsRandomNumbersAlone) {
    device.setSimulationParameters(0, 12345, 0.25);
    const auto three = [] {
        std::vector<int> drawn;
        for (int i = 0; i < 3; ++i) drawn.push_back(std::rand());
        return drawn;
    };
    std::srand(7);
    const std::vector<int> alone = three();
    std::srand(7);
    std::vector<std::vector<int32_t>> out;
    fetch(0, vusdo::FetchDataType::Int32, out);
    ASSERT_EQ(out[0].size(), 1000u);
    EXPECT_EQ(three(), alone);
    // As a fresh process has it.
    std::srand(1);
}

TEST_F(SimulatedTest, ScaledOutputUsesTheChannelRangeAndOffset) {
    device.configureChannel(0, 0, 0, 50.0, 0.0, 1.5);
    device.setBandwidthLimit(1, 1, true, false, 50.0, 4294967295.0, 0.25, 0.0, 1.0);
    std::vector<std::vector<int32_t>> codes;
    fetch(0, vusdo::FetchDataType::Int32, codes);
    std::vector<std::vector<double>> volts;
    fetch(0, vusdo::FetchDataType::Scaled, volts);
    for (size_t j = 0; j < kRecordLength; ++j) {
        ASSERT_EQ(volts[0][j], 1.5);
        ASSERT_EQ(volts[1][j], codes[1][j] * 1.0 + 0.25);
    }
}

// Without digital correction the scaling coefficients widen the range by
// 1.25; the scaled samples follow them, so integer and scaled fetches agree.
TEST_F(SimulatedTest, ScaledOutputFollowsTheScalingCoefficientsWithoutDigitalCorrection) {
    device.setBandwidthLimit(1, 1, false, false, 50.0, 3435973836.0, 0.25, 0.0, 1.0);
    double gain = 0.0, offset = 0.0;
    device.getScalingCoefficients(1, 1, 1, false, gain, offset, 50.0, 3435973836.0, 0.25, 0.0, 1.0);
    EXPECT_EQ(2.0 * gain, 4294967295.0);
    std::vector<std::vector<int32_t>> codes;
    fetch(0, vusdo::FetchDataType::Int32, codes);
    std::vector<std::vector<double>> volts;
    fetch(0, vusdo::FetchDataType::Scaled, volts);
    for (size_t j = 0; j < kRecordLength; ++j) {
        ASSERT_EQ(volts[1][j], codes[1][j] * 1.0 + 0.25);
    }
}

TEST_F(SimulatedTest, ResolutionKeepsTheTopBits) {
    device.setSimulationParameters(14, 0, 0.0);
    std::vector<std::vector<int32_t>> out;
    fetch(0, vusdo::FetchDataType::Int32, out);
    bool anyNonZero = false;
    for (int32_t q : out[0]) {
        ASSERT_EQ(q & 0x3FFFF, 0);
        anyNonZero |= q != 0;
    }
    EXPECT_TRUE(anyNonZero);
}

TEST_F(SimulatedTest, ReadPointerFetchesContinueWhereTheLastEnded) {
    std::vector<std::vector<int16_t>> out;
    const double dt = 1.0 / kRate;
    const auto first = fetch(0, vusdo::FetchDataType::Int16, out,
                             vusdo::FetchRelativeTo::ReadPointer, 300);
    const auto second = fetch(0, vusdo::FetchDataType::Int16, out,
                              vusdo::FetchRelativeTo::ReadPointer, 300);
    const auto third = fetch(0, vusdo::FetchDataType::Int16, out,
                             vusdo::FetchRelativeTo::ReadPointer, 300);
    EXPECT_DOUBLE_EQ(second[0].relativeStartTime, first[0].relativeStartTime + 300 * dt);
    EXPECT_DOUBLE_EQ(third[0].relativeStartTime, first[0].relativeStartTime + 600 * dt);
    EXPECT_EQ(cache.getPosition(1, 0, false), 900u);

    // A new acquisition restarts the read pointers (the session empties the cache).
    device.initiateAcquisition();
    cache.resetAll();
    const auto restarted = fetch(0, vusdo::FetchDataType::Int16, out,
                                 vusdo::FetchRelativeTo::ReadPointer, 300);
    EXPECT_LE(restarted[0].relativeStartTime + kPretrigger * dt, dt);
}

TEST_F(SimulatedTest, TriggerRelativeFetchesStartAtThePhase) {
    std::vector<std::vector<int16_t>> out;
    const auto start = fetch(0, vusdo::FetchDataType::Int16, out);
    const auto trigger = fetch(0, vusdo::FetchDataType::Int16, out,
                               vusdo::FetchRelativeTo::Trigger);
    EXPECT_NEAR(trigger[0].relativeStartTime, start[0].relativeStartTime + kPretrigger / kRate,
                1e-20);
}

// The generator itself gives defined samples for a record of no length; the
// module's fetch, like the real one, finds no sample in it.
TEST_F(SimulatedTest, RecordOfNoLengthGivesDefinedSamples) {
    WholeRequestDevice plain{0x7CB5};
    plain.configureAcquisition(1, 0, 0, true, 0b11, 0);
    plain.setSimulationParameters(0, 12345, 0.0);
    plain.configureAnalogTrigger(0, 1, 0, 0, 0, 0, 1, 0, 0, 1);
    plain.configureChannel(0, 0, 0, 50.0, 2.0, 0.0);
    plain.configureChannel(1, 0, 0, 50.0, 4.0, 0.0);
    target = &plain;
    std::vector<std::vector<int32_t>> out;
    fetch(0, vusdo::FetchDataType::Int32, out, vusdo::FetchRelativeTo::Start, 50);
    for (size_t j = 0; j < 50; ++j) {
        ASSERT_EQ(out[0][j], 0);
        ASSERT_EQ(out[1][j], static_cast<int32_t>(-0.96 * kAmplitude / 2));
    }
    target = &device;
    device.configureAcquisition(1, 0, 0, true, 0b11, 0);
    const auto infos = fetch(0, vusdo::FetchDataType::Int32, out, vusdo::FetchRelativeTo::Start, 50);
    EXPECT_EQ(infos[0].sampleCount, 0);
    EXPECT_EQ(infos[1].sampleCount, 0);
}

// The module's fetch validates the window as the real fetch does, with the
// same codes: no record past the last, no start past the record's end; a
// window that runs past the end is cut to the record.
TEST_F(SimulatedTest, FetchWindowIsValidatedAsOnTheRealDevice) {
    std::vector<std::vector<int16_t>> out;
    EXPECT_EQ(atat_test::captureError([&] { fetch(2, vusdo::FetchDataType::Int16, out); }).code,
              static_cast<int32_t>(0xBFFA8125u));
    // Samples 900 to 999 of a trigger-relative fetch lie past the record: the
    // 1000 samples from the trigger (sample 100) are cut to 900.
    const auto trigger =
        fetch(0, vusdo::FetchDataType::Int16, out, vusdo::FetchRelativeTo::Trigger);
    EXPECT_EQ(trigger[0].sampleCount, 900);
    EXPECT_EQ(cache.getPosition(0, 0, false), 1000u);
    EXPECT_EQ(atat_test::captureError([&] {
                  cache.setPosition(0, 0, 1020);
                  fetch(0, vusdo::FetchDataType::Int16, out, vusdo::FetchRelativeTo::ReadPointer,
                        40);
              }).code,
              static_cast<int32_t>(0xBFFA810Eu));
}

// A clock of the device's waits on which the software edge of the reference
// trigger reaches the device after a number of sleeps (never when negative).
class TriggeringClock : public vutest::FakeClock {
  public:
    TriggeringClock(vusdo::SimulatedDevice& device, int edgeAfterSleeps)
        : device_(device), edgeAfterSleeps_(edgeAfterSleeps) {}
    bool sleep(int64_t nanoseconds) noexcept override {
        FakeClock::sleep(nanoseconds);
        if (sleeps == edgeAfterSleeps_) device_.sendSoftwareTrigger(2);
        return true;
    }

  private:
    vusdo::SimulatedDevice& device_;
    int edgeAfterSleeps_;
};

// A record waiting for its software trigger is waited for as on the module,
// sleeping on the library's clock: until the trigger comes (-1: however long
// that takes), or until the time-out passes, which fails the fetch with the
// module's time-out (0: at once).
TEST_F(SimulatedTest, AFetchWaitsForTheTriggerUntilItsTimeOut) {
    constexpr int64_t kMs = 1000000;
    constexpr int32_t kTimedOut = static_cast<int32_t>(0xBFFA8117u);
    struct Case {
        int32_t timeoutMs;
        int edgeAfterSleeps;
        int32_t code;
        int64_t waitedMs;
    };
    const Case cases[] = {{250, -1, kTimedOut, 250},
                          {0, -1, kTimedOut, 0},
                          {100, 3, 0, 30},
                          {-1, 1000, 0, 10000},
                          {25, 4, kTimedOut, 25}};
    device.configureAnalogTrigger(0, 1004, 0, 0, 0, 0, 1, 0, 0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.timeoutMs << " ms, edge after " << c.edgeAfterSleeps);
        device.initiateAcquisition();
        TriggeringClock clock(device, c.edgeAfterSleeps);
        const nVUAPAL000::tScopedClock installed(clock);
        std::vector<std::vector<int16_t>> out;
        const auto fetchRecord = [&] {
            return fetch(0, vusdo::FetchDataType::Int16, out, vusdo::FetchRelativeTo::Start,
                         kRecordLength, c.timeoutMs);
        };
        if (c.code == 0) {
            EXPECT_EQ(fetchRecord()[0].sampleCount, static_cast<int32_t>(kRecordLength));
        } else {
            EXPECT_EQ(atat_test::captureError(fetchRecord).code, c.code);
        }
        EXPECT_EQ(clock.now.load(), c.waitedMs * kMs);
    }
}

}  // namespace

}  // namespace umbra_simulated_test
