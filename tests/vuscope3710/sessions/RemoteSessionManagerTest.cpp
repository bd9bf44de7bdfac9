// The remote-session object over the generic scope library stand-in (loaded by
// path) and the hook the dispatching exports run.
#ifdef VUSCOPE_PATH
#include "vuDavuvCommon/RemoteSessionManager.h"

#include <gtest/gtest.h>

#include <string>

#include "vuscope3710/DriverSessionTesting.h"
#include "vuscope3710/vuslid/SidlTesting.h"
#include "vuscope_standin.h"

namespace vuscopecommon {
namespace {

using vuslid::testing::OwnedStatus;

// Given both when the library cannot be loaded and when binding its functions fails.
constexpr int32_t kLoadFailed = -52005;

class RemoteSessionManagerTest : public vutest::DriverSessionTest {
  protected:
    void SetUp() override {
        DriverSessionTest::SetUp();
        VuScopeStandIn_Reset();
        // The setter returns the path it replaces, which TearDown puts back so that later tests
        // see the earlier setting.
        previousPath_ = RemoteSessionManager::setLibraryPath(VUSCOPE_PATH);
    }
    void TearDown() override {
        RemoteSessionManager::setLibraryPath(previousPath_);
        VuScopeStandIn_Reset();
        DriverSessionTest::TearDown();
    }
    // Adds the hidden attribute of the session open and stores object in it.
    void storeInSession(RemoteSessionManager* object) {
        ASSERT_EQ(Ivi_AddAttributeViAddr(vi_, kRemoteSessionManagerAttribute,
                                         "VUSCOPE_ATTR_REMOTE_SESSION_MANAGER_PTR", nullptr, 0x18,
                                         nullptr, nullptr),
                  VI_SUCCESS);
        // The session holds just the address of the object, so a test must keep the object alive
        // for as long as it runs the hook.
        ASSERT_EQ(Ivi_SetAttributeViAddr(vi_, "", kRemoteSessionManagerAttribute, 4, object),
                  VI_SUCCESS);
    }
    const char* previousPath_ = nullptr;
};

TEST_F(RemoteSessionManagerTest, BindsTheLibraryAndNeverAllocatesWithoutBothEnablingFlags) {
    OwnedStatus status;
    RemoteSessionManager manager(vi_, "PXI1Slot2", status);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(manager.canRevokeControl());
    EXPECT_EQ(manager.allocateServerIfEnabled(), 0);
    EXPECT_FALSE(manager.serverAllocated());
    EXPECT_EQ(manager.freeServerIfAllocated(), 0);
    // An empty log shows that construction binds the functions without calling them, and that the
    // two conditional methods returned 0 on their own.
    EXPECT_EQ(VuScopeStandIn_CallLogSize(), 0);
}

TEST_F(RemoteSessionManagerTest, AFailedLoadOrBindGivesTheLoaderStatus) {
    for (const char* path : {"/nonexistent/libvuscope.so", VUSCOPE_LACKING_PATH}) {
        SCOPED_TRACE(path);
        RemoteSessionManager::setLibraryPath(path);
        // Each round needs a new status: an error left from the first path would make the second
        // constructor skip its load.
        OwnedStatus status;
        RemoteSessionManager manager(vi_, "PXI1Slot2", status);
        EXPECT_EQ(status.code, kLoadFailed);
        EXPECT_FALSE(manager.canRevokeControl());
    }
}

TEST_F(RemoteSessionManagerTest, AnEarlierErrorSkipsTheLoad) {
    // This path would give -52005 if the load were tried; the code staying at -1 shows that the
    // earlier error is kept.
    RemoteSessionManager::setLibraryPath("/nonexistent/libvuscope.so");
    OwnedStatus status;
    status.setCode(-1);
    RemoteSessionManager manager(vi_, "PXI1Slot2", status);
    EXPECT_EQ(status.code, -1);
    EXPECT_FALSE(manager.canRevokeControl());
}

TEST_F(RemoteSessionManagerTest, AllocationAndReleaseFollowTheLibrarysAnswers) {
    OwnedStatus status;
    RemoteSessionManager manager(vi_, "PXI1Slot2", status);
    ASSERT_EQ(status.code, 0);

    // A negative result leaves the server unallocated and is also recorded as the session's error.
    // The release that follows must then return 0 without reaching the library.
    VuScopeStandIn_SetNextResult("vuDavuv_AllocateServer", -7);
    EXPECT_EQ(manager.allocateServer(), -7);
    EXPECT_FALSE(manager.serverAllocated());
    EXPECT_EQ(takeError(vi_).primary, -7);
    EXPECT_EQ(manager.freeServerIfAllocated(), 0);
    EXPECT_EQ(VuScopeStandIn_CallCount("vuDavuv_FreeServer"), 0);

    VuScopeStandIn_SetNextResult("vuDavuv_AllocateServer", 5);  // a warning still allocates
    EXPECT_EQ(manager.allocateServer(), 5);
    EXPECT_TRUE(manager.serverAllocated());
    VuScopeStandInCall call{};
    // Entry 0 is the failed allocation and entry 1 this one; the skipped release in between logged
    // nothing.
    ASSERT_TRUE(VuScopeStandIn_CallLogEntry(1, &call));
    EXPECT_STREQ(call.resourceName, "PXI1Slot2");
    EXPECT_EQ(call.session, vi_);

    // A failed release keeps the server marked as allocated, so the next call tries again. The
    // preset result serves one call, so that retry gets 0 and clears the mark.
    VuScopeStandIn_SetNextResult("vuDavuv_FreeServer", -8);
    EXPECT_EQ(manager.freeServerIfAllocated(), -8);
    EXPECT_TRUE(manager.serverAllocated());
    EXPECT_EQ(manager.freeServerIfAllocated(), 0);
    EXPECT_FALSE(manager.serverAllocated());
    EXPECT_EQ(VuScopeStandIn_CallCount("vuDavuv_FreeServer"), 2);
}

// A missing attribute is an error of the read itself, whereas an attribute holding null means
// there is no remote session and gives 0.
TEST_F(RemoteSessionManagerTest, HookWithoutObjectGivesTheReadStatus) {
    EXPECT_LT(remoteSessionPreCall(vi_), 0);  // the attribute does not exist
    storeInSession(nullptr);
    EXPECT_EQ(remoteSessionPreCall(vi_), 0);
    EXPECT_EQ(VuScopeStandIn_CallLogSize(), 0);
}

TEST_F(RemoteSessionManagerTest, HookRevokesOnlyWhenAServerIsAllocated) {
    OwnedStatus status;
    RemoteSessionManager manager(vi_, "PXI1Slot2", status);
    storeInSession(&manager);
    EXPECT_EQ(remoteSessionPreCall(vi_), 0);
    // The object is stored, but without an allocated server the hook succeeds and leaves the
    // library alone.
    EXPECT_EQ(VuScopeStandIn_CallCount("vuDavuv_RevokeControl"), 0);

    ASSERT_EQ(manager.allocateServer(), 0);
    struct Case {
        ViStatus revoke;
        ViStatus expected;
    };
    // Success, error and warning all come back unchanged. Revoking does not end the allocation, so
    // each of the three hook calls reaches the library again.
    for (const Case& c : {Case{0, 0}, Case{-9, -9}, Case{3, 3}}) {
        VuScopeStandIn_SetNextResult("vuDavuv_RevokeControl", c.revoke);
        EXPECT_EQ(remoteSessionPreCall(vi_), c.expected);
    }
    EXPECT_EQ(VuScopeStandIn_CallCount("vuDavuv_RevokeControl"), 3);
}

}  // namespace
}  // namespace vuscopecommon
#endif
