// The scope expert's channel and acquisition verify builders, wired over a real
// attribute set with the capabilities a device would supply: the per-channel
// checks and settings, the record split, holdoffs, trigger delay, auto-trigger
// waits, interleave factor, and hostile numbers driven through verify.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/numeric/conversion/converter_policies.hpp>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/status/Exception.h"
#include "vu3710api/vusdo/expert/ScopeExpertFixture.h"

namespace {

using namespace expert_test;
using ::testing::HasSubstr;

class AcquisitionVerifyTest : public ScopeExpertTest {
  protected:
    // For each value, on a fresh one-channel expert: set writes it and
    // verify runs; the write or the verify must end in a status code (code,
    // when not 0) or, where overflowAllowed, in the numeric-overflow
    // exception of the conversions; nothing may be accepted.
    template <typename T, typename Setter>
    void expectEachRefused(const char* name, Setter set, const std::vector<T>& values,
                           uint32_t code, bool overflowAllowed) {
        for (const T& value : values) {
            auto expert = makeSuppliedExpert(1);
            try {
                set(*attributes, value);
                expert->verify();
                ADD_FAILURE() << name << " accepted " << value;
            } catch (const vuerr::Exception& error) {
                if (code != 0) {
                    EXPECT_EQ(error.code(), static_cast<int32_t>(code))
                        << name << " " << value << ": " << error.what();
                } else {
                    EXPECT_LT(error.code(), 0) << name << " " << value;
                }
            } catch (const boost::numeric::bad_numeric_cast&) {
                EXPECT_TRUE(overflowAllowed) << name << " " << value;
            }
            expert.reset();
            attributes.reset();
        }
    }
};

TEST_F(AcquisitionVerifyTest, DefaultsVerifyAndFillTheChannelSettings) {
    auto expert = makeSuppliedExpert(2);
    setDesired(attributes->channels[1].verticalRange, 4.0);
    setDesired(attributes->channels[1].verticalOffset, 1.0);
    setDesired(attributes->channels[1].inputImpedance, 50.0);
    setDesired(attributes->channels[1].maxInputFrequency, 15.0e6);
    expert->verify();

    auto& channel = expert->acquisition.channels[1];
    auto& limits = expert->capabilities.channels[1];
    EXPECT_EQ(read(limits.probeAttenuation), 1.0);
    EXPECT_EQ(read(channel.verticalRange), 5.0);
    EXPECT_EQ(coerced(attributes->channels[1].verticalRange), 5.0);
    EXPECT_EQ(read(channel.verticalOffset), 1.0);
    EXPECT_EQ(read(channel.impedance), 50.0);
    EXPECT_EQ(read(channel.bandwidth), 20.0e6);
    EXPECT_EQ(read(limits.nominalRange), (vusdo::Interval{-1.5, 3.5}));
    EXPECT_EQ(read(limits.nominalUserRange), (vusdo::Interval{-1.5, 3.5}));
    // The default bandwidth where none was asked for.
    EXPECT_EQ(read(expert->acquisition.channels[0].bandwidth), 400.0e6);
    // Scaling of the [-50, 50] V codes at 16 bits; normalisation onto the
    // user's range.
    EXPECT_DOUBLE_EQ(coerced(attributes->channels[1].scalingGain), 100.0 / 65536.0);
    EXPECT_DOUBLE_EQ(coerced(attributes->channels[1].scalingOffset), 0.0);
    EXPECT_DOUBLE_EQ(coerced(attributes->channels[1].normalizationGain), 0.05);
    EXPECT_DOUBLE_EQ(coerced(attributes->channels[1].normalizationOffset), 1.0 * 65536.0 / 100.0);
    EXPECT_DOUBLE_EQ(coerced(attributes->horizontal.deviceTimeTickPeriod), 1.0e-9);
}

TEST_F(AcquisitionVerifyTest, SettingsTheDeviceLacksMustKeepTheirDefaults) {
    auto expert = makeSuppliedExpert(2);
    setDesired(attributes->channels[1].ditherEnabled, true);
    const std::string text = verifyFailure(*expert, 0xBFFA0010u);
    EXPECT_THAT(text, HasSubstr("1150319"));
    EXPECT_THAT(text, HasSubstr(R"("kUsageTypeChannelName","value":"1")"));
    setDesired(attributes->channels[1].ditherEnabled, false);
    EXPECT_NO_THROW(expert->verify());

    setDesired(attributes->miscellaneous.dataTransferPreferredPacketSize, 1024);
    EXPECT_THAT(verifyFailure(*expert, 0xBFFA0010u), HasSubstr("1150322"));
}

TEST_F(AcquisitionVerifyTest, ProbeAttenuationMustBePositive) {
    auto expert = makeSuppliedExpert(1);
    setDesired(attributes->channels[0].probeAttenuation, 0.0);
    EXPECT_THAT(verifyFailure(*expert, 0xBFFA0010u), HasSubstr("1250004"));
    // 0.001 passes; a range of 0.1 V is then 100 V at the input.
    setDesired(attributes->channels[0].probeAttenuation, 0.001);
    setDesired(attributes->channels[0].verticalRange, 0.1);
    EXPECT_NO_THROW(expert->verify());
    EXPECT_EQ(read(expert->acquisition.channels[0].verticalRange), 100.0);
}

TEST_F(AcquisitionVerifyTest, ReferencePositionLiesInZeroToHundred) {
    auto expert = makeSuppliedExpert(1);
    for (const double position : {0.0, 100.0}) {
        setDesired(attributes->horizontal.horzRecordRefPosition, position);
        EXPECT_NO_THROW(expert->verify()) << position;
    }
    setDesired(attributes->horizontal.horzRecordRefPosition, 100.5);
    EXPECT_THAT(verifyFailure(*expert, 0xBFFA0010u), HasSubstr("1250011"));
}

TEST_F(AcquisitionVerifyTest, InterleaveFactorIsThePowerOfTwoAboveTheEnabledCount) {
    struct Case {
        int enabled;
        unsigned int factor;
    };
    for (const Case& c : {Case{0, 0u}, Case{1, 1u}, Case{3, 4u}}) {
        auto expert = makeSuppliedExpert(4);
        for (int position = 0; position < 4; ++position) {
            setDesired(attributes->channels[position].channelEnabled, position < c.enabled);
        }
        expert->verify();
        EXPECT_EQ(read(expert->acquisition.enabledChannels), static_cast<unsigned int>(c.enabled));
        EXPECT_EQ(read(expert->acquisition.interleaveFactor), c.factor) << c.enabled;
        expert.reset();
        attributes.reset();
    }
}

TEST_F(AcquisitionVerifyTest, AutoTriggerNeedsASingleRecord) {
    auto expert = makeSuppliedExpert(1);
    setDesired(attributes->trigger.triggerModifier, vusdo::TriggerModifier::AutoTrigger);
    setDesired(attributes->horizontal.horzNumRecords, 2L);
    EXPECT_THAT(verifyFailure(*expert, 0xBFFA0010u), HasSubstr("1250102"));
    setDesired(attributes->horizontal.horzNumRecords, 1L);
    EXPECT_NO_THROW(expert->verify());
}

TEST_F(AcquisitionVerifyTest, HoldoffsDelayAndAutoTriggerWaitsInClocks) {
    auto expert = makeSuppliedExpert(1);
    setDesired(attributes->trigger.triggerHoldoff, 1.0e-6);
    setDesired(attributes->trigger.triggerDelayTime, 1.0e-6 + 2.0e-9);
    expert->verify();
    auto& acquisition = expert->acquisition;
    EXPECT_EQ(read(acquisition.refToRefHoldoffClocks), 1000u);
    EXPECT_EQ(read(acquisition.trigger.triggerDelayClocks), 250u);
    EXPECT_NEAR(read(acquisition.fetchNodes.residualDelay), 2.0e-9, 1e-15);
    // The high-resolution trigger is off for the immediate trigger, so the
    // minimum holdoff is the plain 10 FPGA cycles.
    EXPECT_FALSE(read(acquisition.trigger.highResolutionTrigger));
    EXPECT_DOUBLE_EQ(read(expert->capabilities.minimumRefToRefHoldoffTime), 10.0 / 250.0e6);
    EXPECT_GT(read(acquisition.trigger.autoTriggerLongWaitTime), 0u);
}

TEST_F(AcquisitionVerifyTest, OnlyDownstreamBuildersRunAfterOneWrite) {
    auto expert = makeSuppliedExpert(2);
    expert->verify();
    // A write of the dither flag of channel 1 reruns its default enforcer only.
    setDesired(attributes->channels[1].ditherEnabled, false);
    EXPECT_EQ(dueBuilders(expert->verifyRoot).size(), 1u);
    EXPECT_NO_THROW(expert->verify());
    EXPECT_TRUE(dueBuilders(expert->verifyRoot).empty());

    // The minimum sample rate feeds the clocking chain: the builders it
    // reaches run, the rest (the per-channel and trigger builders) do not.
    setDesired(attributes->horizontal.minSampleRate, 2.5e8);
    const size_t due = dueBuilders(expert->verifyRoot).size();
    EXPECT_GT(due, 1u);
    EXPECT_LT(due, expert->verifyRoot.getBuilders().size() / 2);
    expert->verify();
    EXPECT_TRUE(dueBuilders(expert->verifyRoot).empty());
    EXPECT_EQ(read(expert->acquisition.decimationFactor), 4);
}

// Hostile numbers through attribute writes and verify: each ends in a status
// code or, for the record split's and waits' numeric overflow, in that
// exception; nothing crashes.
TEST_F(AcquisitionVerifyTest, HostileNumbersEndInAStatus) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    using Setter = void (*)(vusdo::DeviceAttributeSet&, double);
    struct Rule {
        const char* name;
        Setter set;
        bool negativeFails;
    };
    const Rule rules[] = {
        {"range",
         [](vusdo::DeviceAttributeSet& a, double v) { setDesired(a.channels[0].verticalRange, v); },
         true},
        {"offset",
         [](vusdo::DeviceAttributeSet& a, double v) {
             setDesired(a.channels[0].verticalOffset, v);
         },
         false},
        {"probe",
         [](vusdo::DeviceAttributeSet& a, double v) {
             setDesired(a.channels[0].probeAttenuation, v);
         },
         true},
        {"holdoff",
         [](vusdo::DeviceAttributeSet& a, double v) { setDesired(a.trigger.triggerHoldoff, v); },
         true},
        {"start holdoff",
         [](vusdo::DeviceAttributeSet& a, double v) {
             setDesired(a.trigger.startToRefTriggerHoldoff, v);
         },
         true},
        {"trigger delay",
         [](vusdo::DeviceAttributeSet& a, double v) { setDesired(a.trigger.triggerDelayTime, v); },
         true},
        {"reference position",
         [](vusdo::DeviceAttributeSet& a, double v) {
             setDesired(a.horizontal.horzRecordRefPosition, v);
         },
         true},
        {"minimum sample rate",
         [](vusdo::DeviceAttributeSet& a, double v) { setDesired(a.horizontal.minSampleRate, v); },
         true},
        {"time per record",
         [](vusdo::DeviceAttributeSet& a, double v) {
             setDesired(a.horizontal.horzTimePerRecord, v);
         },
         true},
        {"external sample clock rate",
         [](vusdo::DeviceAttributeSet& a, double v) {
             setDesired(a.clocking.sampClkTimebaseSrc, std::string("VAL_CLK_IN"));
             setDesired(a.clocking.sampClkTimebaseRate, v);
         },
         true},
        {"reference clock rate",
         [](vusdo::DeviceAttributeSet& a, double v) {
             setDesired(a.clocking.inputClockSource, std::string("VAL_CLK_IN"));
             setDesired(a.clocking.refClkRate, v);
         },
         true},
        {"sample clock offset",
         [](vusdo::DeviceAttributeSet& a, double v) {
             setDesired(a.sampleClockOffset.absoluteSampleClockOffset, v);
         },
         true},
    };
    for (const Rule& rule : rules) {
        std::vector<double> values{nan, inf, -inf, 1.0e300};
        if (rule.negativeFails) values.push_back(-1.0);
        expectEachRefused(rule.name, rule.set, values, 0, true);
    }
}

