// A property of the driver's measurement interface on the simulated device:
// calls that ask without changing anything leave every later result as it
// was. A random sequence of settings, processing steps added and cleared,
// acquisitions, scalar, statistics and array requests and clears of
// statistics (one per seed of a fixed table) runs twice in fresh sessions
// with the same random numbers for the simulated signal (each simulated
// session draws from a generator of its own, started from the same seed at
// its open); the second time
// with calls inserted at random points: size questions (ActualMeasWfmSize,
// FetchArrayMeasurement without a buffer), exact repeats of a request that
// succeeded since the last change (acquisition, setting, step or clear), and requests
// of a running measurement that is one of the channel's steps. Every result
// of the second run, statistics included, equals the first run's bit for bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"

namespace measurementqueries {
namespace {

constexpr ViInt32 kSamples = 1000;
constexpr ViInt32 kBuffer = 1 << 16;

enum class Kind { Acquire, Setting, AddStep, ClearSteps, Scalar, Statistics, Array, ClearStats };

struct Op {
    Kind kind;
    int channel;
    ViInt32 function;  // a measurement, step or setting index
    double value;      // a setting's value, an acquisition's vertical offset
};

constexpr ViInt32 kScalars[] = {VUSCOPE_VAL_VOLTAGE_MAX,         VUSCOPE_VAL_VOLTAGE_RMS,
                                VUSCOPE_VAL_MID_REF_VOLTS,       VUSCOPE_VAL_VOLTAGE_HISTOGRAM_HITS,
                                VUSCOPE_VAL_TIME_HISTOGRAM_HITS, VUSCOPE_VAL_TIME_DELAY};
constexpr ViInt32 kArrays[] = {
    VUSCOPE_VAL_NO_MEASUREMENT,     VUSCOPE_VAL_ARRAY_AVERAGE,
    VUSCOPE_VAL_VOLTAGE_HISTOGRAM,  VUSCOPE_VAL_TIME_HISTOGRAM,
    VUSCOPE_VAL_LAST_ACQ_HISTOGRAM, VUSCOPE_VAL_DERIVATIVE,
    VUSCOPE_VAL_AMPLITUDE_SPECTRUM, VUSCOPE_VAL_POLYNOMIAL_INTERPOLATION};
constexpr ViInt32 kSteps[] = {VUSCOPE_VAL_ARRAY_AVERAGE,
                              VUSCOPE_VAL_VOLTAGE_HISTOGRAM,
                              VUSCOPE_VAL_TIME_HISTOGRAM,
                              VUSCOPE_VAL_ARRAY_GAIN,
                              VUSCOPE_VAL_DERIVATIVE,
                              VUSCOPE_VAL_LAST_ACQ_HISTOGRAM,
                              VUSCOPE_VAL_POLYNOMIAL_INTERPOLATION,
                              VUSCOPE_VAL_DIVIDE_CHANNELS};
constexpr ViInt32 kClears[] = {VUSCOPE_VAL_ALL_MEASUREMENTS, VUSCOPE_VAL_ARRAY_AVERAGE,
                               VUSCOPE_VAL_VOLTAGE_HISTOGRAM, VUSCOPE_VAL_VOLTAGE_RMS};

// The settings a sequence changes, with the values it picks from.
struct SettingChoice {
    ViAttr attribute;
    bool real;
    bool session;  // a session attribute (channel "")
    std::vector<double> values;
};
const SettingChoice kSettings[] = {
    {VUSCOPE_ATTR_MEAS_ARRAY_GAIN, true, false, {0.5, 2.0, -3.0}},
    {VUSCOPE_ATTR_MEAS_LAST_ACQ_HISTOGRAM_SIZE, false, false, {16, 64, 256}},
    {VUSCOPE_ATTR_MEAS_INTERPOLATION_SAMPLING_FACTOR, true, false, {1.0, 2.5}},
    {VUSCOPE_ATTR_MEAS_VOLTAGE_HISTOGRAM_SIZE, false, false, {32, 256}},
    {VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, false, true, {-1, 1, 300}},
};

template <typename T, size_t N>
T pick(std::mt19937& random, const T (&choices)[N]) {
    return choices[std::uniform_int_distribution<size_t>(0, N - 1)(random)];
}

std::vector<Op> sequenceOf(uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<Op> ops{{Kind::Acquire, 0, 0, 0.0}};
    const auto channel = [&] { return static_cast<int>(random() % 2); };
    for (int i = 0; i < 40; ++i) {
        const uint32_t roll = random() % 100;
        if (roll < 10) {
            ops.push_back({Kind::Acquire, 0, 0, 0.5 * static_cast<double>(random() % 4)});
        } else if (roll < 18) {
            const ViInt32 setting = static_cast<ViInt32>(random() % std::size(kSettings));
            const std::vector<double>& values = kSettings[setting].values;
            ops.push_back({Kind::Setting, channel(), setting, values[random() % values.size()]});
        } else if (roll < 30) {
            ops.push_back({Kind::AddStep, channel(), pick(random, kSteps), 0.0});
        } else if (roll < 34) {
            ops.push_back({Kind::ClearSteps, channel(), 0, 0.0});
        } else if (roll < 50) {
            ops.push_back({Kind::Scalar, channel(), pick(random, kScalars), 0.0});
        } else if (roll < 64) {
            ops.push_back({Kind::Statistics, channel(), pick(random, kScalars), 0.0});
        } else if (roll < 94) {
            ops.push_back({Kind::Array, channel(), pick(random, kArrays), 0.0});
        } else {
            ops.push_back({Kind::ClearStats, channel(), pick(random, kClears), 0.0});
        }
    }
    return ops;
}

bool isRequest(Kind kind) {
    return kind == Kind::Scalar || kind == Kind::Statistics || kind == Kind::Array;
}

bool isRunning(ViInt32 function) {
    return function == VUSCOPE_VAL_ARRAY_AVERAGE || function == VUSCOPE_VAL_VOLTAGE_HISTOGRAM ||
           function == VUSCOPE_VAL_TIME_HISTOGRAM;
}

// The exact text of a double (its bits).
std::string bitsOf(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    std::ostringstream out;
    out << std::hex << bits;
    return out.str();
}

class Sequence {
  public:
    Sequence(ViSession vi, uint32_t insertionSeed, bool inserting)
        : vi_(vi), random_(insertionSeed), inserting_(inserting) {}

