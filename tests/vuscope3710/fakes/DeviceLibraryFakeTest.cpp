// The device library fake as the driver's bridge calls it.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "support/PlatformTesting.h"
#include "vu3710api/DeviceLibraryFake.h"

namespace {

// The fake is one instance shared by the whole process, so its sessions, scripts and call log
// outlive a test unless cleared. Resetting before and after each test keeps them from passing
// between tests in either direction, and also restarts the handle numbers, on which
// SessionStatesFollowTheSteps relies.
class DeviceLibraryFakeTest : public ::testing::Test {
  protected:
    void SetUp() override { fake.reset(); }
    void TearDown() override { fake.reset(); }
    vufake::DeviceLibraryFake& fake = vufake::DeviceLibraryFake::instance();
};

// Two rules that hold across the entry points: a status that already carries an error stops the
// call, and a handle that was never handed out is refused.
TEST_F(DeviceLibraryFakeTest, CommonRulesForStatusesAndHandles) {
    vutest::OwnedStatus failed;
    // The code is negative, so it counts as an earlier failure: the next call must hand back -5
    // and leave no entry in the log, before it even looks at handle 1, which does not exist
    // either.
    failed.setCode(-5);
    int32_t value = 0;
    EXPECT_EQ(vu3710API_GetAttributeInt32(1, "", 1, &value, &failed), -5);
    EXPECT_EQ(fake.calls().size(), 0u);  // nothing ran

    vutest::OwnedStatus status;
    // No session was added after the reset, so 42 belongs to nobody. The fake reports this twice,
    // as the return value and as JSON text in the status.
    EXPECT_EQ(vu3710API_Commit(42, &status), vufake::kInvalidSessionHandle);
    ASSERT_NE(status.jsonText(), nullptr);
    EXPECT_NE(std::string(status.jsonText()).find("\"mxlator_vu3710API\""), std::string::npos)
        << status.jsonText();
    // Without a status there is no place for the text, but the return value must still carry the
    // error.
    EXPECT_EQ(vu3710API_Commit(42, nullptr), vufake::kInvalidSessionHandle);
}

TEST_F(DeviceLibraryFakeTest, StoreKeepsValuesPerAttributeAndChannel) {
    const unsigned long handle = fake.addSession();
    vutest::OwnedStatus status;
    EXPECT_EQ(vu3710API_SetAttributeDouble(handle, "0", 1250001, 2.5, &status), 0);
    EXPECT_EQ(vu3710API_SetAttributeDouble(handle, "1", 1250001, 5.0, &status), 0);
    double real = 0.0;
    EXPECT_EQ(vu3710API_GetAttributeWithOptionsDouble(handle, "1", 1250001, 1, &real, &status), 0);
    EXPECT_EQ(real, 5.0);
    int32_t wrongType = 0;
    // The attribute was stored as a double, and reading it as an int32 is an error rather than a
    // conversion.
    EXPECT_EQ(vu3710API_GetAttributeWithOptionsInt32(handle, "0", 1250001, 0, &wrongType, &status),
              vufake::kWrongValueType);
    EXPECT_EQ(fake.valueText(handle, "0", 1250001), "2.5");

    // The status above now holds the wrong type error and would stop any further call, so this
    // step and the reset below each start with a new one.
    vutest::OwnedStatus later;
    // The pointer for the value is valid here; it is the options argument 3 that is turned down,
    // where 0 and 1 were accepted above.
    EXPECT_EQ(vu3710API_GetAttributeWithOptionsDouble(handle, "0", 1250001, 3, &real, &later),
              vufake::kNullArgument);
    vutest::OwnedStatus reset;
    EXPECT_EQ(vu3710API_ResetAttribute(handle, "0", 1250001, &reset), 0);
    EXPECT_FALSE(fake.hasValue(handle, "0", 1250001));
    // The reset removes the value of the named channel and leaves its neighbour's alone.
    EXPECT_TRUE(fake.hasValue(handle, "1", 1250001));
}

// A buffer that is missing or too short makes the call return the size needed, terminator
// included, while one that is large enough gives 0. The same status serves all three calls, so a
// positive result must not block the next one.
TEST_F(DeviceLibraryFakeTest, StringsFollowTheBufferRuleAndKeepAnyBytes) {
    const unsigned long handle = fake.addSession();
    // The last two bytes are not valid UTF-8, so a fake that converted or checked the text would
    // change them. Four bytes and the terminator make the 5 expected below.
    const std::string invalid = "ab\xff\xfe";
    fake.setString(handle, "", 1150513, invalid);
    vutest::OwnedStatus status;
    EXPECT_EQ(vu3710API_GetAttributeWithOptionsString(handle, "", 1150513, 0, nullptr, 0, &status), 5);
    // Filled with 'x' so that a missing terminator shows: three bytes have room for "ab" and the
    // zero, and the rest is cut off.
    char small[3] = {'x', 'x', 'x'};
    EXPECT_EQ(vu3710API_GetAttributeWithOptionsString(handle, "", 1150513, 0, small, 3, &status), 5);
    EXPECT_STREQ(small, "ab");
    char whole[8] = {};
    EXPECT_EQ(vu3710API_GetAttributeWithOptionsString(handle, "", 1150513, 0, whole, 8, &status), 0);
    EXPECT_EQ(std::string(whole), invalid);
}

// A scripted result waits for its own function and attribute, so the one for attribute 8, though
// queued first, is not used up by the read of attribute 7.
TEST_F(DeviceLibraryFakeTest, ScriptedResultsPerFunctionAndAttribute) {
    const unsigned long handle = fake.addSession();
    fake.setInt32(handle, "", 7, 1);
    fake.scriptResult("vu3710API_GetAttributeInt32", 8, static_cast<int32_t>(0xBFFA8602u));
    // As a signed 32-bit number 0x3FFA4000 is positive, a warning, while 0xBFFA8602 above is
    // negative, an error; the sign decides whether the call still does its work.
    fake.scriptResult("vu3710API_GetAttributeInt32", 7, 0x3FFA4000);
    // Commit takes no attribute, hence kAnyAttribute. The JSON given here must reach the caller's
    // status as it stands, even though it is not in the library's own form.
    fake.scriptResult("vu3710API_Commit", vufake::kAnyAttribute, -200,
                      R"({"context":"foreign","nested":[1,2]})");
    int32_t value = 0;
    vutest::OwnedStatus warning;
    EXPECT_EQ(vu3710API_GetAttributeInt32(handle, "", 7, &value, &warning), 0x3FFA4000);
    EXPECT_EQ(value, 1);  // a warning does the work
    EXPECT_EQ(warning.code, 0x3FFA4000);
    vutest::OwnedStatus error;
    EXPECT_EQ(vu3710API_GetAttributeInt32(handle, "", 8, &value, &error),
              static_cast<int32_t>(0xBFFA8602u));
    vutest::OwnedStatus foreign;
    EXPECT_EQ(vu3710API_Commit(handle, &foreign), -200);
    ASSERT_NE(foreign.jsonText(), nullptr);
    rapidjson::Document json;
    json.Parse(foreign.jsonText());
    // RapidJSON's operator[] with a name may be used on an object alone, so the test has to stop
    // here if the text did not parse to one.
    ASSERT_TRUE(json.IsObject());
    EXPECT_STREQ(json["context"].GetString(), "foreign");
    // A session from addSession starts in state 1; it stays there after the scripted failure and
    // moves to 4 with the next commit.
    EXPECT_EQ(fake.sessionState(handle), 1);  // the failed commit did nothing
    vutest::OwnedStatus again;
    EXPECT_EQ(vu3710API_Commit(handle, &again), 0);  // scripts are used once
    EXPECT_EQ(fake.sessionState(handle), 4);
}

TEST_F(DeviceLibraryFakeTest, SessionStatesFollowTheSteps) {
    unsigned long handle = 0;
    vutest::OwnedStatus status;
    EXPECT_EQ(vu3710API_OpenSimulatedSession("PXI1Slot2", "RIO0", 0x7A3C, &handle, 1, &status), 0);
    // The first handle after a reset is 1.
    ASSERT_EQ(handle, 1u);
    int32_t state = 0;
    // The rows depend on their order, since each step starts from the state the one before it
    // left: commit gives 4, initiate 8, abort goes back to 4 and uncommit to 2.
    const struct {
        int32_t (*step)(unsigned long, vuStatus*);
        int32_t state;
    } steps[] = {{vu3710API_Commit, 4}, {vu3710API_Initiate, 8}, {vu3710API_Abort, 4},
                 {vu3710API_Uncommit, 2}};
    for (const auto& step : steps) {
        EXPECT_EQ(step.step(handle, &status), 0);
        EXPECT_EQ(vu3710API_GetSessionState(handle, &state, &status), 0);
        EXPECT_EQ(state, step.state);
    }
    // Writing an attribute takes the session from state 2 back to 1.
    EXPECT_EQ(vu3710API_SetAttributeBoolean(handle, "0", 1150501, true, &status), 0);
    EXPECT_EQ(fake.sessionState(handle), 1);
    EXPECT_EQ(vu3710API_CloseSession(handle, &status), 0);
    EXPECT_FALSE(fake.isOpen(handle));
    // The null pointer stands where the new handle would be stored.
    EXPECT_EQ(vu3710API_OpenSession("PXI1Slot2", "RIO0", "", "", false, 0, nullptr, 1, &status),
              vufake::kNullArgument);
}

TEST_F(DeviceLibraryFakeTest, AcquisitionCompletesAfterReads) {
    const unsigned long handle = fake.addSession();
    fake.completeAfterReads(handle, 3);
    vutest::OwnedStatus status;
    std::vector<int32_t> seen;
    for (int i = 0; i < 4; ++i) {
        // Starts at -1, which is neither of the expected values, so a read that succeeds without
        // writing is noticed. With a count of 3 the first two reads give 0, the third gives 1, and
        // it stays 1 afterwards.
        int32_t done = -1;
        EXPECT_EQ(vu3710API_GetAttributeInt32(handle, "", vufake::kAcquisitionStatusAttribute, &done,
                                              &status),
                  0);
        seen.push_back(done);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 0, 1, 1}));
}

