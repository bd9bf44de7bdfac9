// Session open and close over the device library's simulated device: each test
// body runs in a child process with a state folder of its own, since the
// session table of a process is built once (the parent never builds it). The
// child has the engine's functions installed, the auxiliary library's double,
// the generic scope library stand-in and one system-configuration device
// "PXI1Slot2" that the driver takes for a real device (product code 0x7820,
// simulated by the system configuration).
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "auxiliary/AuxiliaryLibraryDouble.h"
#include "ivi_standin.h"
#include "support/vuxlator/TranslatorTesting.h"
#include "vuDavuvCommon/CloseFunction.h"
#include "vuDavuvCommon/IviServices.h"
#include "vuDavuvCommon/RemoteSessionManager.h"
#include "vuDavuvCommon/SessionHelpers.h"
#include "vuDavuvCommon/SessionLifecycle.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"
#include "vuscope3710/vuslid/SessionTableTesting.h"
#include "vuscope_standin.h"
#include "vusysapi_standin.h"

namespace vutest {

inline constexpr int32_t code32(uint32_t code) { return static_cast<int32_t>(code); }

// The options of a simulated 3710 on PXIe.
inline constexpr const char* kSimulated3710 = "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe";

// The board and a simulated device, as the tests that run on both open them.
struct DeviceCase {
    const char* resource;
    const char* options;
};
inline constexpr DeviceCase kBothDevices[] = {{"PXI1Slot2", "DriverSetup=AutoCloseBehavior:Never"},
                                              {"PXI1Slot9", kSimulated3710}};

// Everything above in place in a child process, for as long as it lives.
class ChildStandIns {
  public:
    explicit ChildStandIns(bool recording = true) {
        IviStandIn_Reset();
        IviStandIn_SetRecording(recording ? VI_TRUE : VI_FALSE);
        auxiliary_.setRecording(recording);
        VuScopeStandIn_Reset();
        vusys::standin::useOneDevice();
        vusys::standin::setUInt32(0, 0x103E000, 0x7820);
        vusys::standin::setInt32(0, 0x1009000, 1);
        share_.installShippedFiles();
        vuscopecommon::installSessionServices();
        vuscopecommon::RemoteSessionManager::setLibraryPath(VUSCOPE_PATH);
    }
    vufake::AuxiliaryLibraryDouble& auxiliary() { return auxiliary_; }

  private:
    ShareTree share_;
    vufake::AuxiliaryLibraryDouble auxiliary_;
};

class SessionLifecycleTest : public vuslid::testing::StateDirTest {
  protected:
    // Runs body in a child with everything above in place (the engine's and
    // the auxiliary library's calls recorded unless recording is false); the
    // test fails when body failed an
    // expectation or did not end.
    void inChild(const std::function<void()>& body, bool recording = true) {
        vuslid::testing::Child child([&body, recording](int) {
            alarm(60);
            ChildStandIns standIns(recording);
            auxiliary_ = &standIns.auxiliary();
            body();
            return ::testing::Test::HasFailure() ? 1 : 0;
        });
        track(child);
        EXPECT_EQ(child.wait(), 0) << "the child's output above names the failure";
    }
    void track(const vuslid::testing::Child& child) { pids_.push_back(child.pid()); }
    // The children's temporary folders (their shared-files trees) lie in the
    // test's own folder, which goes with the test: a child that ends by
    // exit() or is killed removes nothing itself. Writable by every user,
    // for children that run as other users.
    void SetUp() override {
        StateDirTest::SetUp();
        const std::string temporary = root_ + "/tmp";
        ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
        ASSERT_EQ(chmod(temporary.c_str(), 01777), 0);
        const char* previous = std::getenv("TMPDIR");
        previousTemporary_ = previous != nullptr ? std::optional<std::string>(previous) : std::nullopt;
        setenv("TMPDIR", temporary.c_str(), 1);
    }
    void TearDown() override {
        for (pid_t pid : pids_)
            vuslid::testing::removeSemaphores(
                "vuDavuvSessionInformationCrossProcessAutoCloseThread*_" + std::to_string(pid) + "_*");
        if (previousTemporary_)
            setenv("TMPDIR", previousTemporary_->c_str(), 1);
        else
            unsetenv("TMPDIR");
        StateDirTest::TearDown();
    }

    static ViStatus open(const char* resource, const char* options, ViSession* vi,
                         ViBoolean reset = VI_FALSE) {
        int32_t language = 0;
        return vuscopecommon::openSession(const_cast<ViRsrc>(resource), VI_FALSE, reset, options,
                                          vi, &language, vuscopecommon::kOrdinarySession);
    }
    static std::string stringAttribute(ViSession vi, ViAttr attribute) {
        char text[1024] = {};
        EXPECT_GE(Ivi_GetAttributeViString(vi, "", attribute, 0, sizeof text, text), 0) << attribute;
        return text;
    }
    static ViInt32 int32Attribute(ViSession vi, ViAttr attribute) {
        ViInt32 value = -1;
        EXPECT_GE(Ivi_GetAttributeViInt32(vi, "", attribute, 0, &value), 0) << attribute;
        return value;
    }
    static std::string elaboration(ViSession vi, ViStatus* primary = nullptr,
                                   ViStatus* secondary = nullptr) {
        ViStatus p = 0;
        ViStatus s = 0;
        char text[2048] = {};
        Ivi_GetErrorInfo(vi, &p, &s, text);
        if (primary != nullptr) *primary = p;
        if (secondary != nullptr) *secondary = s;
        return text;
    }

    // Opens a simulated 3710 on "PXI1Slot2" in a child, runs body with the
    // session and its driver object, then closes the session.
    void withSimulatedSession(
        const std::function<void(ViSession, vuscopecommon::cvuDavuvBasicImpl&)>& body) {
        inChild([&body] {
            ViSession vi = 0;
            ASSERT_EQ(open("PXI1Slot2", "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe", &vi), 0);
            vuscopecommon::cvuDavuvBasicImpl* driver = driverOf(vi);
            ASSERT_NE(driver, nullptr);
            body(vi, *driver);
            EXPECT_EQ(vuscopecommon::closeSession(vi), 0);
        });
    }
    // The driver object the session holds.
    static vuscopecommon::cvuDavuvBasicImpl* driverOf(ViSession vi) {
        ViAddr object = VI_NULL;
        EXPECT_EQ(Ivi_GetAttributeViAddr(vi, VI_NULL, vuscopecommon::kDriverObjectAttribute, 0,
                                         &object),
                  VI_SUCCESS);
        return dynamic_cast<vuscopecommon::cvuDavuvBasicImpl*>(
            static_cast<vuscopecommon::cvuDavuvBase*>(object));
    }

    static inline vufake::AuxiliaryLibraryDouble* auxiliary_ = nullptr;
    std::vector<pid_t> pids_;
    std::optional<std::string> previousTemporary_;
};

}  // namespace vutest
