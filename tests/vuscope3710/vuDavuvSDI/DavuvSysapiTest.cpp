// Device properties of real sessions (over the system-configuration stand-in)
// and of simulated ones.
#include "vuDavuvSDI/DavuvSysapi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vuscope3710/DriverSessionTesting.h"
#include "vusysapi_standin.h"

namespace vuscopesdi {
namespace {

// Both codes have the top bit set, so they do not fit a positive int32_t; the cast turns them into
// the negative values by which the driver's calls report errors.
constexpr int32_t kInternalError = static_cast<int32_t>(0xBFFA4001u);
constexpr int32_t kResourceNotFound = static_cast<int32_t>(0xBFFF0011u);

class DavuvSysapi : public vutest::DriverSessionTest {
  protected:
    void SetUp() override {
        DriverSessionTest::SetUp();
        vusys::standin::reset();
    }
    void TearDown() override {
        accessor_.reset();
        vusys::standin::reset();
        DriverSessionTest::TearDown();
    }
    static ViSession simulatedSession() {
        const ViSession vi = newSession("Simulate=1");
        Ivi_SetAttributeViBoolean(vi, "", 1050005, 0, VI_TRUE);
        return vi;
    }
    // Reads one name through a pointer to member, so the three name getters share the helper. A
    // failed read is a non-fatal expectation, and the string is still returned. Call it after
    // create has filled accessor_.
    std::string name(int32_t (DavuvSysapiInterface::*read)(ViSession, vuhtl::String&)) {
        vuhtl::String out;
        EXPECT_EQ((accessor_.get()->*read)(vi_, out), 0);
        return out.c_str();
    }
    // The code recorded on the session, as distinct from the one a call returned; tests compare
    // both.
    ViStatus pendingError() { return takeError(vi_).primary; }

