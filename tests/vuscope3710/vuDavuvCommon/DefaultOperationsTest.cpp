/*
 * Checks the operation bodies that cvuDavuvBasicImpl supplies itself, run through a
 * DeviceLayerStub that fills in the device layer. The macros in defaultCases() turn
 * DriverOperations.def into a table of names, kinds and callable wrappers; one test calls each
 * entry and compares the returned status with the error left on the session, another looks up
 * names and kinds in the same table. The later tests hand the driver objects that log their own
 * destruction, so a shared DestructionLog shows what the driver deletes and in which order. The
 * rest cover the frequency response defaults and the state after construction.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "autosetup/AutoSetupInterface.h"
#include "entrypoints/IVILibrary.h"
#include "entrypoints/VUDavuvLibrary.h"
#include "vuscope3710/DriverSessionTesting.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"
#include "vuscope3710/vuDavuvCommon/DeviceLayerStub.h"

namespace vuscopecommon {
namespace {

using vutest::DeviceLayerStub;

// Calls an operation with every argument after the session value-initialised
// (null pointers, zero numbers).
template <typename C, typename... A>
ViStatus callWithNullArguments(cvuDavuvBasicImpl& driver, ViStatus (C::*operation)(ViSession, A...),
                               ViSession vi) {
    // C is deduced as the class that declares the operation, which can be a base of
    // cvuDavuvBasicImpl, and A as its remaining parameter types. An operation taking (ViSession,
    // ViInt32, ViReal32*) is thus called as (vi, 0, nullptr).
    return (static_cast<C&>(driver).*operation)(vi, A{}...);
}

// One table row: the operation's name for traces and lookups, its kind, which decides the expected
// status and error record, and a wrapper that hides the differing signatures.
struct DefaultCase {
    std::string name;
    DriverOperationKind kind;
    std::function<ViStatus(cvuDavuvBasicImpl&, ViSession)> call;
};

std::vector<DefaultCase> defaultCases() {
    std::vector<DefaultCase> cases;
// The lambda captures nothing, because the member pointer is fixed when the macro expands; driver
// and session arrive with the call, so one table serves any driver object.
#define VU_CASE(name, kind)                                                                   \
    cases.push_back({#name, DriverOperationKind::kind, [](cvuDavuvBasicImpl& d, ViSession vi) { \
                         return callWithNullArguments(d, &cvuDavuvBasicImpl::name, vi);       \
                     }});
#define VU_CASE_NotSupported(name) VU_CASE(name, NotSupported)
#define VU_CASE_Silent(name) VU_CASE(name, Silent)
#define VU_CASE_ConfigList(name) VU_CASE(name, ConfigList)
#define VU_CASE_Overridden(name) VU_CASE(name, Overridden)
// These three kinds expand to nothing, so their rows yield no case and looking up their names
// gives "not found". A new kind in the .def file needs a VU_CASE_ macro here before this function
// compiles.
#define VU_CASE_Operation(name)
#define VU_CASE_Destructor(name)
#define VU_CASE_Special(name)
// Pasting the kind onto VU_CASE_ picks the macro for each row. The definition has to stand before
// the include and be removed after it, since DeviceLayerStub.h expands the same list with a
// different VU_DRIVER_OPERATION.
#define VU_DRIVER_OPERATION(order, name, declaredIn, implementedIn, kind, result, parameters) \
    VU_CASE_##kind(name)
#include "vuDavuvCommon/DriverOperations.def"
#undef VU_DRIVER_OPERATION
    return cases;
}

// googletest builds a new fixture for each test, so every test starts with a freshly constructed
// driver_.
class DefaultOperations : public vutest::DriverSessionTest {
  protected:
    DeviceLayerStub driver_;
};

TEST_F(DefaultOperations, EveryDefaultRefusesWithItsStatus) {
    const std::vector<DefaultCase> cases = defaultCases();
    // Without this check an empty table would let the loop below pass without testing anything.
    ASSERT_FALSE(cases.empty());
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Only ConfigList has a status of its own; NotSupported, Silent and Overridden cases all
        // have to return kFunctionNotSupported.
        const ViStatus expected = c.kind == DriverOperationKind::ConfigList
                                      ? kConfigurationListNotSupported
                                      : kFunctionNotSupported;
        EXPECT_EQ(c.call(driver_, vi_), expected);
        // Taken straight after the call so that the record belongs to this case. The loop needs
        // the error gone by the next pass: a Silent case following a NotSupported one expects
        // primary 0.
        const vutest::RecordedError recorded = takeError(vi_);
        // Silent operations return the refusal to the caller but leave no error on the session.
        if (c.kind == DriverOperationKind::Silent) {
            EXPECT_EQ(recorded.primary, 0);
        } else {
            EXPECT_EQ(recorded.primary, expected);
        }
        EXPECT_EQ(recorded.secondary, 0);
        EXPECT_EQ(recorded.elaboration, "");
    }
}

TEST_F(DefaultOperations, ReservedOperationsAndConfigurationListsAreAmongTheRefusals) {
    const std::vector<DefaultCase> cases = defaultCases();
    // Kinds are returned as int so that -1 can stand for a name that has no row in the table.
    const auto kindOf = [&](const std::string& name) {
        for (const DefaultCase& c : cases) {
            if (c.name == name) return static_cast<int>(c.kind);
        }
        return -1;
    };
    // Every operation whose only body in this layer is "function not supported".
    for (const char* name :
         {"setDDCFilterCoefficients", "calSetSerialDACVoltageEeprom", "calSetADCVoltageEeprom",
          "calSetFREeprom", "calGetSerialDACVoltageEeprom", "calGetADCVoltageEeprom", "calStart",
          "calEnd", "calChangePassword", "calFetchCount", "calFetchMiscInfo",
          "calFetchInternalReference", "calStoreMiscInfo", "calStoreInternalReference",
          "calAdjustRange", "calAdjustFrequencyResponse", "calAdjustVCXO", "calAdjustDCM",
          "calAdjustOffset", "calAdjustOffsetRange", "calAdjustAccessoryGainAndOffset",
          "calSetAccessorySource", "calAdjustCompensationAttenuator", "calAdjustInternalReference",
          "calRouteInternalReference", "calMeasureRISDistribution", "pokeSATCR",
          "getStreamEndpointHandle", "readRegister", "writeRegister", "writeSerial", "readSerial",
          "readEeprom", "writeEeprom", "readKoraEeprom", "writeKoraEeprom",
          "getNumberOfEepromFields", "getConfiguredEepromFields", "getEepromMap",
          "setEepromMapValue", "getEepromMapValue", "getEepromMapName", "flushEepromMap",
          "configureMemory", "memoryFetch", "configureEqualizationFilterCoefficients",
          "getEqualizationFilterCoefficients", "getFrequencyResponse", "downloadWave",
          "getRefTrigMasterTSCorrection", "adjustRefTrigTS", "digitalPotControl",
          "reservedOperationA", "reservedOperationB", "reservedOperationC", "reservedOperationD",
          "commit", "calFetchDate", "calFetchTemperature", "calSelfCalibrate",
          "getStartTimestampInformation", "fetchComplex", "getScalingCoefficients",
          "getNormalizationCoefficients", "commitFetch", "fetchNL", "directDMAFetchBinary"}) {
        EXPECT_NE(kindOf(name), static_cast<int>(DriverOperationKind::Silent)) << name;
        // The check above also passes for a missing name, since -1 differs from Silent; this one
        // proves that the operation is in the table.
        EXPECT_NE(kindOf(name), -1) << name;
    }
    for (const char* name : {"createConfigurationList", "createConfigurationListStep",
                             "deleteConfigurationList"}) {
        EXPECT_EQ(kindOf(name), static_cast<int>(DriverOperationKind::ConfigList)) << name;
    }
    for (const char* name : {"configureSampleRate", "setAttributeViReal64Array"}) {
        EXPECT_EQ(kindOf(name), static_cast<int>(DriverOperationKind::Silent)) << name;
    }
}

TEST_F(DefaultOperations, FrequencyResponseIsFlat) {
    // The buffer starts at 5.0, a value the operation never has to produce, so an element it
    // skipped would show. The expected result is 1 followed by zeros.
    ViReal32 coefficients[4] = {5.0f, 5.0f, 5.0f, 5.0f};
    EXPECT_EQ(driver_.calGetFREeprom(vi_, 4, coefficients), VI_SUCCESS);
    EXPECT_EQ(coefficients[0], 1.0f);
    EXPECT_EQ(coefficients[1], 0.0f);
    EXPECT_EQ(coefficients[2], 0.0f);
    EXPECT_EQ(coefficients[3], 0.0f);
    EXPECT_EQ(takeError(vi_).primary, 0);

    // The smallest accepted count: only the leading 1 is written, and there is no room for a zero
    // after it.
    ViReal32 one = 5.0f;
    EXPECT_EQ(driver_.calGetFREeprom(vi_, 1, &one), VI_SUCCESS);
    EXPECT_EQ(one, 1.0f);
}

TEST_F(DefaultOperations, FrequencyResponseRefusesNoRoomAndWritesNothing) {
    struct Case {
        ViInt32 count;
        bool buffer;
        ViStatus expected;
    };
    // A count of 0 or -3 is refused with 0xBFFA0010 although the buffer is valid; a null buffer
    // with the valid count 2 gives 0xBFFA000F. Each status is both returned and recorded as the
    // primary error.
    for (const Case& c : {Case{0, true, static_cast<ViStatus>(0xBFFA0010)},
                          Case{-3, true, static_cast<ViStatus>(0xBFFA0010)},
                          Case{2, false, static_cast<ViStatus>(0xBFFA000F)}}) {
        SCOPED_TRACE(c.count);
        ViReal32 coefficients[2] = {5.0f, 5.0f};
        EXPECT_EQ(driver_.calGetFREeprom(vi_, c.count, c.buffer ? coefficients : nullptr), c.expected);
        EXPECT_EQ(coefficients[0], 5.0f);
        EXPECT_EQ(takeError(vi_).primary, c.expected);
    }
}

// Destructions in order: "library" or "samples".
using DestructionLog = std::vector<std::string>;

// A library whose only effect is the log entry made by its destructor; the other overrides return
// fixed values or do nothing. It keeps a reference to the log, so the log must outlive it.
class CountedLibrary final : public iMeasurementLibrary {
  public:
    explicit CountedLibrary(DestructionLog& log) : log_(log) {}
    ~CountedLibrary() override { log_.push_back("library"); }
    void markNewWaveform() override {}
    bool isNewWaveform() const override { return false; }
    void markRecordNotFetched(uint32_t, double) override {}
    int32_t computeScalar(int32_t, double*) override { return 0; }
    int32_t computeStatistics(int32_t, double*, double*, double*, double*, double*, int32_t*) override {
        return 0;
    }
    int32_t computeArray(int32_t, int32_t, double*, int32_t*, double*, double*) override { return 0; }
    int32_t addProcessingStep(int32_t) override { return 0; }
    void withdrawProcessingStep(int32_t) override {}
    void clearProcessingSteps() override {}
    int32_t clearStats(int32_t) override { return 0; }
    bool hasTwoChannelProcessing() const override { return false; }
    uint32_t failedProcessingStep() const override { return 0; }
    measSettings& settings() override { return settings_; }
    void setPartner(iMeasurementLibrary*) override {}

  private:
    DestructionLog& log_;
    // Present because settings() has to return a reference to an object that lives as long as the
    // library.
    measSettings settings_;
};

class CountedSamples final : public measArray {
  public:
    explicit CountedSamples(DestructionLog& log) : log_(log) {}
    ~CountedSamples() override { log_.push_back("samples"); }

  private:
    DestructionLog& log_;
};

TEST(DeviceIndependentLayer, DestructionDeletesEveryMeasurementLibrarySkippingEmptyOnes) {
    // Declared outside the inner block because the driver's destruction at the end of that block
    // still writes to it.
    DestructionLog log;
    {
        DeviceLayerStub driver;
        // Two channels with two library slots each make four entries. One is null, so three
        // deletions are expected. No samples are passed, which leaves the sample table missing.
        driver.installLibraries(2, {new CountedLibrary(log), nullptr, new CountedLibrary(log),
                                    new CountedLibrary(log)});
    }
    EXPECT_EQ(log, DestructionLog(3, "library"));
}

TEST(DeviceIndependentLayer, DestructionDeletesTheLibrariesBeforeTheSamplesTheyMeasure) {
    DestructionLog log;
    {
        DeviceLayerStub driver;
        driver.installLibraries(
            1, {new CountedLibrary(log), new CountedLibrary(log)},
            {new CountedSamples(log), nullptr});
    }
    // Both libraries come first, then the one sample array that is not null. The extra parentheses
    // keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(log, (DestructionLog{"library", "library", "samples"}));
}

// The run-time members, logging their destruction.
struct LoggedScopeTable : vuscope_wrapper::VUDavuvLibrary {
    explicit LoggedScopeTable(DestructionLog& log) : log_(log) {}
    ~LoggedScopeTable() override { log_.push_back("generic scope table"); }
    DestructionLog& log_;
};
struct LoggedEngineTable : ivi_wrapper::IVILibrary {
    explicit LoggedEngineTable(DestructionLog& log) : log_(log) {}
    ~LoggedEngineTable() override { log_.push_back("IVI engine table"); }
    DestructionLog& log_;
};
// Allocated with new in the test and owned by the driver once installed, unlike the two tables
// above, which stay the caller's.
struct LoggedAutoSetup : vuscopeautosetup::AutoSetupInterface {
    explicit LoggedAutoSetup(DestructionLog& log) : log_(log) {}
    ~LoggedAutoSetup() override { log_.push_back("auto-setup object"); }
    ViStatus run() override { return VI_SUCCESS; }
    DestructionLog& log_;
};

// The run-time tables are the process's, shared by every driver object: the
// object's destruction ends with its auto-setup object and leaves them.
TEST(DeviceIndependentLayer, DestructionEndsWithTheAutoSetupObjectAndLeavesTheSharedTables) {
    DestructionLog log;
    {
        // Both tables live on the stack, outside the driver's block, so the driver must not delete
        // them.
        LoggedScopeTable scope(log);
        LoggedEngineTable engine(log);
        {
            DeviceLayerStub driver;
            driver.installLibraries(1, {new CountedLibrary(log), nullptr},
                                    {new CountedSamples(log), nullptr});
            driver.installRuntimeMembers(&scope, &engine, new LoggedAutoSetup(log));
        }
        // Compared while scope and engine are still alive: a table entry in the log at this point
        // could only come from the driver's destruction.
        EXPECT_EQ(log, (DestructionLog{"library", "samples", "auto-setup object"}));
    }
}

// installLibraries is never called, so the destructor at the end of this body has to cope with
// tables that were never set up.
TEST(DeviceIndependentLayer, DestructionWithoutMeasurementArraysIsClean) {
    DeviceLayerStub driver;
    EXPECT_EQ(driver.attributeMap().size(), 0u);
}

// A new driver has no channels yet but already lists one stream, so the stream count does not
// follow the channel count.
TEST_F(DefaultOperations, ConstructionStartsWithOneDefaultStream) {
    EXPECT_EQ(driver_.channelCount(), 0);
    EXPECT_STREQ(driver_.p2pStreamList(), "default");
    EXPECT_EQ(driver_.p2pStreamCount(), 1);
}

}  // namespace
}  // namespace vuscopecommon
