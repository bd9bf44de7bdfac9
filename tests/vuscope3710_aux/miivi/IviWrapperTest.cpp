#include "miivi/iviwrapper/IviWrapper.h"

#include <gtest/gtest.h>

#include <string>

#include "miivi/iviwrapper/TypedAttributeAccess.h"
#include "vuscope3710_aux/AuxTesting.h"

namespace ivi_wrapper_test {

namespace {

// The sign separates the two kinds: 0x3FFA1234 stays positive and counts as a warning, while
// 0xBFFA1234 becomes negative and counts as an error.
constexpr ViStatus kWarning = 0x3FFA1234;
constexpr ViStatus kError = static_cast<ViStatus>(0xBFFA1234u);
constexpr ViAttr kInt32Attribute = 1150001;
constexpr ViAttr kStringAttribute = 1150002;

class IviWrapperTest : public auxtest::EngineSessionTest {
  protected:
    // The base set-up runs first because the attributes are added to its session vi_. The tests
    // rely on both being present, the integer one starting at 5 and the string one empty.
    void SetUp() override {
        EngineSessionTest::SetUp();
        ASSERT_EQ(Ivi_AddAttributeViInt32(vi_, kInt32Attribute, "INT", 5, 0, nullptr, nullptr,
                                          nullptr),
                  VI_SUCCESS);
        ASSERT_EQ(Ivi_AddAttributeViString(vi_, kStringAttribute, "TEXT", "", 0, nullptr, nullptr),
                  VI_SUCCESS);
    }

