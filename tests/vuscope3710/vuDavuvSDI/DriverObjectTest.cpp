/*
 * Exercises a driver object from creation to destruction: what its constructor takes over, how it
 * answers before it is opened, and what the factory does on success, lack of memory, engine errors
 * and warnings. Recording doubles push a word into one shared log from their destructors, so
 * ownership and release order can be checked as a plain list of strings. The fixture empties that
 * log around each test, and tests that build several objects empty it again per round. Factory
 * tests swap in maker functions to force a failure at a chosen step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vuscope3710/DriverSessionTesting.h"
#include "vuDavuvSDI/DriverObjectFactory.h"

namespace vuscopesdi {
namespace {

// The static lives inside the function, so it exists by the first use, whichever destructor or
// test comes first. Expectations compare the whole list, so a stale entry from an earlier object
// would fail them.
std::vector<std::string>& released() {
    static std::vector<std::string> log;
    return log;
}

class RecordingBridge final : public tSDI {
  public:
    ~RecordingBridge() override { released().push_back("bridge"); }
};

// The queries report success and leave their output arguments untouched; only the moment of
// destruction matters here.
class RecordingProperties final : public DavuvSysapiInterface {
  public:
    ~RecordingProperties() override { released().push_back("device properties"); }
    int32_t selfCalibrate(ViSession) override { return 0; }
    int32_t selfTest(ViSession) override { return 0; }
    int32_t getSelfCalTemperature(ViSession, double*) override { return 0; }
    int32_t getExternalCalTemperature(ViSession, double*) override { return 0; }
    int32_t getSelfCalDate(ViSession, int32_t*, int32_t*, int32_t*) override { return 0; }
    int32_t getExternalCalDate(ViSession, int32_t*, int32_t*, int32_t*) override { return 0; }
    int32_t getResourceName(ViSession, vuhtl::String&) override { return 0; }
    int32_t getTarnResourceName(ViSession, vuhtl::String&) override { return 0; }
    int32_t getRoutingDeviceName(ViSession, vuhtl::String&) override { return 0; }
    int32_t getConstructionStatus() override { return 0; }
};

// A driver object whose owned members are recording doubles.
class InspectableDriver final : public tSDIBaseImpl {
  public:
    using tSDIBaseImpl::tSDIBaseImpl;
    // A derived destructor body runs before the base class members are destroyed, so this entry
    // comes ahead of those of the owned parts.
    ~InspectableDriver() override { released().push_back("device layer"); }
    // Hands ownership to the base class member, which then deletes the double together with the
    // driver.
    void giveDeviceProperties() { deviceProperties_.reset(new RecordingProperties); }
};

class DriverObject : public vutest::DriverSessionTest {
  protected:
    void SetUp() override {
        DriverSessionTest::SetUp();
        // Cleared after the base set-up, so that nothing released there counts towards the test.
        released().clear();
    }
    void TearDown() override {
        released().clear();
        DriverSessionTest::TearDown();
    }
};

// The constructor takes the pointer by reference and nulls it, so the caller can no longer delete
// the bridge. A copy of the address is kept beforehand to compare with what the driver holds.
TEST_F(DriverObject, ConstructionTakesTheBridgeOverAndTalksToNoOne) {
    // The log size is compared again before the driver dies, which proves that construction makes
    // no engine call.
    const int callsBefore = IviStandIn_CallLogSize();
    tSDI* bridge = new RecordingBridge;
    tSDI* const given = bridge;
    {
        InspectableDriver driver(vi_, true, bridge);
        EXPECT_EQ(bridge, nullptr);
        EXPECT_EQ(driver.bridge(), given);
        EXPECT_EQ(driver.session(), vi_);
        EXPECT_TRUE(driver.simulated());
        EXPECT_EQ(driver.inputImpedance(), 1000000.0);
        EXPECT_EQ(driver.getChannelParser(), nullptr);
        EXPECT_EQ(driver.getP2PStreamListParser(), nullptr);
        EXPECT_FALSE(driver.cachedChannelData().enabled());
        EXPECT_EQ(driver.channelCount(), 0);
        EXPECT_STREQ(driver.p2pStreamList(), "default");
        EXPECT_EQ(IviStandIn_CallLogSize(), callsBefore);
    }
    // No device properties were handed over, so only two entries appear.
    EXPECT_EQ(released(), (std::vector<std::string>{"device layer", "bridge"}));
}

TEST_F(DriverObject, DestructionReleasesDevicePropertiesBeforeTheBridge) {
    tSDI* bridge = new RecordingBridge;
    auto* driver = new InspectableDriver(vi_, false, bridge);
    driver->giveDeviceProperties();
    vuscopecommon::cvuDavuvBase* asInterface = driver;
    // Deleting through the interface pointer reaches the derived destructor only because the base
    // destructor is virtual.
    delete asInterface;
    EXPECT_EQ(released(),
              (std::vector<std::string>{"device layer", "device properties", "bridge"}));
}

TEST_F(DriverObject, PrivilegeTurnsCachingOnAndOff) {
    tSDI* bridge = new RecordingBridge;
    InspectableDriver driver(vi_, false, bridge);
    // Positive values enable and the rest disable. The order alternates, so each call has to
    // change the state the previous one left: on, off, on, off.
    const std::pair<ViInt32, bool> cases[] = {{1, true}, {0, false}, {7, true}, {-1, false}};
    for (const auto& [privilege, enabled] : cases) {
        EXPECT_EQ(driver.requestPrivilege(vi_, privilege), VI_SUCCESS);
        EXPECT_EQ(driver.cachedChannelData().enabled(), enabled) << privilege;
    }
}

TEST_F(DriverObject, FetchOperationsBeforeOpenRefuseWithErrorInformation) {
    tSDI* bridge = new RecordingBridge;
    InspectableDriver driver(vi_, false, bridge);
    ViInt32 count = 0;
    ViReal64 records[4] = {};
    // The driver has a bridge but no channel parser yet, so each of these must refuse instead of
    // using the null parser.
    const std::function<ViStatus()> operations[] = {
        [&] { return driver.fetchComplex(vi_, "0", 1.0, 10, 1003, records, nullptr); },
        [&] { return driver.actualNumWfms(vi_, "0", &count); },
        [&] { return driver.getScalingCoefficients(vi_, "0", 1, records, &count); },
        [&] { return driver.cachedFetch(vi_, "0", 10, 2, records, nullptr); },
    };
    for (const auto& operation : operations) {
        EXPECT_EQ(operation(), vuscopecommon::kInternalError);
        EXPECT_EQ(takeError(vi_).primary, vuscopecommon::kInternalError);
    }
}

TEST_F(DriverObject, FactoryAddsTheHiddenAttributesAndStoresTheObject) {
    ASSERT_EQ(createDriverObject(vi_, 0x7A3C, true), VI_SUCCESS);
    // The starting values differ from the expected ones, so a read that succeeds without writing
    // is noticed.
    ViInt32 deviceId = -1;
    ViInt32 productCode = 0;
    ViAddr object = nullptr;
    EXPECT_EQ(Ivi_GetAttributeViInt32(vi_, "", kAttrDaqDeviceId, 0, &deviceId), VI_SUCCESS);
    EXPECT_EQ(Ivi_GetAttributeViInt32(vi_, "", kAttrProductCode, 0, &productCode), VI_SUCCESS);
    EXPECT_EQ(Ivi_GetAttributeViAddr(vi_, "", kAttrCppClassPtr, 0, &object), VI_SUCCESS);
    EXPECT_EQ(deviceId, 0);
    EXPECT_EQ(productCode, 0x7A3C);
    ASSERT_NE(object, nullptr);
    IviAttrFlags flags = 0;
    EXPECT_EQ(Ivi_GetAttributeFlags(vi_, kAttrDaqDeviceId, &flags), VI_SUCCESS);
    EXPECT_EQ(flags, 0x18);
    EXPECT_EQ(Ivi_GetAttributeFlags(vi_, kAttrProductCode, &flags), VI_SUCCESS);
    EXPECT_EQ(flags, 4);
    EXPECT_EQ(Ivi_GetAttributeFlags(vi_, kAttrCppClassPtr, &flags), VI_SUCCESS);
    EXPECT_EQ(flags, 0x18);
    // The attribute holds an untyped address. It must be cast back to the interface type first, as
    // going straight to the implementation type could give a wrong address; the dynamic cast then
    // checks the real type.
    auto* driver = dynamic_cast<tSDIBaseImpl*>(static_cast<vuscopecommon::cvuDavuvBase*>(object));
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(driver->simulated());
    EXPECT_NE(driver->bridge(), nullptr);
    // The attribute stores only an address, so the test has to delete the object.
    delete driver;
}

tSDI* makeRecordingBridge() noexcept { return new RecordingBridge; }
tSDI* noBridge() noexcept { return nullptr; }
// Leaves the bridge reference as it was, so the factory still owns the bridge and must delete it.
tSDIBaseImpl* noObject(ViSession, bool, tSDI*&) noexcept { return nullptr; }
tSDIBaseImpl* makeInspectable(ViSession vi, bool simulated, tSDI*& bridge) noexcept {
    return new InspectableDriver(vi, simulated, bridge);
}

TEST_F(DriverObject, FactoryOutOfMemoryLeavesNothingBehind) {
    const DriverObjectMakers withoutObject{&makeRecordingBridge, &noObject};
    const DriverObjectMakers withoutBridge{&noBridge, &makeInspectable};
    for (const DriverObjectMakers* makers : {&withoutObject, &withoutBridge}) {
        released().clear();
        EXPECT_EQ(createDriverObject(vi_, 1, false, *makers), static_cast<ViStatus>(0xBFFF003C));
        EXPECT_EQ(takeError(vi_).primary, static_cast<ViStatus>(0xBFFF003C));
        // If the object fails, the bridge already exists and must be released. If the bridge
        // fails, the empty log also shows that no object was built, since one would have logged
        // "device layer".
        EXPECT_EQ(released(), makers == &withoutObject ? std::vector<std::string>{"bridge"}
                                                       : std::vector<std::string>{});
        EXPECT_EQ(IviStandIn_CallCount("Ivi_AddAttributeViInt32"), 0);
    }
}

TEST_F(DriverObject, FactoryEngineErrorDeletesObjectWithItsBridge) {
    const DriverObjectMakers recording{&makeRecordingBridge, &makeInspectable};
    for (const char* failing : {"Ivi_AddAttributeViInt32", "Ivi_AddAttributeViAddr",
                                "Ivi_SetAttributeViAddr"}) {
        SCOPED_TRACE(failing);
        // A fresh session per round keeps attributes added before the failing call out of the next
        // round.
        const ViSession vi = newSession("");
        released().clear();
        IviStandIn_SetNextResult(failing, static_cast<ViStatus>(0xBFFA0012));
        EXPECT_EQ(createDriverObject(vi, 1, false, recording), static_cast<ViStatus>(0xBFFA0012));
        // The object owns its bridge by now, so the bridge must appear once, not be deleted a
        // second time by the factory.
        EXPECT_EQ(released(), (std::vector<std::string>{"device layer", "bridge"}));
    }
}

TEST_F(DriverObject, FactoryPassesTheFirstWarningOn) {
    // The forced warning skips the first add, which nothing later needs.
    IviStandIn_SetNextResult("Ivi_AddAttributeViInt32", 0x3FFA0001);
    ViAddr object = nullptr;
    EXPECT_EQ(createDriverObject(vi_, 1, false), 0x3FFA0001);
    // A warning is a positive status, unlike the error codes, whose top bit makes them negative.
    // The factory therefore carries on, stores the object and still returns the warning.
    EXPECT_EQ(Ivi_GetAttributeViAddr(vi_, "", kAttrCppClassPtr, 0, &object), VI_SUCCESS);
    EXPECT_NE(object, nullptr);
    delete static_cast<vuscopecommon::cvuDavuvBase*>(object);
}

}  // namespace
}  // namespace vuscopesdi