// Hostile integers through attribute writes and verify: the block size ends
// in the invalid-value status; an external clock's divisor of 0 or below
// reaches the sample rate before its own check runs, so it may also end in
// the numeric-overflow exception of the residual-delay samples.
TEST_F(AcquisitionVerifyTest, HostileIntegersEndInAStatus) {
    constexpr long kLongMax = std::numeric_limits<long>::max();
    constexpr long kLongMin = std::numeric_limits<long>::min();
    using Setter = void (*)(vusdo::DeviceAttributeSet&, long);
    struct Rule {
        const char* name;
        Setter set;
        std::vector<long> values;
        bool overflowAllowed;
    };
    const Rule rules[] = {
        {"block size",
         [](vusdo::DeviceAttributeSet& a, long v) {
             setDesired(a.acquisition.dataTransferBlockSize, v);
         },
         // 2^31 16-bit samples are 2^32 bytes, beyond the largest FIFO.
         {0L, -1L, 2047L, 1L << 31, kLongMax, kLongMin},
         false},
        {"timebase divisor",
         [](vusdo::DeviceAttributeSet& a, long v) {
             setDesired(a.clocking.sampClkTimebaseSrc, std::string("VAL_CLK_IN"));
             setDesired(a.clocking.sampClkTimebaseRate, 100.0e6);
             setDesired(a.clocking.sampClkTimebaseDiv, static_cast<int>(v));
         },
         {0L, -1L, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()},
         true},
    };
    for (const Rule& rule : rules) {
        expectEachRefused(rule.name, rule.set, rule.values, 0xBFFA0010u, rule.overflowAllowed);
    }
}

}  // namespace