    std::unique_ptr<DavuvSysapiInterface> accessor_;
};

TEST_F(DavuvSysapi, OneMatchingDeviceGivesItsNamesAndCalibrations) {
    vusys::standin::useOneDevice();
    ASSERT_EQ(DavuvSysapiInterface::create(vi_, "PXI1Slot2", accessor_), 0);
    EXPECT_EQ(name(&DavuvSysapiInterface::getResourceName), "PXI1Slot2");
    EXPECT_EQ(name(&DavuvSysapiInterface::getTarnResourceName), "RIO0");
    EXPECT_EQ(name(&DavuvSysapiInterface::getRoutingDeviceName), "PXI1Slot2");
    double temperature = 0.0;
    EXPECT_EQ(accessor_->getSelfCalTemperature(vi_, &temperature), 0);
    // Exact comparison works because 31.5 and 24.25 have exact binary representations.
    EXPECT_EQ(temperature, 31.5);
    EXPECT_EQ(accessor_->getExternalCalTemperature(vi_, &temperature), 0);
    EXPECT_EQ(temperature, 24.25);
    int32_t year = 0, month = 0, day = 0;
    EXPECT_EQ(accessor_->getSelfCalDate(vi_, &year, &month, &day), 0);
    // Packs the date into one number for a single comparison: 2026 * 10000 + 3 * 100 + 14 =
    // 20260314.
    EXPECT_EQ(year * 10000 + month * 100 + day, 20260314);
    EXPECT_EQ(accessor_->getExternalCalDate(vi_, &year, &month, &day), 0);
    EXPECT_EQ(year * 10000 + month * 100 + day, 20251102);
    EXPECT_EQ(accessor_->selfTest(vi_), 0);
    wchar_t experts[64] = {};
    vusys::standin::lastExpertList(experts, 64);
    EXPECT_EQ(std::wstring(experts), L"vu-tarn,vuscope3710");
}

TEST_F(DavuvSysapi, NamesThatMatchNoneOrTwoDevicesAreNotFound) {
    // Two devices sharing the alias are refused like a missing one, so the driver does not pick
    // either of them.
    vusys::standin::useDuplicateAlias();
    EXPECT_EQ(DavuvSysapiInterface::create(vi_, "PXI1Slot2", accessor_), kResourceNotFound);
    EXPECT_EQ(pendingError(), kResourceNotFound);
    vusys::standin::useOneDevice();
    EXPECT_EQ(DavuvSysapiInterface::create(vi_, "PXI9Slot9", accessor_), kResourceNotFound);
    ASSERT_NE(accessor_, nullptr);  // kept, failed
    EXPECT_EQ(accessor_->getConstructionStatus(), kResourceNotFound);
}

TEST_F(DavuvSysapi, AliasDifferingInLetterCaseMatches) {
    vusys::standin::useCaseVariantAlias();
    EXPECT_EQ(DavuvSysapiInterface::create(vi_, "PXI1Slot2", accessor_), 0);
}

TEST_F(DavuvSysapi, FailedFrameworkCreationFailsEveryRead) {
    vusys::standin::useFailedCreation(-5);
    EXPECT_EQ(DavuvSysapiInterface::create(vi_, "PXI1Slot2", accessor_), kInternalError);
    // The -1 values are sentinels: a failed read must leave the caller's output as it was.
    double temperature = -1.0;
    EXPECT_EQ(accessor_->getSelfCalTemperature(vi_, &temperature), kInternalError);
    EXPECT_EQ(temperature, -1.0);
    int32_t year = -1;
    // Null month and day are passed on purpose; the failure has to be answered before an output is
    // written.
    EXPECT_EQ(accessor_->getExternalCalDate(vi_, &year, nullptr, nullptr), kInternalError);
    EXPECT_EQ(year, -1);
    EXPECT_EQ(accessor_->selfCalibrate(vi_), kInternalError);
}

TEST_F(DavuvSysapi, FailedSelfCalibrationNestsTheLibrarysCode) {
    vusys::standin::useOneDevice();
    ASSERT_EQ(DavuvSysapiInterface::create(vi_, "PXI1Slot2", accessor_), 0);
    vusys::standin::setSelfCalibration(-7, L"label:-1234");
    EXPECT_EQ(accessor_->selfCalibrate(vi_), kInternalError);
    EXPECT_EQ(pendingError(), kInternalError);
    // The library's code travels nested in the status (appendNestedError,
    // tested with the converter); the returned code stays the driver's.
    vusys::standin::setSelfCalibration(0, L"0");
    // The same accessor succeeds once the library does, so a failed calibration does not stick the
    // way a failed creation does.
    EXPECT_EQ(accessor_->selfCalibrate(vi_), 0);
}

TEST_F(DavuvSysapi, DatesAndRoutingNamesAreReadAfresh) {
    vusys::standin::useOneDevice();
    ASSERT_EQ(DavuvSysapiInterface::create(vi_, "PXI1Slot2", accessor_), 0);
    // Changed after create, so the new name can only appear if the getter asks again instead of
    // keeping a copy.
    vusys::standin::setString(0, 0x1600A001, L"Moved");
    EXPECT_EQ(name(&DavuvSysapiInterface::getRoutingDeviceName), "Moved");
    int32_t year = 0, month = 0, day = 0;
    const uint32_t before = vusys::standin::counters().calls;
    EXPECT_EQ(accessor_->getExternalCalDate(vi_, &year, &month, &day), 0);
    const uint32_t external = vusys::standin::counters().calls - before;
    EXPECT_EQ(accessor_->getSelfCalDate(vi_, &year, &month, &day), 0);
    // Differences of one running counter. If it stood at 10, then 13, then 18, external would be 3
    // and self 5.
    const uint32_t self = vusys::standin::counters().calls - before - external;
    EXPECT_GT(self, external);  // the resource was looked up again
}

TEST_F(DavuvSysapi, SimulatedSessionsAnswerFixedValues) {
    const ViSession other = simulatedSession();
    vi_ = simulatedSession();
    ASSERT_EQ(DavuvSysapiInterface::create(vi_, "Sim", accessor_), 0);
    double temperature = 0.0;
    EXPECT_EQ(accessor_->getExternalCalTemperature(vi_, &temperature), 0);
    EXPECT_EQ(temperature, 25.0);
    int32_t year = 0, month = 0, day = 0;
    EXPECT_EQ(accessor_->getSelfCalDate(vi_, &year, &month, &day), 0);
    EXPECT_EQ(year * 10000 + month * 100 + day, 19991221);
    EXPECT_EQ(accessor_->selfCalibrate(vi_), 0);
    EXPECT_EQ(name(&DavuvSysapiInterface::getResourceName), "Sim");
    const std::string mine = name(&DavuvSysapiInterface::getTarnResourceName);
    // The session number is part of the name, which keeps two simulated sessions apart although
    // both were created as "Sim".
    EXPECT_EQ(mine, "Simulated_" + std::to_string(vi_));
    EXPECT_EQ(name(&DavuvSysapiInterface::getRoutingDeviceName), mine);
    std::unique_ptr<DavuvSysapiInterface> second;
    ASSERT_EQ(DavuvSysapiInterface::create(other, "Sim", second), 0);
    vuhtl::String theirs;
    second->getTarnResourceName(other, theirs);
    EXPECT_NE(mine, theirs.c_str());
    // SetUp zeroed the counters, so zero here means that simulation got by without creating the
    // framework.
    EXPECT_EQ(vusys::standin::counters().instantiations, 0u);
}

}  // namespace
}  // namespace vuscopesdi