    // The result of each op of ops, as text.
    std::vector<std::string> run(const std::vector<Op>& ops) {
        std::vector<std::string> results;
        for (const Op& op : ops) {
            if (inserting_) insertSome();
            results.push_back(perform(op));
        }
        return results;
    }

  private:
    std::string perform(const Op& op) {
        const std::string channel = std::to_string(op.channel);
        std::ostringstream out;
        ViStatus status = 0;
        switch (op.kind) {
            case Kind::Acquire:
                status = vuDavuv3710_ConfigureVertical(
                    vi_, "0,1", 10.0, op.value, VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE);
                if (status == 0) status = vuDavuv3710_InitiateAcquisition(vi_);
                if (status == 0) status = vuDavuv3710_WaitForAcquisitionToFinish(vi_, 5000);
                break;
            case Kind::Setting: {
                const SettingChoice& s = kSettings[op.function];
                const char* name = s.session ? "" : channel.c_str();
                if (s.attribute == VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES) {
                    status = vuDavuv3710_SetAttributeViInt64(vi_, name, s.attribute,
                                                             static_cast<ViInt64>(op.value));
                } else if (s.real) {
                    status = vuDavuv3710_SetAttributeViReal64(vi_, name, s.attribute, op.value);
                } else {
                    status = vuDavuv3710_SetAttributeViInt32(vi_, name, s.attribute,
                                                             static_cast<ViInt32>(op.value));
                }
                break;
            }
            case Kind::AddStep:
                status = vuDavuv3710_AddWaveformProcessing(vi_, channel.c_str(), op.function);
                if (status == 0) steps_[op.channel].push_back(op.function);
                break;
            case Kind::ClearSteps:
                status = vuDavuv3710_ClearWaveformProcessing(vi_, channel.c_str());
                if (status == 0) steps_[op.channel].clear();
                break;
            case Kind::ClearStats:
                status =
                    vuDavuv3710_ClearWaveformMeasurementStats(vi_, channel.c_str(), op.function);
                break;
            case Kind::Scalar: {
                ViReal64 value = 0.0;
                status =
                    vuDavuv3710_FetchMeasurement(vi_, channel.c_str(), 5.0, op.function, &value);
                out << " " << bitsOf(value);
                break;
            }
            case Kind::Statistics: {
                ViReal64 result = 0, mean = 0, stdev = 0, min = 0, max = 0;
                ViInt32 count = 0;
                status =
                    vuDavuv3710_FetchMeasurementStats(vi_, channel.c_str(), 5.0, op.function,
                                                      &result, &mean, &stdev, &min, &max, &count);
                for (double v : {result, mean, stdev, min, max}) out << " " << bitsOf(v);
                out << " n=" << count;
                break;
            }
            case Kind::Array: {
                std::vector<ViReal64> values(kBuffer);
                vu3710API_WaveformInfo info{};
                status = vuDavuv3710_FetchArrayMeasurement(vi_, channel.c_str(), 5.0, op.function,
                                                           kBuffer, values.data(), &info);
                out << " n=" << info.sampleCount << " x0=" << bitsOf(info.relativeStartTime)
                    << " dx=" << bitsOf(info.sampleInterval);
                for (ViInt32 i = 0; i < info.sampleCount && i < kBuffer; ++i)
                    out << " " << bitsOf(values[i]);
                break;
            }
        }
        if (isRequest(op.kind)) {
            // (A request that failed took nothing: asked again, it fetches
            // again, which the simulated device answers with new noise.)
            if (status >= 0) sinceChange_.push_back(op);
        } else {
            sinceChange_.clear();
        }
        std::ostringstream line;
        line << static_cast<int>(op.kind) << " ch" << op.channel << " f" << op.function
             << " status " << status;
        if (status != 0) line << " " << errorText(vi_);
        return line.str() + out.str();
    }