TEST_F(DeviceLibraryFakeTest, FetchFillsRampsAndRecordsOfTheMarkedChannels) {
    const unsigned long handle = fake.addSession();
    vutest::OwnedStatus status;
    for (const char* channel : {"0", "1", "2"}) {
        // True for "0" and "2" and false for "1": two channels times two records make the four
        // waveforms expected below.
        vu3710API_SetAttributeBoolean(handle, channel, VUSCOPE_ATTR_FETCH_CHANNEL_SELECTED,
                                      std::string(channel) != "1", &status);
    }
    fake.setInt64(handle, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS, 2);
    vu3710API_SetAttributeInt64(handle, "", VUSCOPE_ATTR_FETCH_NUMBER_OF_SAMPLES, 5, &status);
    vu3710API_SetAttributeInt32(handle, "", VUSCOPE_ATTR_FETCH_DATA_TYPE, 2, &status);
    int64_t count = 0;
    ASSERT_EQ(vu3710API_GetAttributeInt64(handle, "", VUSCOPE_ATTR_ACTUAL_FETCH_NUMBER_OF_SAMPLES,
                                          &count, &status),
              0);
    ASSERT_EQ(count, 4);
    // No ramp contains -1, so a sample the fetch did not write would show.
    std::vector<std::vector<int16_t>> samples(4, std::vector<int16_t>(5, -1));
    std::vector<vu3710API_WaveformInfo> infos(4);
    // The fetch takes arrays of pointers with one entry for each waveform. They point into samples
    // and infos, which must therefore not be resized before the call.
    std::vector<void*> buffers;
    std::vector<vu3710API_WaveformInfo*> infoPointers;
    for (int i = 0; i < 4; ++i) {
        buffers.push_back(samples[i].data());
        infoPointers.push_back(&infos[i]);
    }
    ASSERT_EQ(vu3710API_Fetch(handle, buffers.data(), infoPointers.data(), 1.0, &status), 0);
    for (int i = 0; i < 4; ++i) {
        // Waveform i counts up by one from i * 1000, so the last runs from 3000 to 3004; the first
        // and last samples are checked.
        EXPECT_EQ(samples[i][0], i * 1000);
        EXPECT_EQ(samples[i][4], i * 1000 + 4);
        EXPECT_EQ(infos[i].sampleCount, 5);
        EXPECT_EQ(infos[i].absoluteStartTime, i);
        // Integer division: the four relative times are 0, 0, 1, 1.
        EXPECT_EQ(infos[i].relativeStartTime, i / 2);
    }
    EXPECT_EQ(fake.callCount("vu3710API_Fetch"), 1);
}