    // Returns only the status and drops the value read, since callers care about how a forced
    // status is handled.
    ViStatus readInt32(miivi::IviWrapper& wrapper, ViInt32 noThrow) {
        ViInt32 value = 0;
        return wrapper.getAttributeViInt32("", kInt32Attribute, 0, &value, noThrow);
    }
};

TEST_F(IviWrapperTest, AWarningIsReturnedAndRecordedUnlessNoThrow) {
    miivi::IviWrapper wrapper(vi_);
    IviStandIn_SetNextResult("Ivi_GetAttributeViInt32", kWarning);
    EXPECT_EQ(readInt32(wrapper, 0), kWarning);
    EXPECT_EQ(takeErrorInfo(vi_).primary, kWarning);

    // Armed again for the second call. The 0 expected below also relies on the earlier
    // takeErrorInfo having cleared the recorded warning.
    IviStandIn_SetNextResult("Ivi_GetAttributeViInt32", kWarning);
    EXPECT_EQ(readInt32(wrapper, 1), kWarning);
    EXPECT_EQ(takeErrorInfo(vi_).primary, 0);
}

TEST_F(IviWrapperTest, AnErrorThrowsWithTheWrapperContextUnlessNoThrow) {
    miivi::IviWrapper wrapper(vi_);
    IviStandIn_SetNextResult("Ivi_GetAttributeViInt32", kError);
    const auto read = auxtest::raised([&] { readInt32(wrapper, 0); });
    EXPECT_EQ(read.code, kError);
    EXPECT_EQ(read.errorConstant, "error");
    EXPECT_EQ(read.file, "miivi/iviwrapper/IviWrapper");
    EXPECT_EQ(read.component, "vuscope3710_aux");
    EXPECT_EQ(read.translator, "mxlator_vuDavuv");
    EXPECT_TRUE(read.hasOrderedData);
    EXPECT_TRUE(read.entries.empty());
    EXPECT_EQ(takeErrorInfo(vi_).primary, 0);  // the engine's error information is not touched

    IviStandIn_SetNextResult("Ivi_SetAttributeViInt32", kError);
    const auto write = auxtest::raised([&] {
        wrapper.setAttributeViInt32("", kInt32Attribute, 0, 1, 0);
    });
    EXPECT_EQ(write.code, kError);
    EXPECT_GT(read.line, 0);
    // Read and write report different lines, so the exception tells which wrapper call failed.
    EXPECT_NE(read.line, write.line);

    // With noThrow set, the same error comes back as a plain status and nothing is raised.
    IviStandIn_SetNextResult("Ivi_GetAttributeViInt32", kError);
    EXPECT_EQ(readInt32(wrapper, 1), kError);
}

TEST_F(IviWrapperTest, TheSizeOfAStringReadIsReturnedNotRecorded) {
    ASSERT_EQ(Ivi_SetAttributeViString(vi_, "", kStringAttribute, 0, "abcdef"), VI_SUCCESS);
    miivi::IviWrapper wrapper(vi_);
    for (ViInt32 noThrow : {0, 1}) {
        char small[3] = {};
        // A buffer too small for "abcdef" gives the needed size, 6 characters plus the terminator.
        // That 7 is positive like a warning, yet it must not be recorded as one, whatever noThrow
        // says.
        EXPECT_EQ(wrapper.getAttributeViString("", kStringAttribute, 0, 3, small, noThrow), 7);
        EXPECT_EQ(wrapper.getAttributeViString("", kStringAttribute, 0, 0, nullptr, noThrow), 7);
        EXPECT_EQ(takeErrorInfo(vi_).primary, 0);
    }
}

TEST_F(IviWrapperTest, ASessionlessWarningIsRecordedOnTheWrappersSession) {
    miivi::IviWrapper wrapper(vi_);
    // The range check itself takes no session, so the wrapper has to supply its own for the
    // warning to be stored on vi_.
    IviStandIn_SetNextResult("Ivi_CheckNumericRange", kWarning);
    EXPECT_EQ(wrapper.checkNumericRange(1.0, 0.0, 2.0, kError, 0), kWarning);
    EXPECT_EQ(takeErrorInfo(vi_).primary, kWarning);
    EXPECT_EQ(wrapper.paramPositionError(2, 1), Ivi_ParamPositionError(2));
}

TEST_F(IviWrapperTest, PassThroughsReturnTheEngineAnswer) {
    miivi::IviWrapper wrapper(vi_);
    // No attribute 4242 was added. Its absence is an ordinary answer, and it leaves no error
    // information behind.
    EXPECT_EQ(wrapper.attributeIsAvailable(4242), VI_FALSE);
    EXPECT_EQ(wrapper.attributeIsAvailable(kInt32Attribute), VI_TRUE);
    EXPECT_EQ(takeErrorInfo(vi_).primary, 0);
    EXPECT_EQ(wrapper.getSession(), vi_);
}

TEST_F(IviWrapperTest, AnUnsupportedEngineFunctionThrowsItsStatus) {
    miivi::IviWrapper wrapper(vi_);
    const auto stub = auxtest::raised([&] { wrapper.queueInstrSpecificError(1, "x", 0); });
    EXPECT_EQ(stub.code, IVI_ERROR_FUNCTION_NOT_SUPPORTED);
}

TEST_F(IviWrapperTest, TypedWritesThrowOnFailure) {
    miivi::IviWrapper wrapper(vi_);
    EXPECT_EQ(miivi::setAttributeViInt32(wrapper, "", kInt32Attribute, 1, 9), VI_SUCCESS);
    ViInt32 value = 0;
    // Read back straight from the engine, so the check doesn't depend on the wrapper's own read
    // path.
    ASSERT_EQ(Ivi_GetAttributeViInt32(vi_, "", kInt32Attribute, 0, &value), VI_SUCCESS);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(miivi::setAttributeViString(wrapper, "", kStringAttribute, 1, std::string("on")),
              VI_SUCCESS);
    EXPECT_LT(auxtest::raised([&] {
                  // 1150101 was never added, so the engine refuses the write. The typed helper has
                  // no noThrow argument, and the failure arrives as an exception with a negative
                  // code.
                  miivi::setAttributeViReal64(wrapper, "", kInt32Attribute + 100, 1, 1.5);
              }).code,
              0);
}

// Adds counts of the engine's lock and unlock calls, so tests can tell whether a string read pairs
// them.
class StringReadTest : public IviWrapperTest {
  protected:
    int locks() const { return IviStandIn_CallCount("Ivi_LockSession"); }
    int unlocks() const { return IviStandIn_CallCount("Ivi_UnlockSession"); }
};

TEST_F(StringReadTest, ALongValueArrivesWholeUnderTheSessionLock) {
    // Long enough to show that the helper doesn't cut the value to a small fixed buffer. The whole
    // read takes the session lock exactly once, and the old content of the string is replaced.
    const std::string value(5000, 'v');
    ASSERT_EQ(Ivi_SetAttributeViString(vi_, "", kStringAttribute, 0, value.c_str()), VI_SUCCESS);
    miivi::IviWrapper wrapper(vi_);
    std::string out = "old";
    miivi::getAttributeViString(wrapper, "", kStringAttribute, 0, out);
    EXPECT_EQ(out, value);
    EXPECT_EQ(locks(), 1);
    EXPECT_EQ(unlocks(), 1);
}

TEST_F(StringReadTest, AFailingReadLeavesTheOutStringAndReleasesTheLock) {
    miivi::IviWrapper wrapper(vi_);
    std::string out = "old";
    const auto failed = auxtest::raised([&] {
        // Reading the unknown attribute fails after the lock was taken, so equal counts show that
        // the exception path unlocks as well. The output string keeps its old value.
        miivi::getAttributeViString(wrapper, "", 4242, 0, out);
    });
    EXPECT_LT(failed.code, 0);
    EXPECT_EQ(out, "old");
    EXPECT_EQ(locks(), unlocks());

    IviStandIn_SetNextResult("Ivi_LockSession", kError);
    EXPECT_EQ(auxtest::raised([&] {
                  miivi::getAttributeViString(wrapper, "", kStringAttribute, 0, out);
              }).code,
              kError);
    // The one counted read belongs to the unknown attribute above. When locking fails, the helper
    // throws the lock's status without reading the attribute.
    EXPECT_EQ(IviStandIn_CallCount("Ivi_GetAttributeViString"), 1);
}

}  // namespace

}  // namespace ivi_wrapper_test