    // Calls that change nothing, at random.
    void insertSome() {
        while (random_() % 2 == 0) {
            switch (random_() % 4) {
                case 0: {
                    ViInt32 size = 0;
                    vuDavuv3710_ActualMeasWfmSize(vi_, pick(random_, kArrays), &size);
                    break;
                }
                case 1: {
                    vu3710API_WaveformInfo info{};
                    const std::string channel = std::to_string(random_() % 2);
                    vuDavuv3710_FetchArrayMeasurement(vi_, channel.c_str(), 0.0,
                                                      pick(random_, kArrays), 0, nullptr, &info);
                    break;
                }
                case 2:
                    // A request made since the last change, again: its
                    // channels' samples are fetched, so is every value.
                    if (!sinceChange_.empty()) {
                        const Op repeated = sinceChange_[random_() % sinceChange_.size()];
                        perform(repeated);
                        sinceChange_.pop_back();
                    }
                    break;
                default:
                    // A running measurement that is a step of a channel
                    // requested since the last change.
                    for (const Op& made : sinceChange_) {
                        for (const ViInt32 step : steps_[made.channel]) {
                            if (!isRunning(step)) continue;
                            std::vector<ViReal64> values(kBuffer);
                            vu3710API_WaveformInfo info{};
                            const std::string channel = std::to_string(made.channel);
                            vuDavuv3710_FetchArrayMeasurement(vi_, channel.c_str(), 5.0, step,
                                                              kBuffer, values.data(), &info);
                            return;
                        }
                    }
                    break;
            }
        }
    }

    ViSession vi_;
    std::mt19937 random_;
    bool inserting_;
    std::vector<ViInt32> steps_[2];
    std::vector<Op> sinceChange_;
};

// The results of ops on a fresh simulated session (whose signal starts from
// the seed every simulated session starts from).
std::vector<std::string> resultsOf(const std::vector<Op>& ops, uint32_t seed, bool inserting) {
    TestDeviceSession session{kSimulatedDevice};
    EXPECT_NE(session.vi, VI_NULL);
    if (session.vi == VI_NULL) return {};
    EXPECT_EQ(vuDavuv3710_ConfigureHorizontalTiming(session.vi, 100e6, kSamples, 50.0, 1, VI_TRUE),
              0)
        << errorText(session.vi);
    EXPECT_EQ(vuDavuv3710_ConfigureTriggerImmediate(session.vi), 0) << errorText(session.vi);
    Sequence sequence(session.vi, seed * 7919u + 1u, inserting);
    return sequence.run(ops);
}

TEST(MeasurementQueries, CallsThatChangeNothingLeaveEveryResult) {
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<Op> ops = sequenceOf(seed);
        const std::vector<std::string> plain = resultsOf(ops, seed, false);
        const std::vector<std::string> inserted = resultsOf(ops, seed, true);
        ASSERT_EQ(plain.size(), inserted.size());
        for (size_t i = 0; i < plain.size(); ++i) {
            if (plain[i] != inserted[i]) {
                ADD_FAILURE() << "op " << i << " differs:\n  " << plain[i].substr(0, 300) << "\n  "
                              << inserted[i].substr(0, 300);
                break;
            }
        }
    }
}

}  // namespace
}  // namespace measurementqueries
