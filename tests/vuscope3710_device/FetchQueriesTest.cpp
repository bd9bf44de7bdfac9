// The driver object's fetch-side queries on a session opened on the device
// library's simulated device: waveform counts and coefficient records.
#include <gtest/gtest.h>

#include <vector>

#include "SessionTesting.h"
#include "vuDavuvCommon/DeviceFetchChannels.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvSDI/tSDIBaseImpl.h"

namespace vutest {
namespace {

constexpr const char* kSimulated3710 = "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe";
constexpr ViStatus kBadChannelName = static_cast<ViStatus>(0xBFFA0020);
constexpr ViStatus kNullOutput = static_cast<ViStatus>(0xBFFA0058);

class FetchQueries : public SessionLifecycleTest {
  protected:
    // Opens the simulated session with channels 0 and 1 enabled and two
    // records of 1000 samples, and runs body with its driver object.
    void withTwoRecordSession(const std::function<void(ViSession, vuscopesdi::tSDIBaseImpl&)>& body) {
        inChild([&body] {
            ViSession vi = 0;
            ASSERT_EQ(open("PXI1Slot2", kSimulated3710, &vi), 0);
            auto* driver = dynamic_cast<vuscopesdi::tSDIBaseImpl*>(driverOf(vi));
            ASSERT_NE(driver, nullptr);
            ASSERT_GE(driver->configureVertical(vi, "0,1", 2.0, 0.0, 1, 1.0, VI_TRUE), 0);
            ASSERT_GE(driver->configureHorizontalTiming(vi, 1.0e6, 1000, 50.0, 2, VI_TRUE), 0);
            body(vi, *driver);
            EXPECT_EQ(vuscopecommon::closeSession(vi), 0);
        });
    }
    static void expectRefused(ViSession vi, ViStatus result, ViStatus code, int message) {
        EXPECT_EQ(result, code);
        ViStatus primary = 0;
        const std::string text = elaboration(vi, &primary);
        EXPECT_EQ(primary, code);
        vuhtl::String expected;
        vumxlDavuvElaborations::getElaborationString(vi, message, expected);
        EXPECT_EQ(text, expected.c_str());
    }
    static std::vector<ViBoolean> fetchMarks(vuscopesdi::tSDIBaseImpl& driver) {
        std::vector<ViBoolean> marks;
        for (const char* channel : {"0", "1"}) {
            ViBoolean mark = 2;
            EXPECT_EQ(driver.bridge()->getAttributeViBoolean(
                          channel, vuscopecommon::kDeviceFetchChannelAttribute, &mark),
                      0);
            marks.push_back(mark);
        }
        return marks;
    }
};

TEST_F(FetchQueries, WaveformCountMarksTheListedChannels) {
    withTwoRecordSession([](ViSession vi, vuscopesdi::tSDIBaseImpl& driver) {
        ViInt32 count = -1;
        EXPECT_EQ(driver.actualNumWfms(vi, "0,1", &count), 0) << elaboration(vi);
        EXPECT_EQ(count, 4);
        EXPECT_EQ(fetchMarks(driver), (std::vector<ViBoolean>{VI_TRUE, VI_TRUE}));
        EXPECT_EQ(driver.actualNumWfms(vi, "1", &count), 0) << elaboration(vi);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(fetchMarks(driver), (std::vector<ViBoolean>{VI_FALSE, VI_TRUE}));
    });
}

TEST_F(FetchQueries, WaveformCountRefusals) {
    withTwoRecordSession([](ViSession vi, vuscopesdi::tSDIBaseImpl& driver) {
        expectRefused(vi, driver.actualNumWfms(vi, "0", nullptr), vuscopecommon::kInvalidValue, 3071);
        for (const char* blank : {"", "  ", static_cast<const char*>(nullptr)}) {
            ViInt32 count = 9;
            expectRefused(vi, driver.actualNumWfms(vi, blank, &count), kBadChannelName, 3066);
            EXPECT_EQ(count, 0);
        }
        ViInt32 count = 9;
        EXPECT_LT(driver.actualNumWfms(vi, "7", &count), 0);
        elaboration(vi);
    });
}

TEST_F(FetchQueries, CoefficientRecordsComeFromTheDeviceChannels) {
    withTwoRecordSession([](ViSession vi, vuscopesdi::tSDIBaseImpl& driver) {
        struct Kind {
            bool scaling;
            int32_t first;
            int32_t second;
        };
        for (const Kind kind : {Kind{true, 1150510, 1150509}, Kind{false, 1150508, 1150507}}) {
            SCOPED_TRACE(kind.scaling ? "scaling" : "normalisation");
            const auto query = [&](const char* list, ViInt32 size, void* records, ViInt32* sets) {
                return kind.scaling ? driver.getScalingCoefficients(vi, list, size, records, sets)
                                    : driver.getNormalizationCoefficients(vi, list, size, records, sets);
            };
            ViReal64 records[2][4];
            for (auto& record : records)
                for (ViReal64& field : record) field = -7.0;
            ViInt32 sets = 0;
            EXPECT_EQ(query("1,0", 0, records, &sets), 0);
            EXPECT_EQ(sets, 2);
            EXPECT_EQ(records[0][0], -7.0);
            expectRefused(vi, query("1,0", 1, records, &sets), vuscopecommon::kInvalidValue, 3220);
            expectRefused(vi, query("1,0", 2, nullptr, &sets), kNullOutput, 3222);
            expectRefused(vi, query("1,0", 2, records, nullptr), kNullOutput, 3221);
            EXPECT_EQ(records[0][0], -7.0);

            EXPECT_EQ(query("1,0", 2, records, &sets), 0) << elaboration(vi);
            const char* order[] = {"1", "0"};
            for (int k = 0; k < 2; ++k) {
                ViReal64 first = 0, second = 0;
                EXPECT_EQ(driver.bridge()->getAttributeViReal64(order[k], kind.first, &first), 0);
                EXPECT_EQ(driver.bridge()->getAttributeViReal64(order[k], kind.second, &second), 0);
                EXPECT_EQ(records[k][0], first);
                EXPECT_EQ(records[k][1], second);
                EXPECT_EQ(records[k][2], -7.0);
                EXPECT_EQ(records[k][3], -7.0);
            }
        }
    });
}

}  // namespace
}  // namespace vutest
