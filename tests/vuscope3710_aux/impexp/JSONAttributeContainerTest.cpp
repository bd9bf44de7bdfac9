/*
 * Tests keyed access to a list of typed attributes, from the container itself up through facades
 * and iteration. The fixture owns the entry list; the container works on that same list, and the
 * factory and iterator reach entries through the container. Tests therefore add entries through
 * the container and can inspect or alter the list behind it. Failures are captured as a status
 * whose code, origin and entries are compared, except for value type mismatches, which surface as
 * std::bad_cast.
 */
#include "impexp/importexport/JSONAttributeContainer.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "impexp/importexport/JSONAttribute.h"
#include "impexp/importexport/JSONAttributeFacade.h"
#include "impexp/importexport/JSONAttributeFacadeFactory.h"
#include "impexp/importexport/JSONAttributeIterator.h"
#include "vuscope3710_aux/AuxTesting.h"

namespace {

using impexp::AttributeKey;

// The unsigned literal is above the int32_t maximum, so the cast yields the negative value that a
// status code carries.
constexpr int32_t kOutOfRange = static_cast<int32_t>(0xBFFA916Eu);
constexpr int32_t kNotFound = static_cast<int32_t>(0xBFFA000Cu);

class JSONAttributeContainerTest : public ::testing::Test {
  protected:
    // Declaration order matters here: the container is built on entries_ and the factory on
    // container_, so each must be constructed before the next and destroyed after it.
    impexp::AttributeEntryList entries_;
    impexp::JSONAttributeContainer container_{entries_};
    impexp::JSONAttributeFacadeFactory factory_{container_};
};

TEST_F(JSONAttributeContainerTest, KeyAtBeyondTheLastEntryRaises) {
    const auto empty = auxtest::raised([&] { container_.keyAt(0); });
    EXPECT_EQ(empty.code, kOutOfRange);
    EXPECT_EQ(empty.errorConstant, "vumxl::kErrorOutOfRange");
    EXPECT_EQ(empty.file, "impexp/importexport/JSONAttributeContainer");
    EXPECT_EQ(empty.line, 53);
    EXPECT_EQ(empty.entries,
              std::vector<std::string>{"comment:Index out of range for attributeVector."});

    container_.addAttribute({1, "CH0"}, 1, "A");
    container_.addAttribute({2, ""}, 5, "B");
    EXPECT_EQ(container_.keyAt(1), (AttributeKey{2, ""}));
    // With two entries the last valid index is 1, so an index equal to size() is already out of
    // range.
    EXPECT_EQ(auxtest::raised([&] { container_.keyAt(container_.size()); }).code, kOutOfRange);
}

// Adding never checks for duplicates. Lookup by key stops at the first match, so the second entry
// can be reached by index but not by key, whether through the container or a facade.
TEST_F(JSONAttributeContainerTest, EqualKeysMakeTwoEntriesAndKeyedAccessReachesTheFirst) {
    container_.addAttribute({7, "CH0"}, 1, "first");
    container_.addAttribute({7, "CH0"}, 1, "second");
    ASSERT_EQ(container_.size(), 2u);
    EXPECT_EQ(container_.keyAt(0), container_.keyAt(1));
    EXPECT_EQ(container_.getAttributeName({7, "CH0"}), "first");
    container_.setValue({7, "CH0"}, 42);
    int value = 0;
    container_.getValue({7, "CH0"}, value);
    EXPECT_EQ(value, 42);
    // The cast is unchecked and relies on type code 1 having created an int attribute. The value
    // still being absent proves that setValue stopped at the first entry.
    EXPECT_FALSE(static_cast<impexp::JSONAttribute<int>&>(entries_[1]).value().has_value());
    EXPECT_EQ(factory_.create({7, "CH0"})->getName(), "first");
}

TEST_F(JSONAttributeContainerTest, CodesOutsideTheValueTypesAddNothing) {
    // Unsupported codes are dropped silently, without a raised status, so a caller notices only
    // through size(). Code 12 lies between the accepted 11 and 13, which means that a plain range
    // check would not do.
    for (int32_t code : {0, 3, 6, 12, 14, 15}) container_.addAttribute({code, ""}, code, "x");
    EXPECT_EQ(container_.size(), 0u);
    for (int32_t code : {1, 2, 4, 5, 10, 11, 13}) container_.addAttribute({code, ""}, code, "x");
    ASSERT_EQ(container_.size(), 7u);
    for (int32_t code : {1, 2, 4, 5, 10, 11, 13}) {
        EXPECT_EQ(container_.getAttributeType({code, ""}), code);
        EXPECT_EQ(factory_.create({code, ""})->getType(), code);
    }
}

TEST_F(JSONAttributeContainerTest, KeysDifferInCaseAndBlanks) {
    container_.addAttribute({1, "CH0"}, 1, "A");
    EXPECT_TRUE(container_.hasAttribute({1, "CH0"}));
    // The channel part of a key is compared exactly: neither letter case nor a trailing blank is
    // normalised, and the numeric part must match as well.
    EXPECT_FALSE(container_.hasAttribute({1, "ch0"}));
    EXPECT_FALSE(container_.hasAttribute({1, "CH0 "}));
    EXPECT_FALSE(container_.hasAttribute({2, "CH0"}));
}

TEST_F(JSONAttributeContainerTest, ValuesAreTypedAndPresentOnlyOnceSet) {
    container_.addAttribute({5, ""}, 5, "text");
    std::string text = "old";
    const auto absent = auxtest::raised([&] { container_.getValue({5, ""}, text); });
    EXPECT_EQ(absent.code, static_cast<int32_t>(0xBFFA0000u));
    EXPECT_EQ(absent.entries, std::vector<std::string>{"kUsageTypeAttributeId=5/uint32_t"});
    // A failed read leaves the caller's variable untouched.
    EXPECT_EQ(text, "old");

    // Setting an empty string still counts as setting a value: the read that raised before now
    // succeeds and overwrites "old" with "".
    container_.setValue({5, ""}, std::string());
    container_.getValue({5, ""}, text);
    EXPECT_EQ(text, "");
    int number = 0;
    EXPECT_THROW(container_.getValue({5, ""}, number), std::bad_cast);
    EXPECT_THROW(container_.setValue({5, ""}, 1.5), std::bad_cast);

    // Key 6 was never added, so this reports a missing key, which has a different code from an
    // existing key without a value.
    const auto missing = auxtest::raised([&] { container_.getValue({6, ""}, number); });
    EXPECT_EQ(missing.code, kNotFound);
    EXPECT_EQ(missing.line, 73);
}

TEST_F(JSONAttributeContainerTest, DocumentFacadesFindTheirEntryByKey) {
    container_.addAttribute({3, "CH1"}, 4, "R");
    // Type code 4 goes with double. The dynamic cast gives null for a facade of another value
    // type, hence the assertion before it is used.
    auto facade = boost::dynamic_pointer_cast<impexp::IviAttributeInterface<double>>(
        factory_.create({3, "CH1"}));
    ASSERT_TRUE(facade);
    facade->setValue(0.25);
    EXPECT_EQ(facade->getValue(), 0.25);
    EXPECT_TRUE(facade->wasSetByUser());
    EXPECT_EQ(facade->getKey(), (AttributeKey{3, "CH1"}));

    const auto missing = auxtest::raised([&] { factory_.create({3, "CH2"}); });
    EXPECT_EQ(missing.code, kNotFound);
    EXPECT_EQ(missing.file, "impexp/importexport/JSONAttributeContainer");
    EXPECT_EQ(missing.line, 73);
    EXPECT_EQ(missing.entries, std::vector<std::string>{"kUsageTypeAttributeId=3/uint32_t"});

    // Built directly, a facade for an absent key is refused by its own constructor. Through the
    // factory the same key already fails in the container's lookup, so the reported origin
    // differs.
    const auto direct = auxtest::raised([&] {
        impexp::JSONAttributeFacade<double> orphan(container_, {3, "CH2"});
    });
    EXPECT_EQ(direct.file, "impexp/importexport/JSONAttributeFacade");
    EXPECT_EQ(direct.line, 53);
}

// An entry whose type code lies outside the value types, as only a broken
// entry list could hold.
class OddEntry : public impexp::IviAttributeBaseInterface {
  public:
    impexp::AttributeKey getKey() const override { return {9, ""}; }
    std::string getName() const override { return "odd"; }
    int32_t getType() const override { return 3; }
    bool wasSetByUser() const override { return true; }
};

TEST_F(JSONAttributeContainerTest, TheDocumentFactoryRefusesAnUnknownType) {
    // Pushing straight into the shared list bypasses addAttribute, which would have dropped type
    // code 3. The factory then finds the key but has no facade for the type.
    entries_.push_back(new OddEntry);
    const auto unknown = auxtest::raised([&] { factory_.create({9, ""}); });
    EXPECT_EQ(unknown.code, static_cast<int32_t>(0xBFFA9178u));
    EXPECT_EQ(unknown.errorConstant, "vumxl::kErrorSoftwareFault");
    EXPECT_EQ(unknown.file, "impexp/importexport/JSONAttributeFacadeFactory");
    EXPECT_EQ(unknown.line, 31);
    EXPECT_EQ(unknown.entries,
              std::vector<std::string>{"comment:Unknown type when creating attribute facade!"});
}

TEST_F(JSONAttributeContainerTest, TheIteratorWalksTheEntriesInOrder) {
    auto begin = impexp::JSONAttributeIterator::begin(container_, factory_);
    const auto end = impexp::JSONAttributeIterator::end(container_, factory_);
    EXPECT_TRUE(begin == end);
    const auto deref = auxtest::raised([&] { *end; });
    EXPECT_EQ(deref.code, kOutOfRange);
    EXPECT_EQ(deref.file, "impexp/importexport/JSONAttributeIterator");
    EXPECT_EQ(deref.line, 149);
    EXPECT_TRUE(deref.entries.empty());
    // A copy is needed because end is const; moving past the end raises just as dereferencing it
    // does.
    auto atEnd = end;
    EXPECT_EQ(auxtest::raised([&] { ++atEnd; }).code, kOutOfRange);

    container_.addAttribute({1, "CH0"}, 1, "A");
    container_.addAttribute({1, "CH1"}, 1, "A");
    container_.addAttribute({2, ""}, 13, "B");
    std::vector<AttributeKey> keys;
    // The end iterator was made while the container was empty, yet the loop visits three entries
    // added later. It thus cannot stand for a fixed index 0, or the loop would stop at once.
    for (auto it = impexp::JSONAttributeIterator::begin(container_, factory_); !(it == end); ++it) {
        keys.push_back((*it)->getKey());
    }
    EXPECT_EQ(keys, (std::vector<AttributeKey>{{1, "CH0"}, {1, "CH1"}, {2, ""}}));
}

}  // namespace
