/*
 * Exercises typed attribute access by identifier, where an alias table first redirects the
 * identifier and may ask for a value conversion. Reads deliver through an output pointer or a
 * callback, writes go to the session's attributes, and errors are collected in the status passed
 * to each call. A status that has already failed blocks reads and writes, and hasAttribute then
 * answers false. Conversion depends on the identifier used: the same attribute reads raw through
 * its direct identifier and translated through a converting alias. The tests share one fixture,
 * and the Received record collects what the callbacks get.
 */
#include "vusdo/lockStep/LockstepAttributeControllerImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vu3710api/vusdo/lockStep/LockstepTesting.h"

namespace {

using lockstep_test::FailedStatus;
using lockstep_test::kInvalidValue;
using lockstep_test::kWrongType;
using lockstep_test::readStatus;
using vutest::OwnedStatus;

// What the text and list callbacks received.
struct Received {
    std::vector<std::string> texts;
    // Kept apart from the texts so that tests can check the length argument by itself, including 0
    // for an empty text.
    std::vector<size_t> lengths;
    std::vector<std::vector<std::string>> lists;
    int32_t leaveCode = 0;  // written into the callback's status
};

// The context pointer brings the Received record back into a plain function. An error code is
// written straight into the status that came with the call.
void receiveText(void* context, const char* text, size_t length, vuStatus* status) {
    auto& received = *static_cast<Received*>(context);
    received.texts.emplace_back(text, length);
    received.lengths.push_back(length);
    if (received.leaveCode != 0) vuerr::Status::from(*status).setCode(received.leaveCode);
}

// The error, if one is requested, travels through the status together with a context; the return
// value is 0 in either case. The status is a fresh one, so the controller has to merge it into the
// caller's.
int32_t receiveList(void* context, const char* const* items, size_t count, const size_t* lengths,
                    vuStatus* status) {
    auto& received = *static_cast<Received*>(context);
    std::vector<std::string> list;
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(std::string(items[i]).size(), lengths[i]);
        list.emplace_back(items[i]);
    }
    received.lists.push_back(list);
    EXPECT_EQ(status->code, 0) << "the list callback gets a fresh status";
    if (received.leaveCode != 0) {
        vuerr::Status::from(*status).setCodeWithContext(
            received.leaveCode, vuerr::ErrorContext{"callback", 7, "test", "k"});
    }
    return 0;
}

class LockstepAttributeControllerImplTest : public ::testing::Test {
  protected:
    std::string getString(int32_t id, OwnedStatus& status) {
        controller.getAttributeString("", id, &received, &receiveText, &status);
        return received.texts.empty() ? "<none>" : received.texts.back();
    }

    lockstep_test::SessionAttributes session;
    // Takes the addresses of the session's registry and alias table, so the session must be
    // declared first.
    LockstepAttributeControllerImpl controller{&session.registry, &session.aliases};
    Received received;
};

