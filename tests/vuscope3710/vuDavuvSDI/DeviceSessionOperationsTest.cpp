// The driver object's acquisition control, signals, self test and calibration
// against a scripted bridge and device-properties object that log each call.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvSDI/tSDIBaseImpl.h"
#include "vuscope3710/DriverSessionTesting.h"
#include "vuscope3710Attributes.h"

namespace vuscopesdi {
namespace {

// The two 4444 codes differ in the top bit alone: 0x3FFA4444 is positive, a warning, and
// 0xBFFA4444 is negative, an error. Together with VI_SUCCESS they cover the three kinds of status
// a forwarded call can return.
constexpr ViStatus kWarning = 0x3FFA4444;
constexpr ViStatus kDeviceError = static_cast<ViStatus>(0xBFFA4444);
constexpr ViStatus kNullOutput = static_cast<ViStatus>(0xBFFA0058);

// Looks the expected text up by its code, so the tests pin which message is chosen and not its
// wording.
std::string message(ViSession vi, int code) {
    vuhtl::String text;
    vumxlDavuvElaborations::getElaborationString(vi, code, text);
    return text.c_str();
}

// Every call is logged by name; each answers `answer` (or the override below).
struct CallLog {
    // Names in call order. Tests compare the whole vector, so an extra, missing or swapped call
    // fails them.
    std::vector<std::string> calls;
    ViStatus answer = 0;
    // Kept apart from answer so that calibration can fail while the close and open around it
    // succeed.
    ViStatus selfCalibrateAnswer = 0;
    std::string openedBitfile;
    // Logs before answering, so a call scripted to fail still shows up in the log.
    ViStatus take(const char* name) {
        calls.emplace_back(name);
        return answer;
    }
};

class ScriptedBridge final : public tSDI {
  public:
    // Holds a reference, so the log must outlive the bridge.
    explicit ScriptedBridge(CallLog& log) : log_(log) {}
    ViStatus open(ViSession, const char*, const char*, const char*, const char* bitfile) override {
        // Copies the text, since the pointer need not stay valid after the call. The path must not
        // be null.
        log_.openedBitfile = bitfile;
        return log_.take("open");
    }
    ViStatus abort() override { return log_.take("abort"); }
    ViStatus close() override { return log_.take("close"); }
    ViStatus commit() override { return log_.take("commit"); }
    ViStatus uncommit() override { return log_.take("uncommit"); }
    ViStatus initiate() override { return log_.take("initiate"); }
    // Writes the output whatever the scripted status is, and does not check the pointer. The
    // driver has to refuse a null before it gets here.
    ViStatus getAcquisitionStatus(int32_t* out) override {
        *out = 1;
        return log_.take("getAcquisitionStatus");
    }
    ViStatus getSessionState(int32_t* out) override {
        *out = 4;
        return log_.take("getSessionState");
    }
    ViStatus sendSoftwareTriggerEdge(int32_t) override {
        return log_.take("sendSoftwareTriggerEdge");
    }
    // The switch value goes into the logged name, so a start and a stop can be told apart in the
    // log.
    ViStatus writeCableSenseSignalEnable(ViBoolean on) override {
        return log_.take(on ? "cableSense on" : "cableSense off");
    }
    // Leaves the five outputs untouched; the tests look at the status and the log entry.
    ViStatus getStartTimestampInformation(int32_t*, int32_t*, int32_t*, int32_t*,
                                          double*) override {
        return log_.take("getStartTimestampInformation");
    }

