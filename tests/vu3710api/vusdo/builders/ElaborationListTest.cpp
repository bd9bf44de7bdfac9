// The typed usage entries of coercion errors: exact JSON shapes, in order.
#include "vusdo/builders/ElaborationList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "vu3710api/vusdo/builders/ErrorEntries.h"
#include "vusdo/builders/CoercionError.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace {

using builders_test::captureRaised;
using builders_test::enumType;
using builders_test::usage;
using ::testing::ElementsAre;

// Raises one coercion error with fixed code and context, lets the callback fill its elaboration
// list, and returns the captured entries as compact JSON strings in the order they were added. The
// tests below that compare only entries go through here.
template <typename Elaborate>
std::vector<std::string> entriesOf(Elaborate&& elaborate) {
    return captureRaised([&] {
               vusdo::raiseCoercionError(vusdo::kErrorInvalidValue,
                                         VUERR_CONTEXT_CODE(vusdo::kErrorInvalidValueConstant),
                                         elaborate);
           })
        .entries;
}

// A 32-bit integer or a bool is written as a bare JSON value, while 64-bit integers and doubles
// are quoted text. So -7 stays a number but -5 becomes "-5", and 0.25 appears as "250.0e-3", with
// an exponent that is a multiple of three.
TEST(ElaborationList, WritesEachNumberFormWithItsValueType) {
    const auto entries = entriesOf([](vuerr::ElaborationList& list) {
        list.addUsageInt32("kUsageTypeValue", -7)
            .addUsageInt64("kUsageTypeValue", -5)
            .addUsageUInt64("kUsageTypeValue", std::numeric_limits<uint64_t>::max())
            .addUsageUInt32("kUsageTypeValue", 4000000000u)
            .addUsageBool("kUsageTypeValue", true)
            .addUsageString("kUsageTypeValue", "PFI0")
            .addUsageDouble("kUsageTypeValue", 0.25);
    });
    // ElementsAre fixes the number of entries and their order as well as their text, so a chained
    // call that dropped or reordered an entry would fail here.
    EXPECT_THAT(entries,
                ElementsAre(usage("kUsageTypeValue", "-7", R"("int32_t")"),
                            usage("kUsageTypeValue", R"("-5")", R"("int64_t")"),
                            usage("kUsageTypeValue", R"("18446744073709551615")", R"("uint64_t")"),
                            usage("kUsageTypeValue", "4000000000", R"("uint32_t")"),
                            usage("kUsageTypeValue", "true", R"("bool")"),
                            usage("kUsageTypeValue", R"("PFI0")", R"("string")"),
                            usage("kUsageTypeValue", R"("250.0e-3")", R"("float")")));
}

// An enumeration's value_type is an object carrying the attribute's id instead of a plain type
// name.
TEST(ElaborationList, WritesEnumerationsWithTheAttributeAsTheirId) {
    const auto entries = entriesOf([](vuerr::ElaborationList& list) {
        // The two scalar calls take their integers in opposite orders: addEnumUsage has the id
        // before the value, appendEnumUsage the value before the id. Swapping them would put
        // 1250012 where the value belongs.
        list.addEnumUsage("kUsageTypeInvalidValue", 1250012, 2)
            .appendEnumUsage("kUsageTypeValue", 1003, 1250012)
            .addEnumListUsage("kUsageTypeValidValues", 1250012, {6, 1, 1002});
    });
    EXPECT_THAT(entries,
                ElementsAre(usage("kUsageTypeInvalidValue", "2", enumType(1250012)),
                            usage("kUsageTypeValue", "1003", enumType(1250012)),
                            usage("kUsageTypeValidValues", "[6,1,1002]", enumType(1250012))));
    // Spells out the helper's result once, since the expectations above show the enum type only
    // through enumType.
    EXPECT_EQ(enumType(1250012), R"({"type":"enum","id":1250012,"value_type":"int32_t"})");
}

