// The reconfigurable-I/O server and device utility stand-ins serve one device
// per resource: each session reads its own board's properties, each device
// path names its own board, and the test controls reach the selected device
// or every device, those made later too.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "VuTarnSrv.h"
#include "vu3710api/vu3710API/hardware/UmbraHardwareTestRig.h"
#include "vu3710u.h"

namespace {

using vutest::umbra::BoardRig;

class StandInDevicesTest : public BoardRig {
  protected:
    static uint32_t openOn(const char* resource) {
        uint32_t session = 0;
        EXPECT_EQ(vufpgamodel::Board::forResource(resource).open("b.lvbitx", resource, &session), 0);
        return session;
    }

    // Property's value on session's device, or the failure's code.
    static int64_t property(uint32_t session, uint32_t number) {
        int32_t status = 0;
        const uint32_t value = VuTarnSrv_device_get32(session, number, &status);
        return status != 0 ? status : static_cast<int64_t>(value);
    }

    // The path the device utility hands out for device k's default properties.
    static std::string handOut(uint32_t k) {
        std::array<char, 256> buffer{};
        EXPECT_EQ(vu3710u_getDevicePath(1, 17, k, 0, buffer.data(), 256), 0);
        return buffer.data();
    }

    static int64_t revision(const std::string& path) {
        int32_t value = 0;
        const int32_t code = vu3710u_readModuleRevision(path.c_str(), &value);
        return code != 0 ? code : value;
    }
};

TEST_F(StandInDevicesTest, EachResourceIsItsOwnDeviceWithItsOwnPath) {
    const uint32_t sessions[] = {openOn("RIO0"), openOn("RIO1"), openOn("RIO2")};
    for (uint32_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(property(sessions[k], 1), 1);
        EXPECT_EQ(property(sessions[k], 2), 0);
        EXPECT_EQ(property(sessions[k], 10), 17);
        EXPECT_EQ(property(sessions[k], 11), k);
        EXPECT_EQ(property(sessions[k], 12), 0);
        EXPECT_EQ(property(sessions[k], 3), VUTARNSRV_STANDIN_UNKNOWN_PROPERTY);
    }
    EXPECT_EQ(property(0, 1), VUTARNSRV_STANDIN_INVALID_SESSION);
    EXPECT_EQ(vufpgamodel::Board::forSession(sessions[2]).resourceName(), "RIO2");
    EXPECT_EQ(handOut(0), kDevicePath);
    EXPECT_EQ(handOut(1), "vu3710:1/17/1/0");
}

TEST_F(StandInDevicesTest, ServerControlsReachTheSelectedDeviceOrEveryDevice) {
    const uint32_t first = openOn("RIO0");
    const uint32_t second = openOn("RIO1");
    // Every device, and those made later.
    vutarnsrvtest_setProperty(12, 5);
    vutarnsrvtest_selectResource("RIO1");
    vutarnsrvtest_setProperty(10, 99);
    vutarnsrvtest_failProperty(2, -7);
    EXPECT_EQ(property(first, 10), 17);
    EXPECT_EQ(property(first, 2), 0);
    EXPECT_EQ(property(second, 10), 99);
    EXPECT_EQ(property(second, 2), -7);
    // The log of the selected device holds its calls alone.
    const std::string s = std::to_string(second);
    EXPECT_EQ(std::string(vutarnsrvtest_log()),
              "VuTarnSrv_device_get32(" + s + ",10)\nVuTarnSrv_device_get32(" + s + ",2)\n");

    vutarnsrvtest_selectResource(nullptr);
    vutarnsrvtest_failProperty(1, -8);
    const uint32_t third = openOn("RIO2");
    for (const uint32_t session : {first, second, third}) {
        SCOPED_TRACE(session);
        EXPECT_EQ(property(session, 12), 5);
        EXPECT_EQ(property(session, 1), -8);
    }
    EXPECT_EQ(property(third, 11), 2);  // a later device keeps its own path
    EXPECT_EQ(property(third, 10), 17);
    EXPECT_NE(std::string(vutarnsrvtest_log()).find("(" + std::to_string(first) + ",10)"),
              std::string::npos);

    // A reset selects every device again, each with its defaults.
    vutarnsrvtest_selectResource("RIO1");
    vutarnsrvtest_reset();
    vutarnsrvtest_setProperty(10, 3);
    EXPECT_EQ(property(first, 10), 3);
    EXPECT_EQ(property(second, 10), 3);
    EXPECT_EQ(property(second, 2), 0);
}

TEST_F(StandInDevicesTest, UtilityControlsReachTheSelectedBoardOrEveryBoard) {
    const std::string first = handOut(0);
    // Selected before its path is handed out: the board the properties name.
    vu3710utest_selectDevice("vu3710:1/17/1/0");
    vu3710utest_setModuleRevision(4);
    vu3710utest_setCorrupt(VU3710U_SELF, true);
    vu3710utest_failCall("vu3710u_readClockingStatus", -9);
    EXPECT_EQ(revision("vu3710:1/17/1/0"), VU3710U_STANDIN_UNKNOWN_DEVICE);
    const std::string second = handOut(1);
    EXPECT_EQ(revision(second), 4);
    EXPECT_EQ(revision(first), 0);
    bool corrupt[2] = {};
    EXPECT_EQ(vu3710u_isSelfCalCorrupt(first.c_str(), &corrupt[0]), 0);
    EXPECT_EQ(vu3710u_isSelfCalCorrupt(second.c_str(), &corrupt[1]), 0);
    EXPECT_FALSE(corrupt[0]);
    EXPECT_TRUE(corrupt[1]);
    int32_t status = 0;
    EXPECT_EQ(vu3710u_readClockingStatus(first.c_str(), &status), 0);
    EXPECT_EQ(vu3710u_readClockingStatus(second.c_str(), &status), -9);

    // Every board, and those made later.
    vu3710utest_selectDevice(nullptr);
    vu3710utest_setModuleRevision(6);
    const std::string third = handOut(2);
    for (const std::string& path : {first, second, third}) EXPECT_EQ(revision(path), 6) << path;

    // One log of the calls on every board.
    const std::string log = vu3710utest_log();
    for (const std::string& path : {first, second, third}) {
        EXPECT_NE(log.find("vu3710u_getDevicePath(" + path + ")"), std::string::npos) << path;
    }

    // A reset forgets the paths handed out and selects every board again.
    vu3710utest_selectDevice(second.c_str());
    vu3710utest_reset();
    EXPECT_EQ(revision(first), VU3710U_STANDIN_UNKNOWN_DEVICE);
    vu3710utest_setModuleRevision(2);
    EXPECT_EQ(revision(handOut(1)), 2);
}

TEST_F(StandInDevicesTest, ReplacedPathBytesNameTheBoardTheyWereHandedOutFor) {
    vu3710utest_selectDevice("vu3710:1/17/1/0");
    const std::string replaced = "board-one";
    vu3710utest_setDevicePathBytes(replaced.c_str(), static_cast<uint32_t>(replaced.size() + 1));
    EXPECT_EQ(handOut(0), kDevicePath);
    EXPECT_EQ(handOut(1), replaced);
    // The replaced path selects the same board.
    vu3710utest_selectDevice(replaced.c_str());
    vu3710utest_setModuleRevision(8);
    EXPECT_EQ(revision(replaced), 8);
    EXPECT_EQ(revision(kDevicePath), 0);
    EXPECT_EQ(revision("vu3710:1/17/1/0"), VU3710U_STANDIN_UNKNOWN_DEVICE);
}

}  // namespace
