// The driver object's acquisition control, self test and calibration on a
// session opened on the device library's simulated device.
#include <gtest/gtest.h>

#include "SessionTesting.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuscope3710Attributes.h"

namespace vutest {
namespace {

using DeviceSessionOperations = SessionLifecycleTest;

TEST_F(DeviceSessionOperations, CalibrationQueriesAndSelfTestOnTheSimulatedDevice) {
    withSimulatedSession([](ViSession vi, vuscopecommon::cvuDavuvBasicImpl& object) {
        vuscopecommon::cvuDavuvBasicImpl* driver = &object;

        // The zeros are no valid month or day, so the checks below pass only if the call fills in
        // the date.
        ViInt32 year = 0, month = 0, day = 0;
        EXPECT_EQ(driver->calFetchDate(vi, 0, &year, &month, &day), 0);
        EXPECT_EQ(year, 1999);
        EXPECT_EQ(month, 12);
        EXPECT_EQ(day, 21);
        ViReal64 temperature = 0.0;
        EXPECT_EQ(driver->calFetchTemperature(vi, 0, &temperature), 0);
        EXPECT_EQ(temperature, 25.0);

        // The count is compared as a difference, so invalidations made before this point, such as
        // during session opening, do not affect the check: self_test must add exactly one.
        const int resets = IviStandIn_CallCount("Ivi_InvalidateAllAttributes");
        ViInt16 result = -1;
        ViChar message[256] = {};
        // The streamed elaboration(vi) is evaluated only when the check fails.
        EXPECT_EQ(driver->self_test(vi, &result, message), 0) << elaboration(vi);
        EXPECT_EQ(result, 0);
        vuhtl::String passed;
        vumxlDavuvElaborations::getElaborationString(vi, 3098, passed);
        EXPECT_STREQ(message, passed.c_str());
        EXPECT_EQ(IviStandIn_CallCount("Ivi_InvalidateAllAttributes"), resets + 1);
    });
}

TEST_F(DeviceSessionOperations, SelfCalibrationReopensTheDeviceAndAcquisitionRunsAfterwards) {
    withSimulatedSession([](ViSession vi, vuscopecommon::cvuDavuvBasicImpl& object) {
        vuscopecommon::cvuDavuvBasicImpl* driver = &object;
        // The same vi serves every later call, so the handle must survive the calibration.
        EXPECT_EQ(driver->calSelfCalibrate(vi, "", 0), 0) << elaboration(vi);

        ViInt32 state = 0;
        EXPECT_EQ(driver->getSessionState(vi, nullptr, &state), 0) << elaboration(vi);
        // Exactly one of four single-bit values is accepted; the initial 0 or a combination such
        // as 3 fails.
        EXPECT_TRUE(state == 1 || state == 2 || state == 4 || state == 8) << state;
        // A positive status, a warning in this convention, is accepted here, while the calls
        // around it must return exactly 0.
        EXPECT_GE(driver->configureTriggerImmediate(vi), 0);
        EXPECT_EQ(driver->commit(vi), 0) << elaboration(vi);
        EXPECT_EQ(driver->initiateAcquisition(vi), 0) << elaboration(vi);
        ViInt32 status = -1;
        EXPECT_EQ(driver->acquisitionStatus(vi, &status), 0);
        EXPECT_TRUE(status == 0 || status == 1) << status;
        // The acquisition is stopped before uncommit, undoing initiate and commit in reverse
        // order.
        EXPECT_EQ(driver->abort(vi), 0);
        EXPECT_EQ(driver->uncommit(vi), 0) << elaboration(vi);
    });
}

}  // namespace
}  // namespace vutest
