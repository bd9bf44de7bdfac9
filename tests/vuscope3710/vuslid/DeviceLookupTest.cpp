#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vuscope3710/vuslid/SidlTesting.h"
#include "vuslid/SidlErrors.h"
#include "vuslid/SystemAPIDeviceInformationRetriever.h"
#include "vusysapi_standin.h"

namespace vuslid {
namespace {

using testing::OwnedStatus;
using testing::readStatus;
namespace standin = vusys::standin;

// The literal does not fit a signed 32-bit integer, hence the cast. Its signed value, -2147220619,
// is the decimal text that ends up in the "Original error" entry.
constexpr int32_t kAmbiguous = static_cast<int32_t>(0x80040375);

// Every test starts from and leaves an empty stand-in system.
class DeviceLookup : public ::testing::Test {
  protected:
    void SetUp() override { standin::reset(); }
    void TearDown() override { standin::reset(); }

    DeviceInformation retrieve(const char* name, OwnedStatus& status) {
        return deviceInformationRetriever().retrieve(name, status);
    }

    // Compares field by field, so padding bytes in the structure cannot affect the result.
    static bool isEmpty(const DeviceInformation& information) {
        static const uint8_t zero[16] = {};
        return std::memcmp(information.identifier, zero, 16) == 0 &&
               information.productCode == 0 && information.isSimulated == 0 &&
               information.serialNumber == 0;
    }