TEST(ElaborationList, WritesListsCommentsAndSeparators) {
    const auto entries = entriesOf([](vuerr::ElaborationList& list) {
        // An empty list still writes its entry, as [] with the string type. In the double list
        // each element is quoted: 1e9 gives "1.0e9", while -2.5e-3 is written with six decimals.
        list.appendStringListUsage("kUsageTypeValidValues", {"PFI0", "PXI_Trig0"})
            .appendDoubleListUsage("kUsageTypeValidValues", {1e9, 0.0, -2.5e-3})
            .addStringListUsage("kUsageTypeValidValues", {})
            .addComment("Pinned to its default.")
            .addEmpty();
    });
    EXPECT_THAT(
        entries,
        ElementsAre(
            usage("kUsageTypeValidValues", R"(["PFI0","PXI_Trig0"])", R"("string")"),
            usage("kUsageTypeValidValues", R"(["1.0e9","0.0","-2.500000e-3"])", R"("float")"),
            usage("kUsageTypeValidValues", "[]", R"("string")"),
            R"({"type":"comment","comment":"Pinned to its default."})", R"({"type":"empty"})"));
}

// The C++ type of the argument selects the form: an enumeration needs the extra id and is written
// as its underlying number (Trigger is 483), 5L takes the quoted int64_t form, and false stays
// bare.
TEST(ElaborationList, TypedValueFormsFollowTheValueType) {
    const auto entries = entriesOf([](vuerr::ElaborationList& list) {
        list.addValueUsage("kUsageTypeValue", vusdo::FetchRelativeTo::Trigger, 1150004u)
            .addValueUsage("kUsageTypeValue", 5L)
            .addValueUsage("kUsageTypeValue", false)
            .addValueListUsage("kUsageTypeValidValues",
                               std::vector<vusdo::CalSignal>{vusdo::CalSignal{0}}, 1150007u);
    });
    EXPECT_THAT(entries, ElementsAre(usage("kUsageTypeValue", "483", enumType(1150004)),
                                     usage("kUsageTypeValue", R"("5")", R"("int64_t")"),
                                     usage("kUsageTypeValue", "false", R"("bool")"),
                                     usage("kUsageTypeValidValues", "[0]", enumType(1150007))));
}

// An empty callback must still produce the ordered data member. Both its presence and its
// emptiness are checked, because an absent list would look just as empty.
TEST(ElaborationList, ASiteWithoutEntriesStillNamesTheTranslator) {
    const auto error = captureRaised([] {
        vusdo::raiseCoercionError(vusdo::kErrorInvalidValue,
                                  vusdo::coercionContext("vusdo/builders/FetchBuilders", 28,
                                                         vusdo::kErrorInvalidValueConstant),
                                  [](vuerr::ElaborationList&) {});
    });
    // Neither the translator nor the component is passed in the call above; only the file, line
    // and constant are.
    EXPECT_EQ(error.translator, "mxlator_vu3710API");
    EXPECT_EQ(error.file, "vusdo/builders/FetchBuilders");
    EXPECT_EQ(error.component, "vu3710api");
    // The ordered data is there, and empty.
    EXPECT_TRUE(error.hasOrderedData);
    EXPECT_TRUE(error.entries.empty());
}

// The size passed in counts the terminating null, so a size of 4 leaves room for three characters.
TEST(FormatUsageNumber, HonoursTheCallersBufferSize) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // The full number has twenty digits, 18446744073709551615, and is cut to "184" rather than
    // written past the limit.
    vuerr::formatUsageNumber(buffer, 4, "%lu", std::numeric_limits<uint64_t>::max());
    EXPECT_STREQ(buffer, "184");
    // Index 4 is the first byte beyond the size given, so the 'x' from memset must survive there.
    EXPECT_EQ(buffer[4], 'x');
    vuerr::formatUsageNumber(buffer, sizeof buffer, "%li", int64_t{-42});
    EXPECT_STREQ(buffer, "-42");
}

}  // namespace
