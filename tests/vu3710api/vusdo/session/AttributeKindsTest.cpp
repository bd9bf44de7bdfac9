/*
 * Checks how each kind of session attribute treats writes, reads and resets, and what these do to
 * the session's state machine. The fixtures supply a registry, policies and a machine with a fake
 * hardware answer, so a test sets a state, uses the attribute, and then compares the value, the
 * machine's state and the delegate's log. Attributes enter the registry when they are built and
 * leave it when destroyed, so tests also reach them by identifier and channel. The later tests
 * cover a source attribute whose writes also set a second attribute, the start-trigger kind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/function.hpp>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "amiss/sessionState/SmartSessionStateTransition.h"
#include "atat/attributes/AttributeRegistry.h"
#include "atat/attributes/FunctorGetter.h"
#include "vu3710api/amiss/StateDoubles.h"
#include "vu3710api/atat/ErrorJson.h"
#include "vu3710api/vusdo/session/SessionPolicyFixture.h"
#include "vusdo/session/FetchAttribute.h"
#include "vusdo/session/FetchVerifyAttribute.h"
#include "vusdo/session/MappedAttribute.h"
#include "vusdo/session/MappedSetterPolicies.h"
#include "vusdo/session/ReadOnTheFlyAttribute.h"
#include "vusdo/session/ReadOnlyAttribute.h"
#include "vusdo/session/SessionAccessPolicies.h"
#include "vusdo/session/StandardAttribute.h"

namespace attribute_kinds_test {

namespace {

using session_test::kDuplicate;
using session_test::kNotFound;
using session_test::kNotSettable;
using session_test::kRunning;

constexpr int32_t kNotANumber = static_cast<int32_t>(0xBFFA9126u);
// NaN compares unequal to everything, itself included, so the tests use std::isnan wherever they
// expect it back.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A session's registry, state machine and policy blocks, without hardware,
// and the contexts the attribute kinds take.
class AttributeKindsTest : public ::testing::Test, protected session_test::SessionPolicyFixture {
  protected:
    // Brings the machine to the running state with the hardware still busy.
    void startAcquisition() {
        // The log is cleared last, so a test sees only the calls made after the start. `done` is
        // false because a running session whose hardware has finished would accept writes again.
        machine.initiate();
        hardwareIsDone.done = false;
        delegate.log.clear();
    }

    template <typename T>
    iattr::AttributeInterface<T>& find(int32_t identifier, const char* channel = "") {
        // A cast to a wrong T throws std::bad_cast, so a test that asks for the wrong type fails
        // and does not misread the value.
        return dynamic_cast<iattr::AttributeInterface<T>&>(registry.find(identifier, channel));
    }

    // The null channel name makes the attributes session-wide; a test that needs a channel builds
    // its own context.
    vusdo::AttributeContext context{&registry, &policies, nullptr};
    vusdo::MappedAttributeContext mappedContext{&registry, &mappedPolicies, nullptr};
};

TEST_F(AttributeKindsTest, StandardDoubleStoresNaNAndReturnsTheSessionToStateOne) {
    vusdo::StandardAttribute<double> attribute(context, 1250010, 1.0);
    // Moves the machine away from the unverified state first, so that finding it there after the
    // write proves that the write invalidated the session.
    machine.commit();
    attribute.getWrapper().setDesired(kNaN);
    EXPECT_TRUE(std::isnan(attribute.getWrapper().getDesired()));
    EXPECT_TRUE(std::isnan(attribute.getWrapper().getCoerced()));
    EXPECT_EQ(machine.getState(), amiss::kStateUnverified);

    // A read in state 1 verifies first.
    delegate.log.clear();
    EXPECT_TRUE(std::isnan(attribute.getWrapper().get()));
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"verify"}));
}

TEST_F(AttributeKindsTest, StandardWriteIsRefusedWhileRunningButPassesWhenDone) {
    vusdo::StandardAttribute<int> attribute(context, 1250008, 5);
    startAcquisition();
    // The refusal comes before the value is stored: the attribute keeps its 5 and the machine
    // keeps running.
    const auto error = atat_test::captureError([&] { attribute.getWrapper().setDesired(6); });
    EXPECT_EQ(error.code, kRunning);
    EXPECT_EQ(attribute.getWrapper().getDesired(), 5);
    EXPECT_EQ(machine.getState(), amiss::kStateRunning);

    // The machine has not been told anything, it only finds the hardware done when the next write
    // asks. That write passes and brings the session back to the unverified state.
    hardwareIsDone.done = true;
    attribute.getWrapper().setDesired(6);
    EXPECT_EQ(machine.getState(), amiss::kStateUnverified);
}

TEST_F(AttributeKindsTest, ReadOnTheFlyRefusesNaNAndReadsThroughItsFunction) {
    double fresh = 2.5;
    // Captures by reference, so a change of `fresh` is seen by the next read. Had the first result
    // been cached, the second read would give 2.5 again and not 3.5.
    const boost::function<double()> function = [&fresh] { return fresh; };
    atat::FunctorGetter<double> getter(function);
    vusdo::ReadOnTheFlyAttribute<double> attribute(context, 1150267, 0.0, getter);

    const auto error = atat_test::captureError([&] { attribute.getWrapper().setDesired(kNaN); });
    EXPECT_EQ(error.code, kNotANumber);
    EXPECT_EQ(error.translator, "mxlator_vu3710API");
    ASSERT_FALSE(error.entries.empty());
    // The comment is searched among all entries, so the test does not depend on its position in
    // the context.
    EXPECT_NE(std::find(error.entries.begin(), error.entries.end(),
                        "comment The input value is not a number."),
              error.entries.end());
    EXPECT_EQ(attribute.getWrapper().getDesired(), 0.0);

    // The stored value is still 0.0, so 2.5 can only come from the function.
    EXPECT_EQ(attribute.getWrapper().get(), 2.5);
    fresh = 3.5;
    EXPECT_EQ(attribute.getWrapper().get(), 3.5);
}

TEST_F(AttributeKindsTest, ReadOnlyRefusesEveryWriteAndLetsResetPass) {
    vusdo::ReadOnlyAttribute<double> attribute(context, 1150507, 1.0);
    // NaN is refused with the same code as 2.0: for this kind being read-only is reported, not the
    // value itself.
    for (double value : {2.0, kNaN}) {
        const auto error =
            atat_test::captureError([&] { attribute.getWrapper().setDesired(value); });
        EXPECT_EQ(error.code, kNotSettable);
        EXPECT_EQ(error.entries.at(0), atat_test::identifierUsage(1150507));
    }
    // The internal setter goes past the refusal. It is needed to move the value off its default,
    // as otherwise the reset to 1.0 would have nothing to change.
    attribute.getWrapper().setDesiredInternal(4.0);
    attribute.getWrapper().reset();
    EXPECT_EQ(attribute.getWrapper().getDesired(), 1.0);
}

TEST_F(AttributeKindsTest, FetchKindIgnoresTheSessionState) {
    vusdo::FetchAttribute<long> attribute(context, 1150078, 0);
    // A standard attribute would refuse the write below in this state. Here it is accepted, and
    // the empty log shows that neither the write nor the read verified the session.
    startAcquisition();
    attribute.getWrapper().setDesired(12);
    EXPECT_EQ(attribute.getWrapper().get(), 12);
    EXPECT_EQ(machine.getState(), amiss::kStateRunning);
    EXPECT_TRUE(delegate.log.empty());
}

TEST_F(AttributeKindsTest, FetchVerifyReadResolvesTheFetchParametersInAnyState) {
    vusdo::FetchVerifyAttribute<long> attribute(context, 1150503, 0);
    machine.commit();
    // Sets the coerced value directly; the read returns this 8 after calling the verifier once,
    // even though the session is already committed.
    attribute.getWrapper().setCoerced(8);
    EXPECT_EQ(attribute.getWrapper().get(), 8);
    EXPECT_EQ(verifier.calls, 1);
    // A write to a standard attribute would return the session to the unverified state, but this
    // kind leaves it committed.
    attribute.getWrapper().setDesired(3);
    EXPECT_EQ(machine.getState(), amiss::kStateCommitted);
}

TEST_F(AttributeKindsTest, EnumerationValuesPassUncheckedThroughTheIntFace) {
    vusdo::StandardAttribute<vusdo::TriggerType> type(context, 1250012, vusdo::TriggerType::Edge);
    vusdo::StandardAttribute<vusdo::RisMethod> ris(context, 1150071,
                                                   vusdo::RisMethod::ExactNumAverages);
    vusdo::StandardAttribute<vusdo::TriggerCoupling> coupling(context, 1250014,
                                                              vusdo::TriggerCoupling::DC);
    const struct {
        int32_t identifier;
        int value;
    } writes[] = {{1250012, 7}, {1150071, 4}, {1250014, 2}};
    for (const auto& write : writes) {
        SCOPED_TRACE(write.identifier);
        // The public interface offers the enumerations as int, so the same call serves three
        // different enumeration types. The numbers come back unchanged and are not checked against
        // the enumerators.
        auto& face = registry.getPublicAPIAttribute<int>(write.identifier, "");
        face.setValue(write.value);
        EXPECT_EQ(face.getDesiredValue(), write.value);
        EXPECT_EQ(face.getValue(), write.value);
    }
    EXPECT_EQ(static_cast<int>(type.getWrapper().getCoerced()), 7);
}

TEST_F(AttributeKindsTest, ChannelsRegisterUnderTheirNameAndNullAsSessionWide) {
    // The same identifier is used twice on purpose: the channel name is part of the key, so both
    // can be registered. The dependency name shows it as well, with "@1" only for the channel's
    // attribute.
    vusdo::StandardAttribute<bool> sessionWide(context, 1150301, false);
    vusdo::AttributeContext channelContext{&registry, &policies, "1"};
    vusdo::StandardAttribute<bool> perChannel(channelContext, 1150301, true);
    EXPECT_STREQ(registry.find(1150301, "").getChannelName(), "");
    EXPECT_STREQ(registry.find(1150301, "1").getChannelName(), "1");
    EXPECT_EQ(sessionWide.recruitDesiredDependency().getName(), "1150301::Desired");
    EXPECT_EQ(perChannel.recruitDesiredDependency().getName(), "1150301@1::Desired");
}

TEST_F(AttributeKindsTest, DuplicateFailsAndDestructionLeavesTheRegistry) {
    const size_t before = registry.size();
    {
        vusdo::StandardAttribute<std::string> first(context, 1250013, "0");
        vusdo::ReadOnlyAttribute<unsigned long> second(context, 1150505, 0);
        // Another kind and another value type still collide, because the registry compares
        // identifier and channel only. The failed construction must leave nothing behind: the size
        // stays at two more than before, and the first attribute keeps its value.
        const auto error = atat_test::captureError(
            [&] { vusdo::FetchAttribute<bool> duplicate(context, 1250013, false); });
        EXPECT_EQ(error.code, kDuplicate);
        EXPECT_EQ(registry.size(), before + 2);
        EXPECT_EQ(find<std::string>(1250013).getDesired(), "0");
    }
    // Both attributes ended with the block above, and their destructors took them out of the
    // registry.
    EXPECT_EQ(registry.size(), before);
}

// The arm-source attribute and the start-trigger kind it keeps in step.
class MappedAttributeTest : public AttributeKindsTest {
  protected:
    // Reads through the int interface, so the expected values in the tests are plain numbers.
    int startTriggerKind() { return registry.getPublicAPIAttribute<int>(5011, "").getValue(); }

    // Declared before the arm source, so it is registered before that attribute exists and is
    // destroyed after it. Its starting value reads as 4, which is what the tests expect where
    // nothing was mapped.
    vusdo::StandardAttribute<vuquorin_TriggerType> kind{context, 5011,
                                                        vuquorin_TriggerType_Immediate};
    vusdo::MappedAttribute armSource{mappedContext, 1150053, "VAL_IMMEDIATE"};
};

TEST_F(MappedAttributeTest, WritesMapTheSourceToTheStartTriggerKind) {
    // Names are matched exactly: "VAL_IMMEDIATE" gives 4, but its lower-case form falls to 2 like
    // the other trigger lines. Neighbouring rows have different kinds, so every write has to
    // change the value.
    const struct {
        const char* source;
        int kind;
    } cases[] = {
        {"VAL_PFI_1", 2},     {"VAL_IMMEDIATE", 4},    {"val_immediate", 2},
        {"VAL_NO_SOURCE", 4}, {"VAL_SW_TRIG_FUNC", 5}, {"", 4},
        {"VAL_RTSI_0", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // Each write starts from a committed session, so the return to the unverified state is
        // shown for every source anew.
        machine.commit();
        registry.getPublicAPIAttribute<std::string>(1150053, "").setValue(c.source);
        EXPECT_EQ(machine.getState(), amiss::kStateUnverified);
        EXPECT_EQ(startTriggerKind(), c.kind);
    }
}

// A reset returns the source to its default: the kind follows it there too.
TEST_F(MappedAttributeTest, AResetMapsTheDefaultSourceToo) {
    auto& source = registry.getPublicAPIAttribute<std::string>(1150053, "");
    source.setValue("VAL_SW_TRIG_FUNC");
    EXPECT_EQ(startTriggerKind(), 5);
    // Committed again so that the reset itself has to invalidate the session, and not the write
    // before it.
    machine.commit();
    armSource.getWrapper().reset();
    EXPECT_EQ(machine.getState(), amiss::kStateUnverified);
    EXPECT_EQ(armSource.getWrapper().getDesired(), "VAL_IMMEDIATE");
    EXPECT_EQ(startTriggerKind(), 4);
}

TEST_F(MappedAttributeTest, OtherAttributesOfTheMappedSetterMapNothing) {
    vusdo::MappedAttribute other(mappedContext, 1150054, "VAL_NO_SOURCE");
    // For the arm source this value would give 5. The kind stays at 4, so the mapping depends on
    // the identifier and not on the setter alone.
    other.getWrapper().setDesired("VAL_SW_TRIG_FUNC");
    EXPECT_EQ(startTriggerKind(), 4);
}

TEST_F(MappedAttributeTest, RefusedWhileRunningLeavesTheKindUnchanged) {
    startAcquisition();
    const auto error =
        atat_test::captureError([&] { armSource.getWrapper().setDesired("VAL_SW_TRIG_FUNC"); });
    EXPECT_EQ(error.code, kRunning);
    // The refusal must come before the mapping; in the other order the kind would already be 5
    // while the source kept its old value.
    EXPECT_EQ(startTriggerKind(), 4);
    EXPECT_EQ(armSource.getWrapper().getDesired(), "VAL_IMMEDIATE");
}

TEST(MappedAttributeWithoutKindTest, MissingKindFailsWithoutInvalidating) {
    // A registry of its own, without the start-trigger kind that the fixture above always
    // provides.
    atat::AttributeRegistry registry{kNotFound, static_cast<int32_t>(0xBFFA0014u), kDuplicate};
    amiss_test::LoggingDelegate delegate;
    amiss_test::FakeHardwareIsDone hardwareIsDone;
    amiss::SmartSessionStateTransition machine{kRunning, hardwareIsDone, delegate};
    vusdo::MappedSetterPolicies mappedPolicies{kRunning, machine, registry};
    vusdo::MappedAttribute armSource({&registry, &mappedPolicies, nullptr}, 1150053,
                                     "VAL_IMMEDIATE");
    // Leaves the unverified state, so that an invalidation by the failing write could be noticed.
    machine.verify();

    const auto error =
        atat_test::captureError([&] { armSource.getWrapper().setDesired("VAL_PFI_0"); });
    EXPECT_EQ(error.code, kNotFound);
    // The kind is looked up before anything changes, so a failed lookup leaves both the session's
    // state and the source as they were.
    EXPECT_EQ(machine.getState(), amiss::kStateVerified);
    EXPECT_EQ(armSource.getWrapper().getDesired(), "VAL_IMMEDIATE");
}

}  // namespace

}  // namespace attribute_kinds_test
