// The default enforcer: accepts the default (by the type's comparison), and
// otherwise raises its configured code with identity, value and default.
#include "midt/builders/DefaultEnforcer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "midt/DependencyAttribute.h"
#include "vu3710api/midt/GraphTesting.h"
#include "vu3710api/vusdo/builders/ErrorEntries.h"
#include "vusdo/builders/BuilderFactories.h"

namespace {

using builders_test::captureRaised;
using builders_test::channelUsage;
using builders_test::doubleUsage;
using builders_test::enumType;
using builders_test::identifierUsage;
using builders_test::usage;
using midt::DependencyAttribute;
using midt_test::SessionRegistry;
using ::testing::ElementsAre;

// The literal lies above the int32_t range, so the cast gives a negative number, -1074135024. The
// sign matters because status codes below zero are failures.
constexpr int32_t kInvalidValue = static_cast<int32_t>(0xBFFA0010u);

// Each test gets a fresh registry and root. Attributes and enforcers are locals of the test
// bodies, so they are destroyed before the registry and root they were built with.
class DefaultEnforcerTest : public ::testing::Test {
  protected:
    SessionRegistry registry;
    midt::Dependency root{"Verify Root Node"};
};

TEST_F(DefaultEnforcerTest, RejectsAnyOtherValueWithIdentityValueAndDefault) {
    DependencyAttribute<int> mode(1150094, "2", registry, 0);
    auto enforcer = vusdo::makeDefaultEnforcerBuilder(root, mode, kInvalidValue);
    EXPECT_EQ(enforcer->getName(), "DefaultEnforcerBuilder");
    // Passes while the desired value still equals the default 0, so the error captured next is due
    // to the change to 3 and not to the set-up.
    root.resolve();

    mode.getWrapper().setDesired(3);
    const auto error = captureRaised([&] { root.resolve(); });
    EXPECT_EQ(error.code, kInvalidValue);
    EXPECT_EQ(error.file, "midt/builders/DefaultEnforcer");
    // File and line belong to the raised status and are expected as fixed numbers: 24 for plain
    // types, 40 for the enumeration form further down.
    EXPECT_EQ(error.line, 24);
    EXPECT_EQ(error.errorConstant, "errorCode");
    EXPECT_EQ(error.translator, "mxlator_vu3710API");
    // The order of the entries is checked too: attribute, channel, offending value, then the
    // default as the valid value. Attributes built with a null channel, as in the later tests,
    // report no channel entry.
    EXPECT_THAT(error.entries, ElementsAre(identifierUsage(1150094), channelUsage("2"),
                                           usage("kUsageTypeInvalidValue", "3", R"("int32_t")"),
                                           usage("kUsageTypeValidValues", "0", R"("int32_t")")));

    // Still failing at the next verify, then passing once set back.
    EXPECT_THROW(root.resolve(), vuerr::ExceptionBase);
    mode.getWrapper().setDesired(0);
    root.resolve();
    // A resolve that raises leaves the enforcer due to run again, which is why the second one
    // threw as well. Only the passing run settles it.
    EXPECT_FALSE(enforcer->getDependency().isResolveRequired());
}

TEST_F(DefaultEnforcerTest, ComparesEachTypeByItsDefaultComparison) {
    DependencyAttribute<double> gain(1150100, nullptr, registry, 1.0);
    DependencyAttribute<std::string> name(1150101, nullptr, registry, "Default");
    DependencyAttribute<bool> flag(1150102, nullptr, registry, false);
    auto doubles = vusdo::makeDefaultEnforcerBuilder(root, gain, kInvalidValue);
    auto texts = vusdo::makeDefaultEnforcerBuilder(root, name, kInvalidValue);
    auto flags = vusdo::makeDefaultEnforcerBuilder(root, flag, kInvalidValue);

    // Doubles are compared with a tolerance: a difference of 5e-13 from 1.0 passes here, while
    // 1e-9 is refused below.
    gain.getWrapper().setDesired(1.0 + 5e-13);
    // Strings are compared ignoring case, so "DEFAULT" counts as the default "Default".
    name.getWrapper().setDesired("DEFAULT");
    root.resolve();

    // Only gain is off its default now. name still holds "DEFAULT" and flag is false, so the
    // captured error can only be gain's.
    gain.getWrapper().setDesired(1.0 + 1e-9);
    EXPECT_THAT(
        captureRaised([&] { root.resolve(); }).entries,
        ElementsAre(identifierUsage(1150100), doubleUsage("kUsageTypeInvalidValue", "1.000000001"),
                    doubleUsage("kUsageTypeValidValues", "1.0")));
    // One mismatch at a time: gain is put back before name is broken, as a resolve raises a single
    // error and would otherwise report either of them.
    gain.getWrapper().setDesired(1.0);
    name.getWrapper().setDesired("Other");
    EXPECT_THAT(captureRaised([&] { root.resolve(); }).entries,
                ElementsAre(identifierUsage(1150101),
                            usage("kUsageTypeInvalidValue", R"("Other")", R"("string")"),
                            usage("kUsageTypeValidValues", R"("Default")", R"("string")")));
    // A spelling that differs only in case is enough to clear the error of name before flag is
    // changed.
    name.getWrapper().setDesired("default");
    flag.getWrapper().setDesired(true);
    EXPECT_THAT(
        captureRaised([&] { root.resolve(); }).entries,
        ElementsAre(identifierUsage(1150102), usage("kUsageTypeInvalidValue", "true", R"("bool")"),
                    usage("kUsageTypeValidValues", "false", R"("bool")")));
}

TEST_F(DefaultEnforcerTest, EnumerationsUseTheEnumerationFormAndTheirOwnLine) {
    DependencyAttribute<vusdo::FetchRecordMode> mode(1150079, nullptr, registry,
                                                     vusdo::FetchRecordMode::Default);
    // Differs from kInvalidValue, so the test shows that the enforcer raises the code it was given
    // and not a fixed one.
    const int32_t otherCode = static_cast<int32_t>(0xBFFA4001u);
    auto enforcer = vusdo::makeDefaultEnforcerBuilder(root, mode, otherCode);
    // The value is made from a bare number and is reported as that number: "2" for the offending
    // value and "0" for the default, both with the enumeration's type in place of int32_t.
    mode.getWrapper().setDesired(vusdo::FetchRecordMode{2});
    const auto error = captureRaised([&] { root.resolve(); });
    EXPECT_EQ(error.code, otherCode);
    EXPECT_EQ(error.line, 40);
    EXPECT_THAT(error.entries, ElementsAre(identifierUsage(1150079),
                                           usage("kUsageTypeInvalidValue", "2", enumType(1150079)),
                                           usage("kUsageTypeValidValues", "0", enumType(1150079))));
}

}  // namespace

