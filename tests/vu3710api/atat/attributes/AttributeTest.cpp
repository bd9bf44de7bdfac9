/*
 * Drives atat::Attribute<T> through its own methods and its iattr interface views, checking the
 * desired and coerced values, the authorship state and the dirty flag after each request. A write
 * runs the setter's pre hook, then the range's coerce if the request counts as a change, then the
 * post hook. A failure after the pre hook rolls the values and authorship back and marks the
 * attribute dirty. Most tests first bring the attribute into a known state and clear the dirty
 * flag, so that the later checks see only the request under test.
 */
#include "atat/attributes/Attribute.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "vu3710api/atat/ErrorJson.h"
#include "vu3710api/atat/PolicyDoubles.h"

namespace attribute_test {

namespace {

using atat_test::CallLog;
using atat_test::captureError;
using atat_test::LoggingRange;
using atat_test::LoggingSetter;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// NaN never equals itself, so writing it twice is always a change, and EXPECT_EQ cannot check for
// it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A double attribute whose range and setter write their calls to one log.
struct LoggedAttribute {
    // The order of the members matters: range and setter are built from log, and attribute takes
    // their addresses, so each must exist before the next. The structured bindings in the tests
    // also name the four members in this order.
    CallLog log;
    LoggingRange<double> range{log};
    LoggingSetter<double> setter{log};
    // The last three arguments are the range, the getter and the setter; a null getter leaves
    // reads without a function to call.
    atat::Attribute<double> attribute{10, nullptr, false, 0.0, &range, nullptr, &setter};
};

TEST(AttributeTest, FreshAttributeHoldsItsDefaultInStateZero) {
    atat::Attribute<int> attribute(42, nullptr, false, 7);
    EXPECT_EQ(attribute.getId(), 42);
    // A null channel name passed to the constructor reads back as an empty string, so callers can
    // use the result without a null check.
    ASSERT_NE(attribute.getChannelName(), nullptr);
    EXPECT_STREQ(attribute.getChannelName(), "");
    EXPECT_EQ(attribute.getAuthorship(), 0);
    EXPECT_FALSE(attribute.isSetByUser());
    EXPECT_FALSE(attribute.isSetInternally());
    EXPECT_FALSE(attribute.isDirty());
    EXPECT_EQ(attribute.getDefault(), 7);
    EXPECT_EQ(attribute.getDesired(), 7);
    EXPECT_EQ(attribute.getCoerced(), 7);
    EXPECT_EQ(attribute.get(), 7);
}

// Authorship is 0 at the default, 1 after a user write and 2 after an internal write. The last
// writer wins, and reset returns both the state and the value to the default.
TEST(AttributeTest, AuthorshipFollowsTheWriter) {
    atat::Attribute<int> attribute(1, "Channel0", false, 0);
    EXPECT_STREQ(attribute.getChannelName(), "Channel0");

    // A write through the public interface counts as a user write, just like setDesired on the
    // attribute itself.
    iattr::PublicAPIAttributeInterface<int>& face = attribute;
    face.setValue(3);
    EXPECT_TRUE(attribute.isSetByUser());
    EXPECT_FALSE(attribute.isSetInternally());
    EXPECT_EQ(face.getValue(), 3);
    EXPECT_EQ(face.getDesiredValue(), 3);

    attribute.setDesiredInternal(4);
    EXPECT_FALSE(attribute.isSetByUser());
    EXPECT_TRUE(attribute.isSetInternally());

    attribute.reset();
    EXPECT_FALSE(attribute.isSetByUser());
    EXPECT_FALSE(attribute.isSetInternally());
    EXPECT_EQ(attribute.getDesired(), 0);
}

TEST(AttributeTest, SetCoercedTouchesOnlyTheCoercedValue) {
    atat::Attribute<double> attribute(1, nullptr, false, 1.0);
    attribute.setDesired(2.0);
    // The write above marked the attribute dirty; clearing the flag here lets the check below show
    // that setCoerced does not set it.
    attribute.setDirty(false);
    attribute.setCoerced(2.5);
    EXPECT_EQ(attribute.getCoerced(), 2.5);
    EXPECT_EQ(attribute.getDesired(), 2.0);
    EXPECT_FALSE(attribute.isDirty());
    EXPECT_EQ(attribute.getAuthorship(), 1);

    // The coerced value plays no part in the no-change test.
    attribute.setDesired(2.0);
    // Desired is already 2.0 and the state already 1, so nothing changes and the coerced 2.5
    // survives. Had the write been compared with the coerced value, 2.0 against 2.5 would have
    // been a change and coerce would have replaced it.
    EXPECT_FALSE(attribute.isDirty());
    EXPECT_EQ(attribute.getCoerced(), 2.5);
}

enum class Request { SetDesired, SetInternal, Reset };

struct NoChangeCase {
    const char* name;
    int32_t startAuthorship;  // reached by writing startValue (0: left at default 0.0)
    double startValue;
    Request request;
    double value;
    // Hook and coerce calls in the exact order expected, counting only those made by the request
    // itself.
    std::vector<std::string> expectedCalls;
    int32_t endAuthorship;
    bool endDirty;
};

// A request is no change only if the value equals the desired value and the authorship already is
// the one the request leads to. So 5.0 over 5.0 by setDesired skips coerce in state 1, but in
// state 2 it moves the state to 1, coerces and marks dirty. Values are compared exactly: 1.0 +
// 1e-15 is a different double from 1.0, although the tolerance of DefaultComparison would call
// them equal. Internal writes run no hooks at all.
const NoChangeCase kNoChangeCases[] = {
    {"same value in state 1 runs the hooks only",
     1,
     5.0,
     Request::SetDesired,
     5.0,
     {"preSet", "postSet"},
     1,
     false},
    {"same value in state 2 coerces and moves to 1",
     2,
     5.0,
     Request::SetDesired,
     5.0,
     {"preSet", "coerce", "postSet"},
     1,
     true},
    {"default value in state 0 is a change",
     0,
     0.0,
     Request::SetDesired,
     0.0,
     {"preSet", "coerce", "postSet"},
     1,
     true},
    {"internal write of the same value in state 2 does nothing",
     2,
     5.0,
     Request::SetInternal,
     5.0,
     {},
     2,
     false},
    {"internal write of the same value in state 1 coerces",
     1,
     5.0,
     Request::SetInternal,
     5.0,
     {"coerce"},
     2,
     true},
    {"reset at the default in state 0 runs the reset hooks only",
     0,
     0.0,
     Request::Reset,
     0.0,
     {"preReset", "postReset"},
     0,
     false},
    {"reset after writing the default is a change",
     1,
     0.0,
     Request::Reset,
     0.0,
     {"preReset", "coerce", "postReset"},
     0,
     true},
    {"-0.0 over +0.0 is no change",
     1,
     0.0,
     Request::SetDesired,
     -0.0,
     {"preSet", "postSet"},
     1,
     false},
    {"1.0 + 1e-15 over 1.0 is a change",
     1,
     1.0,
     Request::SetDesired,
     1.0 + 1e-15,
     {"preSet", "coerce", "postSet"},
     1,
     true},
    {"NaN over NaN is a change",
     1,
     kNaN,
     Request::SetDesired,
     kNaN,
     {"preSet", "coerce", "postSet"},
     1,
     true},
};

TEST(AttributeTest, NoChangeTable) {
    for (const NoChangeCase& c : kNoChangeCases) {
        SCOPED_TRACE(c.name);
        LoggedAttribute logged;
        auto& [log, range, setter, attribute] = logged;
        // State 0 is reached by writing nothing, because even writing the default value would move
        // the state to 1.
        if (c.startAuthorship == 1) attribute.setDesired(c.startValue);
        if (c.startAuthorship == 2) attribute.setDesiredInternal(c.startValue);
        attribute.setDirty(false);
        // The preparing write has logged its own hooks and coerce, which must not show up among
        // the expected calls.
        log.clear();

        switch (c.request) {
            case Request::SetDesired:
                attribute.setDesired(c.value);
                break;
            case Request::SetInternal:
                attribute.setDesiredInternal(c.value);
                break;
            case Request::Reset:
                attribute.reset();
                break;
        }
        EXPECT_EQ(log, c.expectedCalls);
        EXPECT_EQ(attribute.getAuthorship(), c.endAuthorship);
        EXPECT_EQ(attribute.isDirty(), c.endDirty);
    }
}

TEST(AttributeTest, NoChangeKeepsTheStoredSignOfZero) {
    atat::Attribute<double> attribute(10, nullptr, false, 0.0);
    // This write moves the state from 0 to 1. Without it the next write would be a change by
    // authorship alone and would store -0.0.
    attribute.setDesired(0.0);
    attribute.setDesired(-0.0);
    // Since -0.0 == 0.0, the second write is no change and the stored +0.0 is not overwritten.
    // Only signbit can tell the two apart; EXPECT_EQ would pass for either.
    EXPECT_FALSE(std::signbit(attribute.getDesired()));
}

// The change test is stricter than DefaultComparison<std::string>, which ignores case: "pfi0" over
// "PFI0" must be stored and mark the attribute dirty.
TEST(AttributeTest, LetterCaseCountsForStrings) {
    atat::Attribute<std::string> attribute(10, nullptr, false, "");
    attribute.setDesired("PFI0");
    attribute.setDirty(false);
    attribute.setDesired("pfi0");
    EXPECT_TRUE(attribute.isDirty());
    EXPECT_EQ(attribute.getDesired(), "pfi0");
    EXPECT_EQ(attribute.get(), "pfi0");
}

// With no range given, the attribute falls back to the null range, which refuses NaN for doubles.
// The error leaves with the attribute's identity added after the range's own entries.
TEST(AttributeTest, NaNRefusedByTheNullRangeRestoresTheValues) {
    for (const char* channel : {"", "Dev1/ai0"}) {
        SCOPED_TRACE(channel);
        atat::Attribute<double> attribute(1150001, channel, false, 0.0);
        attribute.setDesired(1.0);
        attribute.setDirty(false);

        auto error = captureError([&] { attribute.setDesired(kNaN); });
        // The code is a signed 32-bit value, negative for errors, so it is cast to compare with
        // the hexadecimal form.
        EXPECT_EQ(static_cast<uint32_t>(error.code), 0xBFFA9126u);
        EXPECT_EQ(error.file, "atat/ranges/NullRange");
        EXPECT_EQ(error.component, "vu3710api");
        EXPECT_EQ(error.errorConstant, "errorCode");
        EXPECT_EQ(error.translator, "mxlator_vu3710API");
        std::vector<std::string> expected = {
            "usage kUsageTypeInvalidInput=NaN (float)",
            "comment The input value is not a number.",
            atat_test::identifierUsage(1150001),
        };
        // The channel entry comes last and is present only for a named channel.
        if (*channel != '\0') expected.push_back(atat_test::channelUsage(channel));
        EXPECT_EQ(error.entries, expected);

        EXPECT_EQ(attribute.getDesired(), 1.0);
        EXPECT_EQ(attribute.getCoerced(), 1.0);
        EXPECT_EQ(attribute.getAuthorship(), 1);
        // The flag was cleared before the failing write, so the rollback itself must have set it,
        // even though the values are the old ones again.
        EXPECT_TRUE(attribute.isDirty());
    }
}

// In the third case 1.0 is written over 1.0, so coerce is skipped, yet postSet still runs and its
// failure goes through the same rollback.
TEST(AttributeTest, FailingRangeOrPostHookRollsBack) {
    struct Case {
        const char* name;
        bool failCoerce;
        bool failPostSet;
        double value;
    };
    const Case cases[] = {
        {"coerce fails on a change", true, false, 2.0},
        {"postSet fails after a change", false, true, 2.0},
        {"postSet fails after no change", false, true, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoggedAttribute logged;
        auto& [log, range, setter, attribute] = logged;
        attribute.setDesired(1.0);
        // A coerced value that differs from the desired 1.0 shows that the rollback restores the
        // saved 1.5 instead of coercing 1.0 again.
        attribute.setCoerced(1.5);
        attribute.setDirty(false);
        // The failures are switched on only now, since the preparing setDesired above has to
        // succeed.
        range.failCoerce = c.failCoerce;
        setter.failPostSet = c.failPostSet;

        EXPECT_THROW(attribute.setDesired(c.value), std::runtime_error);
        EXPECT_EQ(attribute.getDesired(), 1.0);
        EXPECT_EQ(attribute.getCoerced(), 1.5);
        EXPECT_EQ(attribute.getAuthorship(), 1);
        EXPECT_TRUE(attribute.isDirty());
    }
}

// Hooks that alter the attribute before failing: the rollback restores the
// state the request found on entry (before the pre hook), whether or not the
// request changed the value.
class AlteringSetter : public atat::Setter<double> {
  public:
    // An empty preCoerced leaves the attribute alone, so one class serves the cases with and
    // without an altering pre hook.
    void preSet(iattr::AttributeInterface<double>& attribute) override {
        if (preCoerced) attribute.setCoerced(*preCoerced);
    }
    void preReset(iattr::AttributeInterface<double>&) override {}
    void postSet(iattr::AttributeInterface<double>& attribute) override {
        if (!fail) return;
        // 99.0 matches no expected value, so a rollback that missed the coerced value would show.
        attribute.setCoerced(99.0);
        throw std::runtime_error("postSet failed");
    }
    void postReset(iattr::AttributeInterface<double>&) override {}
    std::optional<double> preCoerced;
    bool fail = false;
};

// In the last two cases the coerced value goes from 1.5 to 7.0 in the pre hook and to 99.0 in the
// post hook. The expected 1.5 means that the state is saved before preSet runs; saving it
// afterwards would bring back 7.0.
TEST(AttributeTest, RollbackRestoresTheStateFoundOnEntry) {
    struct Case {
        const char* name;
        std::optional<double> preCoerced;
        double value;
    };
    const Case cases[] = {
        {"post hook alters an unchanged write", std::nullopt, 1.0},
        {"post hook alters a change", std::nullopt, 2.0},
        {"pre hook alters, unchanged write", 7.0, 1.0},
        {"pre hook alters, change", 7.0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlteringSetter setter;
        atat::Attribute<double> attribute(10, nullptr, false, 0.0, nullptr, nullptr, &setter);
        attribute.setDesired(1.0);
        attribute.setCoerced(1.5);
        attribute.setDirty(false);
        // Set after the preparing writes, which would otherwise run the altering hook and start
        // from another state.
        setter.preCoerced = c.preCoerced;
        setter.fail = true;
        EXPECT_THROW(attribute.setDesired(c.value), std::runtime_error);
        EXPECT_EQ(attribute.getDesired(), 1.0);
        EXPECT_EQ(attribute.getCoerced(), 1.5);
        EXPECT_EQ(attribute.getAuthorship(), 1);
        EXPECT_TRUE(attribute.isDirty());
    }
}

// An error from preSet ends the request before anything is stored. Unlike a failure in coerce or
// postSet it does not even mark the attribute dirty, and no later hook is called.
TEST(AttributeTest, FailingPreHookChangesNothing) {
    CallLog log;
    LoggingSetter<double> setter(log);
    atat::Attribute<double> attribute(10, nullptr, false, 0.0, nullptr, nullptr, &setter);
    setter.failPreSet = true;
    EXPECT_THROW(attribute.setDesired(2.0), std::runtime_error);
    EXPECT_EQ(attribute.getDesired(), 0.0);
    EXPECT_EQ(attribute.getAuthorship(), 0);
    EXPECT_FALSE(attribute.isDirty());
    EXPECT_THAT(log, ElementsAre("preSet"));
}

// Stands in for the graph's attribute class: overrides setDirty and counts
// destructions.
template <typename T>
class ObservedAttribute : public atat::Attribute<T> {
  public:
    ObservedAttribute(int32_t id, const T& value, int& destroyed)
        : atat::Attribute<T>(id, nullptr, false, value), destroyed_(destroyed) {}
    // The counter belongs to the test and is held by reference, so it can still be read once the
    // object is gone.
    ~ObservedAttribute() override { ++destroyed_; }
    // Counts only calls with true, including those made while the flag is already set, then passes
    // the value on so that isDirty() keeps working.
    void setDirty(bool dirty) override {
        if (dirty) ++marks;
        atat::Attribute<T>::setDirty(dirty);
    }
    int marks = 0;

  private:
    int& destroyed_;
};

// The flag is not cleared between the first steps, so the count, not isDirty(), shows which
// requests call setDirty(true). The attribute must make these calls virtually, or the override
// would miss them.
TEST(AttributeTest, SetDirtyOverrideSeesEveryChangeAndRollback) {
    int destroyed = 0;
    ObservedAttribute<double> attribute(1, 0.0, destroyed);
    attribute.setDesired(0.0);  // state 0 to 1: a change
    EXPECT_EQ(attribute.marks, 1);
    attribute.setDesired(0.0);  // unchanged: no mark
    EXPECT_EQ(attribute.marks, 1);
    EXPECT_ANY_THROW(attribute.setDesired(kNaN));  // refused, rolled back: marked
    EXPECT_EQ(attribute.marks, 2);
    iattr::DirtyableInterface& view = attribute;
    view.setDirty(true);
    EXPECT_EQ(attribute.marks, 3);
    view.setDirty(false);
    EXPECT_EQ(attribute.marks, 3);
    EXPECT_FALSE(attribute.isDirty());
}

// Each object is deleted through a different base interface, which is defined only if that
// interface has a virtual destructor. The count must rise by exactly one per delete.
TEST(AttributeTest, DeletingThroughAnyViewDestroysOnce) {
    int destroyed = 0;
    iattr::DirtyableInterface* dirtyable = new ObservedAttribute<int>(1, 0, destroyed);
    delete dirtyable;
    EXPECT_EQ(destroyed, 1);

    iattr::CoercedReaderAccessibleInterface<int>* reader =
        new ObservedAttribute<int>(2, 0, destroyed);
    delete reader;
    EXPECT_EQ(destroyed, 2);

    iattr::ResetableInterface* resetable = new ObservedAttribute<std::string>(3, "x", destroyed);
    delete resetable;
    EXPECT_EQ(destroyed, 3);
}

TEST(AttributeTest, ViewsReachTheSameAttribute) {
    atat::Attribute<vusdo::TriggerSlope> attribute(1250018, nullptr, false,
                                                   vusdo::TriggerSlope::Positive);
    // The cast picks the one interface that offers getAttributeInterface(), and the result must be
    // the attribute's own AttributeInterface part, not a copy or a wrapper.
    iattr::AttributeInterface<vusdo::TriggerSlope>& whole =
        static_cast<iattr::AttributeAccessibleInterface<vusdo::TriggerSlope>&>(attribute)
            .getAttributeInterface();
    EXPECT_EQ(&whole, static_cast<iattr::AttributeInterface<vusdo::TriggerSlope>*>(&attribute));

    iattr::DesiredWriterAccessibleInterface<vusdo::TriggerSlope>& writer = attribute;
    writer.setDesiredInternal(vusdo::TriggerSlope::Negative);
    EXPECT_TRUE(writer.isSetInternally());
    EXPECT_EQ(attribute.getDesired(), vusdo::TriggerSlope::Negative);
}

// An attribute of an enumeration type offers its public interface as int, so callers need not know
// the enumeration. The casts start from AttributeBaseInterface because only a runtime cast can
// tell which interfaces the object really has.
TEST(AttributeTest, EnumerationShowsTheIntFaceOnly) {
    atat::Attribute<vusdo::TriggerType> attribute(1250012, nullptr, false,
                                                  vusdo::TriggerType::Edge);
    iattr::AttributeBaseInterface& base = attribute;
    auto* face = dynamic_cast<iattr::PublicAPIAttributeInterface<int>*>(&base);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getValue(), 1);
    // No enumerator check: the number passes unchanged.
    face->setValue(12345);
    EXPECT_EQ(static_cast<int>(attribute.getDesired()), 12345);
    EXPECT_EQ(face->getDesiredValue(), 12345);
    EXPECT_EQ(dynamic_cast<iattr::DefaultInfoInterface<int>*>(&base), nullptr);
    // The cast goes by the exact type, so long finds nothing even on platforms where it is as wide
    // as int.
    EXPECT_EQ(dynamic_cast<iattr::PublicAPIAttributeInterface<long>*>(&base), nullptr);
}

}  // namespace

}  // namespace attribute_test
