#include "vu3710API/hardware/UmbraBoardDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/status/Status.h"
#include "vu3710api/vu3710API/hardware/UmbraHardwareTestRig.h"

namespace vu3710API {
namespace {

using vutest::umbra::BoardRig;

class UmbraBoardDriverTest : public BoardRig {
  protected:
    uint32_t openSession() {
        uint32_t handle = 0;
        EXPECT_EQ(board().open("b.lvbitx", "RIO0", &handle), 0);
        return handle;
    }
};

TEST_F(UmbraBoardDriverTest, DevicePathReadsTheFourPropertiesInOrder) {
    const uint32_t handle = openSession();
    EXPECT_EQ(getDevicePath(handle), kDevicePath);
    const std::string h = std::to_string(handle);
    EXPECT_EQ(std::string(vutarnsrvtest_log()),
              "VuTarnSrv_device_get32(" + h + ",1)\nVuTarnSrv_device_get32(" + h +
                  ",10)\nVuTarnSrv_device_get32(" + h + ",11)\nVuTarnSrv_device_get32(" + h +
                  ",12)\n");
}

TEST_F(UmbraBoardDriverTest, PropertyErrorIsThrownWithItsCodeAlone) {
    const uint32_t handle = openSession();
    // Property 11 is the third of the four read (1, 10, 11, 12), so failing it shows both that the
    // error is raised and that reading stops there. The empty constant sets a server error apart
    // from a device utility error, which carries "error______code".
    vutarnsrvtest_failProperty(11, -63195);
    const auto raised = vutest::captureRaisedStatus([&] { getDevicePath(handle); },
                                                    vutest::umbra::entryAsText);
    EXPECT_EQ(raised.code, -63195);
    EXPECT_TRUE(raised.errorConstant.empty());
    // Property 12 is not read after the failing one.
    EXPECT_EQ(std::string(vutarnsrvtest_log()).find(",12)"), std::string::npos);
}

TEST_F(UmbraBoardDriverTest, DevicePathLibraryErrorCarriesItsStatus) {
    vu3710utest_failCall("vu3710u_getDevicePath", -70001);
    const auto raised = vutest::captureRaisedStatus([&] { getDevicePath(openSession()); },
                                                    vutest::umbra::entryAsText);
    EXPECT_EQ(raised.code, -70001);
    EXPECT_EQ(raised.errorConstant, "error______code");
}

TEST_F(UmbraBoardDriverTest, DevicePathFillingTheWholeBufferIsReadWithinItsBound) {
    // Exactly 256 bytes are served with no terminator among them. The driver must notice this and
    // raise kOsFault, since treating the buffer as a C string would run past its end.
    const std::string full(256, 'p');
    vu3710utest_setDevicePathBytes(full.data(), 256);
    const auto raised = vutest::captureRaisedStatus([&] { getDevicePath(openSession()); },
                                                    vutest::umbra::entryAsText);
    EXPECT_EQ(raised.code, vuerr::kOsFault);

    // The longest path that fits: 255 characters plus the terminator that c_str() supplies make
    // 256 bytes.
    const std::string longest(255, 'q');
    vu3710utest_setDevicePathBytes(longest.c_str(), 256);
    EXPECT_EQ(getDevicePath(openSession()), longest);
}

TEST_F(UmbraBoardDriverTest, QueriesPassTheirValues) {
    getDevicePath(openSession());
    vu3710utest_setClockingStatus(3);
    vu3710utest_setModuleRevision(7);
    vu3710utest_setCorrupt(VU3710U_SELF, true);
    EXPECT_EQ(readClockingStatus(kDevicePath), 3);
    EXPECT_EQ(readModuleRevision(kDevicePath), 7);
    EXPECT_FALSE(isExternalCalibrationCorrupt(kDevicePath));
    EXPECT_TRUE(isSelfCalibrationCorrupt(kDevicePath));
    // A path the library does not know fails with its status.
    const auto raised = vutest::captureRaisedStatus([&] { readModuleRevision("vu3710:9/9/9/9"); },
                                                    vutest::umbra::entryAsText);
    EXPECT_EQ(raised.code, VU3710U_STANDIN_UNKNOWN_DEVICE);
    EXPECT_EQ(raised.errorConstant, "error______code");
}

TEST_F(UmbraBoardDriverTest, BlobsAreReadWhole) {
    getDevicePath(openSession());
    const std::vector<uint8_t> bytes{1, 2, 3, 4, 5};
    vutest::umbra::setArea(VU3710U_EXTERNAL, bytes);
    EXPECT_EQ(readExternalCalibrationBlob(kDevicePath), bytes);
    // An empty area is no error at this level and gives an empty blob; loadCalibrationData is what
    // turns it into a missing calibration error.
    vutest::umbra::setArea(VU3710U_SELF, {});
    EXPECT_TRUE(readSelfCalibrationBlob(kDevicePath).empty());
}

TEST_F(UmbraBoardDriverTest, ShortBlobReadFails) {
    getDevicePath(openSession());
    // Data that comes up short must raise an error and not be returned as a truncated blob.
    vu3710utest_setShortRead(VU3710U_FACTORY, 3);
    const auto raised = vutest::captureRaisedStatus(
        [&] { readFactoryCalibrationBlob(kDevicePath); }, vutest::umbra::entryAsText);
    EXPECT_EQ(raised.code, vuerr::kOsFault);
    EXPECT_EQ(raised.errorConstant, "error______code");
}

TEST_F(UmbraBoardDriverTest, BlobSizeAndReadErrorsCarryTheirStatus) {
    getDevicePath(openSession());
    struct Case {
        const char* function;
        CalibrationBlob (*read)(const std::string&);
    };
    // One case fails at the size query and two at the data read. Each uses a different area,
    // because a failure set for an earlier case is not cleared before the next.
    for (const Case& c : {Case{"vu3710u_readFactoryCalDataSize", readFactoryCalibrationBlob},
                          Case{"vu3710u_readExternalCalData", readExternalCalibrationBlob},
                          Case{"vu3710u_readSelfCalData", readSelfCalibrationBlob}}) {
        SCOPED_TRACE(c.function);
        vu3710utest_failCall(c.function, -70002);
        const auto raised = vutest::captureRaisedStatus([&] { c.read(kDevicePath); },
                                                        vutest::umbra::entryAsText);
        EXPECT_EQ(raised.code, -70002);
    }
}

}  // namespace
}  // namespace vu3710API