  private:
    CallLog& log_;
};

class ScriptedProperties final : public DavuvSysapiInterface {
  public:
    explicit ScriptedProperties(CallLog& log) : log_(log) {}
    int32_t selfCalibrate(ViSession) override {
        // The result of take is dropped on purpose: selfCalibrateAnswer alone decides how
        // calibration ends.
        log_.take("selfCalibrate");
        return log_.selfCalibrateAnswer;
    }
    int32_t selfTest(ViSession) override { return log_.take("selfTest"); }
    // Self and external calibration give different fixed values, here 25.0 against 31.5, so a
    // mixed-up selector shows in the output as well as in the log.
    int32_t getSelfCalTemperature(ViSession, double* out) override {
        *out = 25.0;
        return log_.take("getSelfCalTemperature");
    }
    int32_t getExternalCalTemperature(ViSession, double* out) override {
        *out = 31.5;
        return log_.take("getExternalCalTemperature");
    }
    // Writes through the three pointers unchecked. The test that passes a null day therefore also
    // shows that the driver does not hand the caller's pointers straight on.
    int32_t getSelfCalDate(ViSession, int32_t* y, int32_t* m, int32_t* d) override {
        *y = 1999, *m = 12, *d = 21;
        return log_.take("getSelfCalDate");
    }
    int32_t getExternalCalDate(ViSession, int32_t* y, int32_t* m, int32_t* d) override {
        *y = 2024, *m = 3, *d = 4;
        return log_.take("getExternalCalDate");
    }
    // The three name getters succeed without filling the string or logging, so a call to them
    // would not disturb the comparisons of the log.
    int32_t getResourceName(ViSession, vuhtl::String&) override { return 0; }
    int32_t getTarnResourceName(ViSession, vuhtl::String&) override { return 0; }
    int32_t getRoutingDeviceName(ViSession, vuhtl::String&) override { return 0; }
    int32_t getConstructionStatus() override { return 0; }