// Both an empty text and VAL_NO_SOURCE read as OnboardClock. The comparison is case-sensitive, so
// val_no_source passes through unchanged.
TEST_F(LockstepAttributeControllerImplTest, TimebaseSourceReadsAsOnboardClockWhenUnset) {
    const struct {
        const char* stored;
        const char* delivered;
    } cases[] = {{"", "OnboardClock"},
                 {"VAL_NO_SOURCE", "OnboardClock"},
                 {"VAL_PXI_CLK", "VAL_PXI_CLK"},
                 {"val_no_source", "val_no_source"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        session.timebaseSource.setDesired(c.stored);
        OwnedStatus status;
        EXPECT_EQ(getString(4872, status), c.delivered);
        EXPECT_EQ(received.lengths.back(), std::string(c.delivered).size());
        EXPECT_EQ(status.code, 0);
    }
}

// Unlike the timebase source, these four turn VAL_NO_SOURCE and VAL_IMMEDIATE into an empty text
// of length 0. Real terminal names such as PFI0 are delivered as stored.
TEST_F(LockstepAttributeControllerImplTest, SourcesReadEmptyForNoSourceAndImmediate) {
    const std::vector<std::pair<int32_t, atat::Attribute<std::string>*>> sources{
        {4886, &session.inputClockSource},
        {5127, &session.armSource},
        {5172, &session.triggerSource},
        {8545, &session.syncPulseSource}};
    for (const auto& [id, attribute] : sources) {
        for (const char* text : {"VAL_NO_SOURCE", "VAL_IMMEDIATE"}) {
            SCOPED_TRACE(std::to_string(id) + " " + text);
            attribute->setDesired(text);
            OwnedStatus status;
            EXPECT_EQ(getString(id, status), "");
            EXPECT_EQ(received.lengths.back(), 0u);
        }
        attribute->setDesired("PFI0");
        OwnedStatus status;
        EXPECT_EQ(getString(id, status), "PFI0");
    }
}

// Writing reverses the read conversion only for the empty text, which is stored as VAL_NO_SOURCE;
// other names are stored as given. The write also marks the attribute as set by the user.
TEST_F(LockstepAttributeControllerImplTest, SettingASourceConvertsTheEmptyText) {
    session.inputClockSource.setDesired("PFI1");
    OwnedStatus status;
    controller.setAttributeString("", 4886, "", &status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(session.inputClockSource.getDesired(), "VAL_NO_SOURCE");
    EXPECT_TRUE(session.inputClockSource.isSetByUser());

    controller.setAttributeString("", 5172, "PFI2", &status);
    EXPECT_EQ(session.triggerSource.getDesired(), "PFI2");
}

// The timebase source can be read through 4872 but not written, not even with the text a read
// would deliver. The stored source must survive the refusal.
TEST_F(LockstepAttributeControllerImplTest, SettingTheTimebaseSourceIsRefused) {
    session.timebaseSource.setDesired("VAL_PXI_CLK");
    OwnedStatus status;
    controller.setAttributeString("", 4872, "OnboardClock", &status);
    const auto error = readStatus(status);
    EXPECT_EQ(error.code, kInvalidValue);
    EXPECT_EQ(error.file, "vusdo/lockStep/LockstepUtilities");
    // The reported file and line are compared literally, here and in later tests, so a change to
    // the values the implementation reports has to be carried over to these expectations.
    EXPECT_EQ(error.line, 222);
    EXPECT_EQ(error.component, "vu3710api");
    EXPECT_EQ(error.errorConstant, "(((-2147483647L-1) + 0x3FFA0000L) + 0x10)");
    EXPECT_EQ(error.translator, "mxlator_vu3710API");
    EXPECT_TRUE(error.entries.empty());
    EXPECT_EQ(session.timebaseSource.getDesired(), "VAL_PXI_CLK");
}

TEST_F(LockstepAttributeControllerImplTest, TextCallbackRunsOnceAlsoAfterAFailedRead) {
    OwnedStatus status;
    // 4885 is bound to a double attribute: no string read, no conversion.
    EXPECT_EQ(getString(1150090, status), "");
    EXPECT_EQ(received.texts.size(), 1u);
    EXPECT_EQ(status.code, kWrongType);

    // Converted binding on an attribute of another type: the read fails first.
    received = Received{};
    OwnedStatus converted;
    // The added alias asks for conversion but points at a double attribute. The wrong-type error
    // shows that the typed read comes before the conversion is considered.
    session.aliases.add(7000, 1150090, true);
    EXPECT_EQ(getString(7000, converted), "");
    EXPECT_EQ(received.texts.size(), 1u);
    EXPECT_EQ(converted.code, kWrongType);

    // The callback's own error stays in the status.
    received = Received{};
    received.leaveCode = -77;
    OwnedStatus left;
    getString(4886, left);
    EXPECT_EQ(left.code, -77);

    // Nothing is delivered into a failed status.
    received = Received{};
    // A read that fails during the call still delivers an empty text, whereas a status that failed
    // before the call prevents the callback altogether.
    FailedStatus failed;
    controller.getAttributeString("", 4886, &received, &receiveText, &failed);
    EXPECT_TRUE(received.texts.empty());
}

// The conversion is chosen by the identifier asked for, not by its target. 7001 points at the same
// attribute as 4886, yet it has no string conversion of its own, so the read of PFI3 succeeds but
// its conversion is refused and an empty text is delivered.
TEST_F(LockstepAttributeControllerImplTest, ConvertedStringReadOfAnotherIdentifierIsRefused) {
    session.aliases.add(7001, 1150002, true);
    session.inputClockSource.setDesired("PFI3");
    OwnedStatus status;
    EXPECT_EQ(getString(7001, status), "");
    const auto error = readStatus(status);
    EXPECT_EQ(error.code, kInvalidValue);
    EXPECT_EQ(error.line, 259);
}

// Several session codes share one library code: 1 to 4 and 1001 all read as 1, so the original
// type cannot be recovered from the result.
TEST_F(LockstepAttributeControllerImplTest, TriggerTypeReadsAsTheLibrarysCode) {
    const struct {
        int32_t session;
        int32_t sync;
    } cases[] = {{1, 1}, {2, 1},    {3, 1},    {4, 1},    {5, 6},
                 {6, 4}, {1001, 1}, {1002, 2}, {1003, 0}, {1004, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session);
        session.triggerType.setDesired(vusdo::TriggerType(c.session));
        OwnedStatus status;
        // Starts at a value no case expects, so that the 0 for 1003 proves the output was written.
        int32_t value = -5;
        controller.getAttributeInt32("", 5145, &value, &status);
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(value, c.sync);
    }
}

// A code without a translation is an error, but the output still receives the raw 7. Callers have
// to check the status rather than the value.
TEST_F(LockstepAttributeControllerImplTest, UnknownTriggerTypeKeepsTheRawCode) {
    session.triggerType.setDesired(vusdo::TriggerType(7));
    OwnedStatus status;
    int32_t value = 0;
    controller.getAttributeInt32("", 5145, &value, &status);
    EXPECT_EQ(value, 7);
    const auto error = readStatus(status);
    EXPECT_EQ(error.code, kInvalidValue);
    EXPECT_EQ(error.file, "vusdo/lockStep/LockstepUtilities");
    EXPECT_EQ(error.line, 130);
}

// Only 2 can be written, and it is stored as 1002. Writing 1 is refused although it is a valid
// result of a read, and the earlier 1001 stays in place.
TEST_F(LockstepAttributeControllerImplTest, TriggerTypeAcceptsOnlyTheDigitalCode) {
    OwnedStatus status;
    controller.setAttributeInt32("", 5145, 2, &status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(static_cast<int32_t>(session.triggerType.getDesired()), 1002);

    session.triggerType.setDesired(vusdo::TriggerType(1001));
    OwnedStatus refused;
    controller.setAttributeInt32("", 5145, 1, &refused);
    EXPECT_EQ(readStatus(refused).code, kInvalidValue);
    EXPECT_EQ(readStatus(refused).line, 142);
    EXPECT_EQ(static_cast<int32_t>(session.triggerType.getDesired()), 1001);
}

TEST_F(LockstepAttributeControllerImplTest, Int32OnOtherConvertedBindingsIsRefused) {
    // A set is refused before any lookup; a get reads first, so a string
    // attribute reports the wrong type.
    OwnedStatus set;
    controller.setAttributeInt32("", 4886, 1, &set);
    EXPECT_EQ(readStatus(set).code, kInvalidValue);
    EXPECT_EQ(readStatus(set).line, 163);

    OwnedStatus get;
    // Keeps its 3 because the typed read itself fails, unlike an unknown trigger type, where the
    // read succeeds and the raw code is written.
    int32_t value = 3;
    controller.getAttributeInt32("", 4886, &value, &get);
    EXPECT_EQ(get.code, kWrongType);
    EXPECT_EQ(value, 3);
}

TEST_F(LockstepAttributeControllerImplTest, UnboundIdentifiersReachTheAttributeDirectly) {
    OwnedStatus status;
    double rate = 0.0;
    controller.getAttributeDouble("", 1150088, &rate, &status);
    EXPECT_EQ(rate, 250e6);
    // 4932 is an alias of 1150088 without conversion, so both identifiers give the same rate.
    controller.getAttributeDouble("", 4932, &rate, &status);
    EXPECT_EQ(rate, 250e6);
    controller.setAttributeDouble("", 1150088, 125e6, &status);
    EXPECT_EQ(session.timebaseRate.getDesired(), 125e6);
    // Bound without conversion: the value passes unchanged.
    session.triggerType.setDesired(vusdo::TriggerType(1003));
    int32_t type = 0;
    // The direct identifier returns the session's own 1003; the converting alias 5145 would return
    // 0 for the same attribute.
    controller.getAttributeInt32("", 1250012, &type, &status);
    EXPECT_EQ(type, 1003);
    EXPECT_EQ(status.code, 0);

    OwnedStatus wrong;
    int32_t asInt = 0;
    controller.getAttributeInt32("", 1150088, &asInt, &wrong);
    EXPECT_EQ(wrong.code, kWrongType);
}

TEST_F(LockstepAttributeControllerImplTest, PlainAccessorsOfEveryType) {
    OwnedStatus status;
    controller.setAttributeBool("", 1250099, true, &status);
    controller.setAttributeUInt32("", 1250100, 7u, &status);
    // The value 2^40 needs more than 32 bits, so a narrowing on the way would show up in the
    // comparison.
    controller.setAttributeUInt64("", 1250101, 1ull << 40, &status);
    // Both 64-bit variants work on one attribute, so this write replaces the previous one and both
    // reads return 2^40 + 1.
    controller.setAttributeUInt64Extra("", 1250101, (1ull << 40) + 1, &status);
    controller.setAttributeDouble("0", 1250103, 5.0, &status);
    // The reads below reuse this status, and a failure left in it would keep them from filling
    // their outputs; hence the stop here.
    ASSERT_EQ(status.code, 0);
    bool enabled = false;
    uint32_t records = 0;
    uint64_t memory = 0;
    uint64_t memoryExtra = 0;
    double range = 0.0;
    controller.getAttributeBool("", 1250099, &enabled, &status);
    controller.getAttributeUInt32("", 1250100, &records, &status);
    controller.getAttributeUInt64("", 1250101, &memory, &status);
    controller.getAttributeUInt64Extra("", 1250101, &memoryExtra, &status);
    controller.getAttributeDouble("0", 1250103, &range, &status);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(records, 7u);
    EXPECT_EQ(memory, (1ull << 40) + 1);
    EXPECT_EQ(memoryExtra, memory);
    EXPECT_EQ(range, 5.0);

    OwnedStatus missing;
    // The first argument is part of the attribute's address: 1250103 exists under "0" but not
    // under "1".
    controller.getAttributeDouble("1", 1250103, &range, &missing);
    EXPECT_EQ(missing.code, lockstep_test::kNotFound);
}

// An absent attribute is an answer, not an error: the output becomes false and the status stays 0.
// The alias 4872 counts as existing because its target does, and the first argument matters as it
// does for reads.
TEST_F(LockstepAttributeControllerImplTest, HasAttributeBindsAndNeverFails) {
    OwnedStatus status;
    bool exists = false;
    controller.hasAttribute("", 4872, &exists, &status);
    EXPECT_TRUE(exists);
    controller.hasAttribute("", 4871, &exists, &status);
    EXPECT_FALSE(exists);
    controller.hasAttribute("1", 1250103, &exists, &status);
    EXPECT_FALSE(exists);
    EXPECT_EQ(status.code, 0);

    FailedStatus failed;
    // Preset to true to prove that false is written even for a failed status, whereas the getters
    // leave their outputs alone in that case.
    exists = true;
    controller.hasAttribute("", 4872, &exists, &failed);
    EXPECT_FALSE(exists);
}

TEST_F(LockstepAttributeControllerImplTest, FailedStatusLeavesOutputsAndAttributes) {
    FailedStatus failed;
    int32_t value = 42;
    controller.getAttributeInt32("", 5145, &value, &failed);
    EXPECT_EQ(value, 42);
    controller.setAttributeString("", 4886, "PFI0", &failed);
    controller.setAttributeDouble("", 1150088, 1.0, &failed);
    EXPECT_EQ(session.inputClockSource.getDesired(), "VAL_NO_SOURCE");
    EXPECT_EQ(session.timebaseRate.getDesired(), 250e6);
    // The earlier failure is kept as it was: its code is not replaced and no error text is added.
    EXPECT_EQ(failed.code, -1);
    EXPECT_EQ(failed.json, nullptr);
}

TEST_F(LockstepAttributeControllerImplTest, StringListsJoinAndSplitAtCommas) {
    const char* const items[] = {"a", "b"};
    OwnedStatus status;
    // A list is stored as one text with commas in between, so "a" and "b" become "a,b".
    controller.setAttributeStringList("", 1250013, items, 2, &status);
    EXPECT_EQ(session.triggerSource.getDesired(), "a,b");
    // Lists are never converted: an empty list is the empty text.
    controller.setAttributeStringList("", 5172, nullptr, 0, &status);
    EXPECT_EQ(session.triggerSource.getDesired(), "");
    EXPECT_EQ(status.code, 0);

    // Empty pieces are dropped, so "a,,b" gives two items, but the result has at least one: "" and
    // ",," each give a single empty item. Blanks around items are kept, and VAL_IMMEDIATE is not
    // turned into an empty text as it is for a string read of 5172.
    const struct {
        const char* text;
        std::vector<std::string> items;
    } cases[] = {{"a,,b", {"a", "b"}},
                 {"", {""}},
                 {",,", {""}},
                 {" a, b", {" a", " b"}},
                 {"VAL_IMMEDIATE", {"VAL_IMMEDIATE"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        session.triggerSource.setDesired(c.text);
        received = Received{};
        controller.getAttributeStringList("", 5172, &received, &receiveList, &status);
        // Stops before the index below if no list was delivered.
        ASSERT_EQ(received.lists.size(), 1u);
        EXPECT_EQ(received.lists[0], c.items);
    }
}

// The code and the file "callback" come from the callback's own status, so the merge carries over
// the context as well as the number.
TEST_F(LockstepAttributeControllerImplTest, ListCallbackErrorIsMerged) {
    received.leaveCode = -1234;
    OwnedStatus status;
    controller.getAttributeStringList("", 5172, &received, &receiveList, &status);
    const auto error = readStatus(status);
    EXPECT_EQ(error.code, -1234);
    EXPECT_EQ(error.file, "callback");

    // A failed read delivers nothing.
    received = Received{};
    OwnedStatus wrong;
    controller.getAttributeStringList("", 1150088, &received, &receiveList, &wrong);
    EXPECT_EQ(wrong.code, kWrongType);
    EXPECT_TRUE(received.lists.empty());
}

TEST_F(LockstepAttributeControllerImplTest, NullArgumentsAreInvalidParameters) {
    session.triggerSource.setDesired("kept");
    // The first item is valid and the second is null, so a join that stored its partial result
    // would overwrite "kept".
    const char* const withNull[] = {"a", nullptr};
    const struct {
        const char* name;
        std::function<void(vuerr::Status*)> call;
    } cases[] = {
        {"null item array",
         [&](vuerr::Status* s) { controller.setAttributeStringList("", 5172, nullptr, 2, s); }},
        {"null item",
         [&](vuerr::Status* s) { controller.setAttributeStringList("", 5172, withNull, 2, s); }},
        {"null text",
         [&](vuerr::Status* s) { controller.setAttributeString("", 5172, nullptr, s); }},
        {"null output",
         [&](vuerr::Status* s) { controller.getAttributeDouble("", 4932, nullptr, s); }},
        {"null converted output",
         [&](vuerr::Status* s) { controller.getAttributeInt32("", 5145, nullptr, s); }},
        {"null exists", [&](vuerr::Status* s) { controller.hasAttribute("", 5145, nullptr, s); }},
        {"null text callback",
         [&](vuerr::Status* s) { controller.getAttributeString("", 5172, nullptr, nullptr, s); }},
        {"null list callback",
         [&](vuerr::Status* s) {
             controller.getAttributeStringList("", 5172, nullptr, nullptr, s);
         }},
    };
    // Each call gets its own status, since an error left by one case would block the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedStatus status;
        c.call(&status);
        EXPECT_EQ(status.code, vuerr::kInvalidParameter);
        EXPECT_EQ(readStatus(status).errorConstant, "vuapalerr_invalidParameter");
    }
    EXPECT_EQ(session.triggerSource.getDesired(), "kept");
    // A null status pointer is ignored.
    controller.setAttributeString("", 5172, "x", nullptr);
    EXPECT_EQ(session.triggerSource.getDesired(), "kept");
}

}  // namespace