namespace {

// A code of 0 would make the mismatch read as success: it is refused with the
// internal error instead, and no path turns it into a success status.
TEST_F(DefaultEnforcerTest, ACodeOfZeroRefusesWithTheInternalError) {
    DependencyAttribute<std::string> terminal(1150097, nullptr, registry, "VAL_NO_SOURCE");
    auto enforcer = vusdo::makeDefaultEnforcerBuilder(root, terminal, 0);
    terminal.getWrapper().setDesired("val_no_source");  // equal ignoring case
    // Passes even with a code of 0, since the code plays a part only once a mismatch has to be
    // raised.
    root.resolve();

    terminal.getWrapper().setDesired("VAL_PFI_0");
    const auto error = captureRaised([&] { root.resolve(); });
    // Only the code is replaced. File, line, error constant and entries are those of an ordinary
    // string mismatch.
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA4001u));
    EXPECT_EQ(error.file, "midt/builders/DefaultEnforcer");
    EXPECT_EQ(error.line, 24);
    EXPECT_EQ(error.errorConstant, "errorCode");
    EXPECT_THAT(error.entries,
                ElementsAre(identifierUsage(1150097),
                            usage("kUsageTypeInvalidValue", R"("VAL_PFI_0")", R"("string")"),
                            usage("kUsageTypeValidValues", R"("VAL_NO_SOURCE")", R"("string")")));

    try {
        // The enforcer is still unsettled, so this resolve raises again. This time the exception
        // is turned into a status, to show that the code stays negative on that path too.
        root.resolve();
        // Reached only when resolve returns normally. It records the failure without throwing, so
        // the handler below is not involved.
        ADD_FAILURE() << "the mismatch was not raised";
    } catch (const vuerr::ExceptionBase& raised) {
        vuerr::Status status;
        vuerr::exceptionToStatus(raised, status);
        EXPECT_LT(status.code, 0);
        status.release();
    }
}

}  // namespace