  private:
    CallLog& log_;
};

// Derives from the driver object to reach its deviceProperties_ member and put the scripted object
// there. The session counts as real (simulated is false), and both scripted objects share one log,
// which gives a single order across them.
class ScriptedDriver final : public tSDIBaseImpl {
  public:
    ScriptedDriver(ViSession vi, tSDI* bridge, CallLog& log) : tSDIBaseImpl(vi, false, bridge) {
        deviceProperties_.reset(new ScriptedProperties(log));
    }
};

class DeviceSessionOperations : public vutest::DriverSessionTest {
  protected:
    void SetUp() override {
        DriverSessionTest::SetUp();
        // Needs the base SetUp first, because the driver is built on vi_.
        driver_ = std::make_unique<ScriptedDriver>(vi_, new ScriptedBridge(log_), log_);
    }
    void TearDown() override {
        // The driver goes before the session it was built on is torn down.
        driver_.reset();
        DriverSessionTest::TearDown();
    }
    // Declared before driver_, so that it is destroyed after it; the scripted objects keep
    // references to this log.
    CallLog log_;
    std::unique_ptr<ScriptedDriver> driver_;
};

TEST_F(DeviceSessionOperations, ForwardedOperationsRecordAsTheirTableSays) {
    ViInt32 out = 0;
    ViUInt32 words[4] = {};
    ViReal64 offset = 0;
    // One row per operation: the bridge call expected in the log, whether a non-zero status is
    // also recorded on the session, and how to run it.
    struct Case {
        const char* call;
        bool records;
        std::function<ViStatus(ScriptedDriver&, ViSession)> run;
    };
    // The rows with records true must leave their status on the session. For abort,
    // getAcquisitionStatus and initiate the caller gets the status as return value and the session
    // stays at VI_SUCCESS. The lambdas that capture by reference use the locals above, which
    // outlive the loop.
    const Case cases[] = {
        {"commit", true, [](ScriptedDriver& d, ViSession vi) { return d.commit(vi); }},
        {"uncommit", true, [](ScriptedDriver& d, ViSession vi) { return d.uncommit(vi); }},
        {"getSessionState", true,
         [&](ScriptedDriver& d, ViSession vi) { return d.getSessionState(vi, nullptr, &out); }},
        {"sendSoftwareTriggerEdge", true,
         [](ScriptedDriver& d, ViSession vi) { return d.sendSoftwareTriggerEdge(vi, 1); }},
        {"getStartTimestampInformation", true,
         [&](ScriptedDriver& d, ViSession vi) {
             return d.getStartTimestampInformation(vi, &words[0], &words[1], &words[2], &words[3],
                                                   &offset);
         }},
        {"abort", false, [](ScriptedDriver& d, ViSession vi) { return d.abort(vi); }},
        {"getAcquisitionStatus", false,
         [&](ScriptedDriver& d, ViSession vi) { return d.acquisitionStatus(vi, &out); }},
        {"initiate", false,
         [](ScriptedDriver& d, ViSession vi) { return d.initiateAcquisition(vi); }},
    };
    for (const Case& c : cases) {
        // Eight rows with three answers give 24 runs. The trace names the row and the answer, for
        // instance "commit 0".
        for (const ViStatus answer : {VI_SUCCESS, kWarning, kDeviceError}) {
            SCOPED_TRACE(std::string(c.call) + " " + std::to_string(answer));
            // Cleared for each run, so the comparison below sees the calls of that run alone.
            log_.calls.clear();
            log_.answer = answer;
            EXPECT_EQ(c.run(*driver_, vi_), answer);
            EXPECT_EQ(log_.calls, std::vector<std::string>{c.call});
            // Also takes the error off the session, so a recorded warning cannot be mistaken for
            // the result of the next run.
            EXPECT_EQ(takeError(vi_).primary, c.records ? answer : VI_SUCCESS);
        }
    }
}

TEST_F(DeviceSessionOperations, NullSessionStateIsRefusedWithoutAskingTheDevice) {
    // The null must be caught in the driver: the scripted bridge would write through it. The code
    // is kInvalidValue, not the kNullOutput that the calibration getters give.
    EXPECT_EQ(driver_->getSessionState(vi_, nullptr, nullptr), vuscopecommon::kInvalidValue);
    EXPECT_TRUE(log_.calls.empty());
    const vutest::RecordedError error = takeError(vi_);
    EXPECT_EQ(error.primary, vuscopecommon::kInvalidValue);
    EXPECT_EQ(error.elaboration, message(vi_, 3221));
}

TEST_F(DeviceSessionOperations, CalibrationDateAndTemperatureBySelector) {
    ViInt32 y = 0, m = 0, d = 0;
    // Selector 0 reads the self-calibration and 1 the external calibration, for dates and
    // temperatures alike.
    EXPECT_EQ(driver_->calFetchDate(vi_, 0, &y, &m, &d), VI_SUCCESS);
    EXPECT_EQ((std::vector<ViInt32>{y, m, d}), (std::vector<ViInt32>{1999, 12, 21}));
    EXPECT_EQ(driver_->calFetchDate(vi_, 1, &y, &m, &d), VI_SUCCESS);
    EXPECT_EQ((std::vector<ViInt32>{y, m, d}), (std::vector<ViInt32>{2024, 3, 4}));
    ViReal64 temperature = 0;
    EXPECT_EQ(driver_->calFetchTemperature(vi_, 0, &temperature), VI_SUCCESS);
    EXPECT_EQ(temperature, 25.0);
    // A warning still delivers its value: the call returns and records kWarning, and temperature
    // holds 31.5.
    log_.answer = kWarning;
    EXPECT_EQ(driver_->calFetchTemperature(vi_, 1, &temperature), kWarning);
    EXPECT_EQ(temperature, 31.5);
    EXPECT_EQ(takeError(vi_).primary, kWarning);
    EXPECT_EQ(log_.calls,
              (std::vector<std::string>{"getSelfCalDate", "getExternalCalDate",
                                        "getSelfCalTemperature", "getExternalCalTemperature"}));
}

TEST_F(DeviceSessionOperations, UnknownCalibrationSelectorTouchesNoDevice) {
    // The sevens are sentinels. After the refused calls the three date fields must still add up to
    // 21.
    ViInt32 y = 7, m = 7, d = 7;
    ViReal64 temperature = 7;
    // The values just outside the valid 0 and 1, on either side.
    for (const ViInt32 which : {2, -1}) {
        EXPECT_EQ(driver_->calFetchDate(vi_, which, &y, &m, &d), vuscopecommon::kInvalidValue);
        EXPECT_EQ(takeError(vi_).primary, vuscopecommon::kInvalidValue);
        EXPECT_EQ(driver_->calFetchTemperature(vi_, which, &temperature),
                  vuscopecommon::kInvalidValue);
        EXPECT_EQ(takeError(vi_).primary, vuscopecommon::kInvalidValue);
    }
    EXPECT_TRUE(log_.calls.empty());
    EXPECT_EQ(y + m + d, 21);
    EXPECT_EQ(temperature, 7);
}

TEST_F(DeviceSessionOperations, NullCalibrationOutputIsReportedAfterTheDeviceWasAsked) {
    ViInt32 y = 0, m = 0;
    // Unlike the null session state, this null is noticed after the device has answered, so the
    // log holds one call.
    EXPECT_EQ(driver_->calFetchDate(vi_, 0, &y, &m, nullptr), kNullOutput);
    EXPECT_EQ(log_.calls, std::vector<std::string>{"getSelfCalDate"});
    // One null output keeps the others from being written too: y stays 0 although the device gave
    // 1999.
    EXPECT_EQ(y, 0);
    vutest::RecordedError error = takeError(vi_);
    EXPECT_EQ(error.primary, kNullOutput);
    EXPECT_EQ(error.elaboration, message(vi_, 3221));
    EXPECT_EQ(driver_->calFetchTemperature(vi_, 1, nullptr), kNullOutput);
    EXPECT_EQ(takeError(vi_).primary, kNullOutput);

    // With both a device error and a null output, the device error is the one returned and
    // recorded.
    log_.answer = kDeviceError;
    EXPECT_EQ(driver_->calFetchDate(vi_, 0, &y, &m, nullptr), kDeviceError);
    EXPECT_EQ(takeError(vi_).primary, kDeviceError);
}

// Adds the bitfile path attribute to the session, because self-calibration reopens the bridge with
// the path stored there. The other tests do without it.
class SelfCalibration : public DeviceSessionOperations {
  protected:
    void SetUp() override {
        DeviceSessionOperations::SetUp();
        ASSERT_EQ(Ivi_AddAttributeViString(vi_, VUSCOPE_ATTR_FPGA_BITFILE_PATH,
                                           "VUSCOPE_ATTR_FPGA_BITFILE_PATH",
                                           "/bitfiles/stored.wsbitx", 0, nullptr, nullptr),
                  VI_SUCCESS);
    }
};

TEST_F(SelfCalibration, NonZeroOptionIsRefusedBeforeAnyDeviceCall) {
    // The option is checked before the bridge is closed, so a refused call leaves the session open
    // as it was.
    EXPECT_EQ(driver_->calSelfCalibrate(vi_, "0", 1), vuscopecommon::kInvalidValue);
    EXPECT_TRUE(log_.calls.empty());
    EXPECT_EQ(takeError(vi_).primary, vuscopecommon::kInvalidValue);
}

TEST_F(SelfCalibration, ReopensWithTheStoredBitfileEvenWhenCalibrationFailed) {
    for (const ViStatus calibrated : {VI_SUCCESS, kWarning, kDeviceError}) {
        SCOPED_TRACE(calibrated);
        log_.calls.clear();
        // Only the calibration varies; answer stays 0, so close and open succeed in each round.
        log_.selfCalibrateAnswer = calibrated;
        EXPECT_EQ(driver_->calSelfCalibrate(vi_, "", 0), calibrated);
        // The bridge is closed before the calibration and opened again afterwards, even when
        // calibrating gave kDeviceError. Without that last step a failed calibration would leave
        // the session closed.
        EXPECT_EQ(log_.calls, (std::vector<std::string>{"close", "selfCalibrate", "open"}));
        EXPECT_EQ(log_.openedBitfile, "/bitfiles/stored.wsbitx");
        // The reopening succeeded, yet the calibration's own status is what the session records.
        EXPECT_EQ(takeError(vi_).primary, calibrated);
    }
}

TEST_F(SelfCalibration, FailedCloseEndsBeforeCalibrating) {
    // This answer drives the close. The log must end there, with neither a calibration nor a
    // reopening.
    log_.answer = kDeviceError;
    EXPECT_EQ(driver_->calSelfCalibrate(vi_, "", 0), kDeviceError);
    EXPECT_EQ(log_.calls, std::vector<std::string>{"close"});
}

TEST_F(DeviceSessionOperations, SelfTestRefusesNullOutputsByPosition) {
    ViInt16 result = 5;
    ViChar text[256] = "untouched";
    // Pairs the null argument with its position and message. Positions count from 1 with the
    // session first, so result is 2 (message 3100) and the text buffer is 3 (message 3101).
    const std::pair<bool, std::pair<ViInt32, int>> cases[] = {{true, {2, 3100}},
                                                              {false, {3, 3101}}};
    for (const auto& [nullResult, where] : cases) {
        EXPECT_EQ(
            driver_->self_test(vi_, nullResult ? nullptr : &result, nullResult ? text : nullptr),
            vuscopecommon::kNullPointer);
        const vutest::RecordedError error = takeError(vi_);
        EXPECT_EQ(error.primary, vuscopecommon::kNullPointer);
        // The secondary code carries the argument's position, which the primary code, equal for
        // both rows, does not tell.
        EXPECT_EQ(error.secondary, Ivi_ParamPositionError(where.first));
        EXPECT_EQ(error.elaboration, message(vi_, where.second));
    }
    EXPECT_TRUE(log_.calls.empty());
    EXPECT_EQ(result, 5);
    EXPECT_STREQ(text, "untouched");
}

TEST_F(DeviceSessionOperations, SignalsTakeTheLockAndWriteTheirSwitch) {
    ASSERT_EQ(
        Ivi_AddAttributeViBoolean(vi_, VUSCOPE_ATTR_IS_PROBE_COMP_ON,
                                  "VUSCOPE_ATTR_IS_PROBE_COMP_ON", VI_FALSE, 0, nullptr, nullptr),
        VI_SUCCESS);
    // Baselines taken after the setup, so the checks below count the signal calls and not the
    // attribute's creation.
    const int logged = IviStandIn_CallLogSize();
    const int locks = IviStandIn_CallCount("Ivi_LockSession");
    EXPECT_EQ(driver_->probeCompensationSignalStart(vi_), VI_SUCCESS);
    ViBoolean on = VI_FALSE;
    EXPECT_EQ(Ivi_GetAttributeViBoolean(vi_, "", VUSCOPE_ATTR_IS_PROBE_COMP_ON, 0, &on),
              VI_SUCCESS);
    EXPECT_EQ(on, VI_TRUE);
    EXPECT_EQ(driver_->probeCompensationSignalStop(vi_), VI_SUCCESS);
    EXPECT_EQ(Ivi_GetAttributeViBoolean(vi_, "", VUSCOPE_ATTR_IS_PROBE_COMP_ON, 0, &on),
              VI_SUCCESS);
    EXPECT_EQ(on, VI_FALSE);
    int writes = 0;
    for (int i = logged; i < IviStandIn_CallLogSize(); ++i) {
        IviStandInCall call{};
        ASSERT_TRUE(IviStandIn_CallLogEntry(i, &call));
        // The log also holds the reads made by this test and other engine calls; only Boolean
        // writes matter here.
        if (std::string(call.function) != "Ivi_SetAttributeViBoolean") continue;
        ++writes;
        EXPECT_EQ(call.attributeId, static_cast<ViAttr>(VUSCOPE_ATTR_IS_PROBE_COMP_ON));
        EXPECT_EQ(call.optionFlags, 4);
    }
    // One write for the start and one for the stop.
    EXPECT_EQ(writes, 2);

    // The probe compensation switch is an attribute, while cable sense goes to the bridge, so the
    // scripted answer matters from here on.
    log_.answer = kWarning;
    EXPECT_EQ(driver_->cableSenseSignalStart(vi_), kWarning);
    EXPECT_EQ(takeError(vi_).primary, kWarning);
    log_.answer = kDeviceError;
    EXPECT_EQ(driver_->cableSenseSignalStop(vi_), kDeviceError);
    EXPECT_EQ(log_.calls, (std::vector<std::string>{"cableSense on", "cableSense off"}));
    // Two probe compensation and two cable sense calls, each taking the lock once.
    EXPECT_EQ(IviStandIn_CallCount("Ivi_LockSession") - locks, 4);
    // Locks and unlocks balance even though the last call failed, so the error path releases the
    // lock too.
    EXPECT_EQ(IviStandIn_CallCount("Ivi_UnlockSession"), IviStandIn_CallCount("Ivi_LockSession"));
}

}  // namespace
}  // namespace vuscopesdi
