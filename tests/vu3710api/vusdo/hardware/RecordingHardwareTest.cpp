// The recording device double: the text form of logged calls, the armed
// one-shot failure and the configured answers.
#include "vu3710api/vusdo/hardware/RecordingHardware.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/status/Exception.h"

namespace {

using hardware_test::RecordingHardware;
using ::testing::ElementsAre;

// The text keeps every significant digit but takes whichever notation is shorter: 1e7 wins over
// 10000000, 0.04 stays plain, and -4294967295 is written out because an exponent would save
// nothing. Exponents carry no plus sign and no leading zero, and whole numbers get no ".0".
// Expected call strings must follow this form exactly, since they are compared as text.
TEST(RecordingHardware, WritesNumbersInTheirShortestForm) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1e7, "1e7"},
        {1e9, "1e9"},
        {2.5e-9, "2.5e-9"},
        {0.5, "0.5"},
        {5, "5"},
        {0.04, "0.04"},
        {-3e-12, "-3e-12"},
        {1.5e300, "1.5e300"},
        {-4294967295.0, "-4294967295"},
    };
    for (const auto& c : cases) EXPECT_EQ(hardware_test::doubleText(c.value), c.text);
}

// Calls made through the base reference land in the recorder's log in call order. Enum arguments
// appear as their numbers, so Window with Positive reads as (1003,1).
TEST(RecordingHardware, LogsCallsThroughTheInterfaceWithTheirArguments) {
    RecordingHardware recorder;
    vusdo::HardwareInterface& hardware = recorder;
    hardware.commitClockSettings(1, 9, 1e7, 1e9);
    hardware.configureTriggerSource1(vusdo::TriggerType::Window, vusdo::TriggerSlope::Positive);
    // The fourth argument is cast to an unsigned 64-bit value, yet the log shows it as
    // -4294967295. Expected strings for such wrapped values need the signed number.
    hardware.configureAnalogTrigger(1, 1003, 8589934590u, static_cast<uint64_t>(-4294967295), 1, 0,
                                    2, 100, 10, 3);
    hardware.adjustReferenceTriggers(7, {-3, 4}, 1000);
    // The limit passed as 20e6 is logged as 2e7, because doubles go through the shortest form;
    // booleans are logged as words.
    recorder.setBandwidthLimit(0, 1, true, false, 50, 0.5, 0, 20e6, 1);
    EXPECT_THAT(recorder.calls(),
                ElementsAre("commitClockSettings(1,9,1e7,1e9)", "configureTriggerSource1(1003,1)",
                            "configureAnalogTrigger(1,1003,8589934590,-4294967295,1,0,2,100,10,3)",
                            "adjustReferenceTriggers(7,[-3,4],1000)",
                            "setBandwidthLimit(0,1,true,false,50,0.5,0,2e7,1)"));
    EXPECT_EQ(recorder.count("commitClockSettings"), 1u);
    EXPECT_THAT(recorder.callsTo("configureTriggerSource1"),
                ElementsAre("configureTriggerSource1(1003,1)"));
    // Names must match in full: the prefix without the final 1 finds nothing.
    EXPECT_TRUE(recorder.callsTo("configureTriggerSource").empty());
}

TEST(RecordingHardware, AnArmedFailureThrowsOnceAfterRecordingTheCall) {
    RecordingHardware hardware;
    // The failure is tied to one method name, so the setDecimationFactor call in between neither
    // throws nor uses it up.
    hardware.failOnce("setTriggerDelay", static_cast<int32_t>(0xBFFA8101u));
    hardware.setDecimationFactor(4);
    try {
        hardware.setTriggerDelay(12);
        // Without this line a call that did not throw would skip the handler and its check, and go
        // unnoticed here.
        ADD_FAILURE() << "no failure";
    } catch (const vuerr::Exception& error) {
        EXPECT_EQ(error.code(), static_cast<int32_t>(0xBFFA8101u));
    }
    // The first throw disarmed the failure, so this call passes. The log still holds both delays,
    // because the failing call was recorded too.
    hardware.setTriggerDelay(13);
    EXPECT_THAT(hardware.calls(), ElementsAre("setDecimationFactor(4)", "setTriggerDelay(12)",
                                              "setTriggerDelay(13)"));
}

TEST(RecordingHardware, AnswersAndOutputsComeFromTheConfiguredValues) {
    RecordingHardware hardware;
    hardware.answers.temperature = 31.5;
    hardware.answers.triggerTimeOffset = 2e-9;
    hardware.answers.triggerTimeOffsetValid = true;
    // Alternating values make a swap of two neighbouring outputs visible.
    hardware.answers.statusFlags = {false, true, false, true, false, true};
    hardware.answers.maxRecords = 9;

    EXPECT_EQ(hardware.readTemperature(), 31.5);
    bool valid = false;
    EXPECT_EQ(hardware.computeTriggerTimeOffset(3, 1000, valid), 2e-9);
    EXPECT_TRUE(valid);
    bool flags[6] = {};
    hardware.getDeviceStatusFlags(flags[0], flags[1], flags[2], flags[3], flags[4], flags[5]);
    EXPECT_THAT(flags, ElementsAre(false, true, false, true, false, true));
    uint64_t outputs[4] = {};
    hardware.calculateSettings(2, 10, 100, 0, 0, 16, outputs[0], outputs[1], outputs[2],
                               outputs[3]);
    EXPECT_EQ(outputs[1], 9u);
    // The list starts non-empty to show that the six kinds are appended after the existing 42. The
    // log shows [42], the content at the time of the call, not the extended list.
    std::vector<int32_t> kinds{42};
    hardware.getSupportedTriggerSourceKinds(kinds);
    EXPECT_THAT(kinds, ElementsAre(42, 6, 1, 1002, 1001, 1004, 1003));
    EXPECT_EQ(hardware.calls().back(), "getSupportedTriggerSourceKinds([42])");
}

}  // namespace
