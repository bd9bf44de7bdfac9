#include "vusidl/SpecificDriverSession.h"

#include <gtest/gtest.h>

#include <string>

#include "ivi_standin.h"
#include "vuDavuvCommon/SessionLanguage.h"

namespace vusidl {
namespace {

struct Created {
    int32_t result = 0;
    ViSession session = 0;
    int32_t language = 0;
    // Starts as true so that the first test's check for false passes only if the call wrote it.
    ViBoolean logical = VI_TRUE;
    std::string resource;
    std::string options;
};

class SpecificDriverSessionTest : public ::testing::Test {
  protected:
    void SetUp() override { IviStandIn_Reset(); }
    void TearDown() override { IviStandIn_Reset(); }

    Created create(const char* resource, const char* options, int32_t language) {
        Created created;
        // The language goes both ways: the caller's number goes in, and the same variable holds
        // the settled one afterwards.
        created.language = language;
        vuhtl::String resourceOut;
        vuhtl::String optionsOut;
        created.result =
            newSpecificDriverSession("vuDavuv", resource, options, resourceOut, optionsOut,
                                     &created.session, &created.logical, &created.language,
                                     kSupportedLanguages);
        created.resource = resourceOut.c_str();
        created.options = optionsOut.c_str();
        return created;
    }
    static ViInt32 languageAttribute(ViSession vi) {
        // No test expects -1, so a read that leaves the value untouched cannot pass for a
        // language.
        ViInt32 value = -1;
        EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", vuscopecommon::kLanguageAttribute, 0, &value),
                  VI_SUCCESS);
        return value;
    }
};

TEST_F(SpecificDriverSessionTest, TakesTheLanguageOutOfTheDriverSetup) {
    const Created created = create("PXI1::0::INSTR", "Simulate=1,DriverSetup=Language:jp", 0);
    EXPECT_EQ(created.result, 0);
    EXPECT_NE(created.session, 0u);
    EXPECT_EQ(created.language, 3);
    // Only the DriverSetup entry is cut out; the comma before it stays.
    EXPECT_EQ(created.options, "Simulate=1,");
    EXPECT_EQ(created.resource, "PXI1::0::INSTR");
    EXPECT_FALSE(created.logical);
    EXPECT_EQ(languageAttribute(created.session), 3);
    EXPECT_FALSE(
        Ivi_AttributeWasSetByUser(created.session, "", vuscopecommon::kLanguageAttribute));
}

TEST_F(SpecificDriverSessionTest, CallerLanguagesAreClampedOrDropped) {
    struct Case {
        const char* options;
        int32_t caller;
        int32_t expected;
    };
    const Case cases[] = {
        {"Simulate=1", 1, 1},
        {"Simulate=1", 7, 6},                      // no valid language, which is listed
        {"Simulate=1", 4, 0},                      // Korean is not supported: English
        {"DriverSetup=Model:3710;Language:ja", 2, 2},  // not a known name: ignored
        {"DriverSetup=Model:3710", 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const Created created = create("Dev1", c.options, c.caller);
        EXPECT_EQ(created.result, 0);
        EXPECT_EQ(created.language, c.expected);
        EXPECT_EQ(languageAttribute(created.session), c.expected);
    }
}

TEST_F(SpecificDriverSessionTest, AKnownButUnsupportedLanguageIsRecordedOnTheSession) {
    const Created created = create("Dev1", "DriverSetup=Language:ko", 0);
    EXPECT_EQ(created.result, static_cast<int32_t>(0xBFFA004C));
    // The attribute and error reads below need a session, which exists here although the call
    // returned an error.
    ASSERT_NE(created.session, 0u);
    EXPECT_EQ(created.language, 4);
    EXPECT_EQ(languageAttribute(created.session), 4);
    ViStatus primary = 0;
    ViStatus secondary = 0;
    char elaboration[256] = {};
    ASSERT_EQ(Ivi_GetErrorInfo(created.session, &primary, &secondary, elaboration), VI_SUCCESS);
    EXPECT_EQ(primary, static_cast<ViStatus>(0xBFFA004C));
    EXPECT_NE(std::string(elaboration).find("Korean"), std::string::npos) << elaboration;
}

TEST_F(SpecificDriverSessionTest, LogicalNamesBringTheirResourceAndDriverSetup) {
    IviStandIn_AddLogicalName("MyScope", "PXI2::0::INSTR", "Simulate=1,DriverSetup=Language:de");
    const Created created = create("MyScope", "", 0);
    EXPECT_EQ(created.result, 0);
    EXPECT_TRUE(created.logical);
    EXPECT_EQ(created.resource, "PXI2::0::INSTR");
    // The caller passed 0 and no options, so 2 can only come from the logical name's Language:de.
    EXPECT_EQ(created.language, 2);
}

TEST_F(SpecificDriverSessionTest, EngineFailuresAreReturnedWithoutASession) {
    IviStandIn_SetNextResult("Ivi_SpecificDriverNew", IVI_ERROR_NULL_POINTER);
    const Created created = create("Dev1", "", 1);
    EXPECT_EQ(created.result, IVI_ERROR_NULL_POINTER);
    EXPECT_EQ(created.session, 0u);
    // The caller's 1 comes back unchanged when the engine fails.
    EXPECT_EQ(created.language, 1);
}

}  // namespace
}  // namespace vusidl
