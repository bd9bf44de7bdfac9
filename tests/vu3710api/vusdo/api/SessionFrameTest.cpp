// The standard frame on a registered device session: a failed operation on
// hardware that no longer reports itself configured leaves the session
// uncommitted, so the next commit writes every setting again.
#include <gtest/gtest.h>

#include <memory>

#include "rocout/session/RoCoSessionNull.h"
#include "vu3710api/vusdo/hardware/RecordingHardware.h"
#include "vu3710api/vusdo/session/SessionTestDoubles.h"
#include "vuKestrelDevCaps/3710/UmbraDevCapsFactory.h"
#include "vusdo/api/DeviceFrame.h"

namespace {

// A device session on the recording hardware with a test expert, registered
// with the library's manager for the test and closed at its end.
struct RegisteredSession {
    RegisteredSession() : hardware(std::make_shared<hardware_test::RecordingHardware>()) {
        auto* created = new vu3710API::UmbraSession(
            hardware, std::make_shared<rocout::RoCoSessionNull>(),
            hsaiKestrel::makeKestrelDevCaps(0x7820), "PXI1Slot9", "FrameDev", "FrameDev", 1);
        created->addReference();
        auto session = vusdo::DeviceSessionRef::adopt(created);
        session->stateDelegate().setExpert(expert);
        std::lock_guard lock(vusdo::sessionManager().mutex());
        handle = vusdo::sessionManager().add(session);
    }
    ~RegisteredSession() { vusdo::runCloseFrame(handle, nullptr); }

    int32_t state() {
        int32_t current = 0;
        vusdo::runSessionFrame(handle, nullptr,
                               [&](vusdo::DavuvSession& s) { s.getState(current); });
        return current;
    }

    std::shared_ptr<hardware_test::RecordingHardware> hardware;
    session_test::TestExpert expert;
    unsigned long handle = 0;
};

TEST(SessionFrame, FailedCommitOnUnconfiguredHardwareLeavesTheSessionUncommitted) {
    for (const bool configured : {true, false}) {
        RegisteredSession s;
        ASSERT_NE(s.handle, 0u);
        const auto commit = [&] {
            return vusdo::runSessionFrame(s.handle, nullptr,
                                          [](vusdo::DavuvSession& session) { session.commit(); });
        };
        ASSERT_EQ(commit(), 0);
        ASSERT_EQ(s.state(), 4);
        s.hardware->answers.hardwareConfigured = configured;
        s.hardware->answers.statusFlags[1] = true;  // a commit-time hardware error
        EXPECT_EQ(commit(), static_cast<int32_t>(0xBFFA90E1u)) << configured;
        if (configured) {
            EXPECT_EQ(s.state(), 4);
        } else {
            EXPECT_LE(s.state(), 2);
        }
    }
}

TEST(SessionFrame, SimulatedOpenNamesTheDeviceByTheResourceName) {
    vu3710API::UmbraSession* created = nullptr;
    vu3710API::openSimulatedUmbraSession(created, "PXI1Slot2", "SimulatedName", 0x7820, 1);
    auto session = vusdo::DeviceSessionRef::adopt(created);
    ASSERT_TRUE(session);
    EXPECT_STREQ(session->getResourceName(), "SimulatedName");
    EXPECT_EQ(session->routingDeviceName(), "SimulatedName");
}

}  // namespace