    // Whatever went wrong during the search, the caller sees the same not-found code; the
    // underlying code survives only as text in the single entry. A search result of -5, for
    // example, gives "comment:Original error: -5".
    static void expectNotFound(const OwnedStatus& status, int32_t original) {
        const auto raised = readStatus(status);
        EXPECT_EQ(raised.code, kDeviceNotFound);
        EXPECT_EQ(raised.errorConstant, "errorCodeIfAliasNotFound");
        EXPECT_EQ(raised.translator, "mxlator_vuDavuv");
        // Stops this helper before entries[0] is read from an empty list. It does not end the
        // calling test, which carries on after the failure.
        ASSERT_EQ(raised.entries.size(), 1u);
        EXPECT_EQ(raised.entries[0], "comment:Original error: " + std::to_string(original));
    }
};

TEST_F(DeviceLookup, ReadsTheOneDevice) {
    standin::useOneDevice();
    OwnedStatus first;  // creates the framework when no test did yet
    retrieve("PXI1Slot2", first);
    // The baseline is taken after a complete lookup, so a framework created by that first call is
    // already counted and does not look like a leak.
    const int32_t liveBefore = standin::counters().liveObjects;
    OwnedStatus status;
    const DeviceInformation information = retrieve("PXI1Slot2", status);
    ASSERT_EQ(status.code, 0);
    const uint8_t identifier[16] = {0x11, 0x37, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(information.identifier, identifier, 16), 0);
    EXPECT_EQ(information.productCode, 0x7820);
    EXPECT_EQ(information.isSimulated, 0);
    // The serial text is read as hexadecimal: 1*4096 + 10*256 + 2*16 + 11 = 6699.
    EXPECT_EQ(information.serialNumber, 6699u);  // "1A2B"
    // Filter, enumerator and resource are released again.
    EXPECT_EQ(standin::counters().liveObjects, liveBefore);
    // The search names the local system followed by the experts.
    wchar_t target[128];
    standin::lastSearchTarget(target, 128);
    EXPECT_STREQ(target, L"//localhost/corvex,vuscope4485,vuscope3710,vuscope2297");
}

TEST_F(DeviceLookup, NamesMatchWithoutRegardToCase) {
    standin::useCaseVariantAlias();
    OwnedStatus status;
    EXPECT_EQ(retrieve("PXI1Slot2", status).serialNumber, 6699u);
    EXPECT_EQ(status.code, 0);
}

TEST_F(DeviceLookup, NoMatchReportsNotFoundWithOriginalZero) {
    standin::useOneDevice();
    OwnedStatus status;
    EXPECT_TRUE(isEmpty(retrieve("Dev9", status)));
    expectNotFound(status, 0);
}

TEST_F(DeviceLookup, AmbiguousNamesReportNotFoundWithTheLibraryCode) {
    standin::useDuplicateAlias();  // both read 0 in the give-way property
    OwnedStatus status;
    EXPECT_TRUE(isEmpty(retrieve("PXI1Slot2", status)));
    expectNotFound(status, kAmbiguous);
    ASSERT_EQ(kAmbiguous, -2147220619);

    // Both giving way fails the same way.
    standin::setInt32(0, 0x12000000, 1);
    // With both devices at 1 neither is preferred, so the tie remains just as it did when both
    // read 0.
    standin::setInt32(1, 0x12000000, 1);
    OwnedStatus both;
    retrieve("PXI1Slot2", both);
    expectNotFound(both, kAmbiguous);
}

TEST_F(DeviceLookup, OfTwoDevicesTheOneThatDoesNotGiveWayWins) {
    for (uint32_t givingWay : {0u, 1u}) {
        SCOPED_TRACE(givingWay);
        // Set up again in each round: if device 0 kept its 7 from the first round, both devices
        // would give way in the second and the lookup would fail. The 7 also shows that a value
        // other than 1 counts as giving way.
        standin::useDuplicateAlias();
        standin::setInt32(givingWay, 0x12000000, 7);
        const uint32_t winner = 1 - givingWay;
        // Only the expected winner gets a distinct serial, so the result proves which device was
        // picked. L"20" reads as 0x20, not decimal 20.
        standin::setString(winner, 0x1007000, winner == 0 ? L"10" : L"20");
        OwnedStatus status;
        EXPECT_EQ(retrieve("PXI1Slot2", status).serialNumber, winner == 0 ? 0x10u : 0x20u);
        EXPECT_EQ(status.code, 0);
    }
}

// Device 0 does not give way while device 1 and the third do. A single preferred device is
// therefore not enough: the preference settles a tie between two matches, not among three.
TEST_F(DeviceLookup, AThirdQualifyingDeviceAlwaysFails) {
    standin::useDuplicateAlias();
    standin::setInt32(1, 0x12000000, 1);
    const uint32_t third = standin::addResource();
    standin::setInt32(third, 0x1024000, 1);
    standin::setInt32(third, 0x12000000, 1);
    standin::setString(third, 0x101F000, L"PXI1Slot2");
    OwnedStatus status;
    retrieve("PXI1Slot2", status);
    expectNotFound(status, kAmbiguous);
}

TEST_F(DeviceLookup, ResourcesThatAreNoDeviceAreIgnored) {
    standin::useDuplicateAlias();
    // Zero here takes device 1 out of the candidates, so the shared name has one match left
    // instead of being ambiguous.
    standin::setInt32(1, 0x1024000, 0);
    OwnedStatus status;
    EXPECT_EQ(retrieve("PXI1Slot2", status).productCode, 0x7820);
    EXPECT_EQ(status.code, 0);
}

TEST_F(DeviceLookup, ASearchFailureIsReportedAsNotFound) {
    standin::useOneDevice();
    standin::setFindResult(-5);
    OwnedStatus status;
    retrieve("PXI1Slot2", status);
    expectNotFound(status, -5);
}

TEST_F(DeviceLookup, ProductCodeFallsBackToTheSecondProperty) {
    standin::useOneDevice();
    // The fallback depends on this particular failure code. Another error from the same property,
    // such as -77 in the next test, goes to the caller instead.
    standin::setFailure(0, 0x103E000, vusys::kPropertyMissing);
    standin::setUInt32(0, 0x1005000, 0x3710);
    OwnedStatus status;
    EXPECT_EQ(retrieve("PXI1Slot2", status).productCode, 0x3710);
    EXPECT_EQ(status.code, 0);
}

// Fixes the reading order: identifier, then product code, then serial number. Fields read before
// the failure keep their values, later ones stay zero, and the code arrives unchanged rather than
// wrapped as not found.
TEST_F(DeviceLookup, GetterFailuresReachTheCallerAndLeaveDefaults) {
    standin::useOneDevice();
    standin::setFailure(0, 0x103E000, -77);
    OwnedStatus status;
    const DeviceInformation information = retrieve("PXI1Slot2", status);
    const auto raised = readStatus(status);
    EXPECT_EQ(raised.code, -77);
    EXPECT_EQ(raised.errorConstant, "error");
    EXPECT_EQ(information.identifier[0], 0x11);  // read before the failure
    EXPECT_EQ(information.productCode, 0);
    EXPECT_EQ(information.serialNumber, 0u);
}

TEST_F(DeviceLookup, SerialTexts) {
    struct Case {
        const wchar_t* text;
        int32_t code;
        uint32_t serial;
    };
    // Empty text is accepted as serial 0 without an error, while text that is not hexadecimal
    // fails with -52003 and also leaves 0. Only the status tells the two apart.
    const Case cases[] = {{L"1A2B", 0, 6699}, {L"", 0, 0}, {L"zz", -52003, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        standin::useOneDevice();
        standin::setString(0, 0x1007000, c.text);
        OwnedStatus status;
        EXPECT_EQ(retrieve("PXI1Slot2", status).serialNumber, c.serial);
        EXPECT_EQ(status.code, c.code);
    }
}

TEST_F(DeviceLookup, MissingIdentifierIsMadeFromTheLocation) {
    standin::useOneDevice();
    const uint8_t zero[16] = {};
    standin::setIdentifier(0, 0x1022000, zero);
    standin::setUInt32(0, 0x1002000, 1);
    standin::setUInt32(0, 0x1018000, 0x04030201);
    standin::setUInt32(0, 0x1019000, 0x08070605);
    standin::setUInt32(0, 0x101A000, 0x0D0C0B0A);
    OwnedStatus status;
    const DeviceInformation information = retrieve("PXI1Slot2", status);
    ASSERT_EQ(status.code, 0);
    // Each 32-bit value is stored lowest byte first: 0x04030201 becomes 1, 2, 3, 4. The first two
    // values fill bytes 0 to 7, the third fills bytes 10 to 13, and bytes 8, 9, 14 and 15 stay
    // zero.
    const uint8_t expected[16] = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0x0A, 0x0B, 0x0C, 0x0D, 0, 0};
    EXPECT_EQ(std::memcmp(information.identifier, expected, 16), 0);

    // Without a location the record stays empty and the fault is reported.
    standin::setFailure(0, 0x1022000, vusys::kPropertyMissing);
    standin::setUInt32(0, 0x1002000, 2);
    OwnedStatus noLocation;
    EXPECT_TRUE(isEmpty(retrieve("PXI1Slot2", noLocation)));
    EXPECT_EQ(noLocation.code, -52003);
}

TEST_F(DeviceLookup, AnErrorOnEntryMakesNoLibraryCall) {
    standin::useOneDevice();
    OwnedStatus status;
    status.setCode(-1);
    // Counted after the setup, so only calls made by the lookup itself could change the number.
    const uint32_t calls = standin::counters().calls;
    EXPECT_TRUE(isEmpty(retrieve("PXI1Slot2", status)));
    EXPECT_EQ(standin::counters().calls, calls);
    EXPECT_EQ(status.code, -1);
}

// The framework is created once per process and a failed creation stays: the
// test needs a process of its own (threadsafe style runs the test afresh).
TEST(DeviceLookupDeathTest, FailedFrameworkCreationIsReportedOnEveryLookup) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            standin::useFailedCreation(-1234);
            bool ok = true;
            for (int i = 0; i < 3; ++i) {
                // A new status per round is essential, since the error left by the first lookup
                // would make the next ones return at once and prove nothing about the stored
                // failure.
                OwnedStatus status;
                deviceInformationRetriever().retrieve("PXI1Slot2", status);
                // Results are gathered in a flag because the checks run in the child process,
                // which can report back to the parent only through its exit code. The counters are
                // read there for the same reason: three lookups must show one creation attempt.
                ok = ok && status.code == kDeviceNotFound &&
                     std::strstr(status.jsonText(), "Original error: -1234") != nullptr;
            }
            const auto counters = standin::counters();
            ok = ok && counters.instantiations == 1 && counters.lastInstantiateArgs[0] == 1 &&
                 counters.lastInstantiateArgs[1] == 0 && counters.lastInstantiateArgs[2] == 2;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DeviceLookupDeathTest, AFrameworkCreatedWithoutObjectIsASoftwareFault) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            standin::reset();
            standin::setFrameworkCreation(0, true);
            OwnedStatus status;
            deviceInformationRetriever().retrieve("PXI1Slot2", status);
            std::exit(std::strstr(status.jsonText(), "Original error: -52003") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vuslid