TEST_F(DeviceLibraryFakeTest, StartTimestampWordsAndCallLog) {
    const unsigned long handle = fake.addSession();
    int32_t w[4] = {};
    double x = -1.0;
    vutest::OwnedStatus before;
    // Until a test sets a timestamp the call fails, which leaves an error in the status; the later
    // calls therefore use another.
    EXPECT_LT(vu3710API_GetStartTimestampInformation(handle, &w[0], &w[1], &w[2], &w[3], &x, &before), 0);
    const int32_t words[4] = {1, 2, 100, 0};
    fake.setStartTimestamp(handle, words, 2.0);
    vutest::OwnedStatus status;
    EXPECT_EQ(vu3710API_GetStartTimestampInformation(handle, &w[0], &w[1], &w[2], &w[3], &x, &status), 0);
    EXPECT_EQ(w[2], 100);
    EXPECT_EQ(x, 2.0);
    EXPECT_EQ(vu3710API_SendSoftwareTriggerEdge(handle, 2, &status), 0);
    const std::vector<vufake::DeviceCall> calls = fake.calls();
    // Both timestamp calls and the trigger are logged, the failed one too. The fake's own setup
    // methods, such as addSession, leave no entry.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls.back().function, "vu3710API_SendSoftwareTriggerEdge");
    EXPECT_EQ(calls.back().value, "2");
    EXPECT_EQ(calls.back().handle, handle);
}

}  // namespace
