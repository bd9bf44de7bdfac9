// The lists a session remembers with their members: found by parser and exact
// text, the one used least lately given up first, nothing kept that does not
// fit, all forgotten at once.
#include "vuDavuvCommon/RememberedLists.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace vuscopecommon {
namespace {

// Owns the names handed to remember.
struct Names {
    // The strings built here are not freed by the vector, so the destructor must do it.
    explicit Names(std::initializer_list<const char*> texts) {
        for (const char* text : texts) {
            vuerr::Status status;
            names.pushBack(vuhtl::String::constructFromCString(text, status), status);
        }
    }
    ~Names() {
        // Each string is freed before the vector's storage, since the loop reads the strings from
        // that storage.
        for (vuhtl::String& name : names) name.freeStorage();
        names.freeStorage();
    }
    vuhtl::Vector<vuhtl::String> names;
};

// The members find gives; findFirst, asked too, must find the same list and
// give its count and its first name (an empty text for a list of none).
std::vector<std::string> found(RememberedLists& lists, const void* parser, const char* list) {
    // The text "(unwritten)" and the count 99 match no expected result, so a findFirst that
    // reports success without filling both fails the checks below.
    char first[RememberedLists::kNamesCapacity] = "(unwritten)";
    std::size_t count = 99;
    const bool foundFirst = lists.findFirst(parser, list, first, count);
    RememberedLists::Members members;
    const bool foundAll = lists.find(parser, list, members);
    EXPECT_EQ(foundFirst, foundAll) << (list != nullptr ? list : "(null)");
    // A miss gives the one entry "(none)", which keeps it apart from a remembered list without
    // members, for which the result is empty.
    if (!foundAll) return {"(none)"};
    std::vector<std::string> names;
    for (std::size_t i = 0; i < members.count; ++i) names.emplace_back(members.name(i));
    EXPECT_EQ(count, names.size());
    EXPECT_EQ(std::string(first), names.empty() ? "" : names[0]);
    return names;
}

using Texts = std::vector<std::string>;

// Only the addresses of these two variables are used: they stand as the identity of two parsers,
// and the numbers are not read.
int kChannelParser = 1;
int kStreamParser = 2;

TEST(RememberedLists, AListIsFoundByItsParserAndExactText) {
    RememberedLists lists;
    EXPECT_EQ(found(lists, &kChannelParser, "0,1"), Texts{"(none)"});
    // The temporary Names frees its strings at the end of this statement, so the later finds
    // succeed only if remember took its own copy.
    lists.remember(&kChannelParser, "0,1", Names{"0", "1"}.names);
    lists.remember(&kChannelParser, "", Names{"0", "1", "2", "3"}.names);
    // The same text under another parser is a separate entry; with no names it must be found as an
    // empty list and not as a miss.
    lists.remember(&kStreamParser, "0,1", Names{}.names);
    EXPECT_EQ(found(lists, &kChannelParser, "0,1"), (Texts{"0", "1"}));
    EXPECT_EQ(found(lists, &kChannelParser, ""), (Texts{"0", "1", "2", "3"}));
    EXPECT_EQ(found(lists, &kStreamParser, "0,1"), Texts{});
    // No text is normalised before the comparison: an added space, a shorter or longer text and
    // another order each miss.
    for (const char* other : {"0,1 ", "0, 1", "0,", "0,10", "1,0"}) {
        EXPECT_EQ(found(lists, &kChannelParser, other), Texts{"(none)"}) << other;
    }
    EXPECT_EQ(found(lists, &kChannelParser, nullptr), Texts{"(none)"});
    EXPECT_EQ(found(lists, nullptr, "0,1"), Texts{"(none)"});
    // Remembering the same list again replaces its members.
    lists.remember(&kChannelParser, "0,1", Names{"1", "0"}.names);
    EXPECT_EQ(found(lists, &kChannelParser, "0,1"), (Texts{"1", "0"}));
}

// Four lists fit. Finding "0" counts as a use, so when "4" comes in as the fifth, "1" is given up
// and the other three stay.
TEST(RememberedLists, TheListUsedLeastLatelyMakesRoom) {
    RememberedLists lists;
    const char* texts[] = {"0", "1", "2", "3"};
    for (const char* text : texts) lists.remember(&kChannelParser, text, Names{text}.names);
    EXPECT_EQ(found(lists, &kChannelParser, "0"), Texts{"0"});  // "1" is now the oldest
    lists.remember(&kChannelParser, "4", Names{"4"}.names);
    EXPECT_EQ(found(lists, &kChannelParser, "1"), Texts{"(none)"});
    for (const char* text : {"0", "2", "3", "4"}) EXPECT_EQ(found(lists, &kChannelParser, text), Texts{text});
}

// Each limit is tried by itself: the length of the list text, the number of names and the room for
// all names together.
TEST(RememberedLists, WhatDoesNotFitIsNotKept) {
    RememberedLists lists;
    const std::string longText(RememberedLists::kTextCapacity, 'x');
    lists.remember(&kChannelParser, longText.c_str(), Names{"0"}.names);
    EXPECT_EQ(found(lists, &kChannelParser, longText.c_str()), Texts{"(none)"});
    // The capacity includes the terminating null, so a text of kTextCapacity characters is refused
    // and one character less is kept.
    const std::string fits(RememberedLists::kTextCapacity - 1, 'x');
    lists.remember(&kChannelParser, fits.c_str(), Names{"0"}.names);
    EXPECT_EQ(found(lists, &kChannelParser, fits.c_str()), Texts{"0"});

    Names many{};
    // The <= makes the loop add kMaxNames + 1 names, one more than may be kept.
    for (std::size_t i = 0; i <= RememberedLists::kMaxNames; ++i) {
        vuerr::Status status;
        many.names.pushBack(vuhtl::String::constructFromCString("0", status), status);
    }
    lists.remember(&kChannelParser, "many", many.names);
    EXPECT_EQ(found(lists, &kChannelParser, "many"), Texts{"(none)"});

    // This name alone has as many characters as the whole name buffer, so no room is left for its
    // terminator or for the "0" before it.
    const std::string longName(RememberedLists::kNamesCapacity, 'n');
    Names wide{"0", longName.c_str()};
    lists.remember(&kChannelParser, "wide", wide.names);
    EXPECT_EQ(found(lists, &kChannelParser, "wide"), Texts{"(none)"});
}

// Lists of two parsers are stored so that forget is seen to clear across parsers, not for one of
// them.
TEST(RememberedLists, ForgetDropsEveryList) {
    RememberedLists lists;
    lists.remember(&kChannelParser, "0", Names{"0"}.names);
    lists.remember(&kStreamParser, "default", Names{"default"}.names);
    lists.forget();
    EXPECT_EQ(found(lists, &kChannelParser, "0"), Texts{"(none)"});
    EXPECT_EQ(found(lists, &kStreamParser, "default"), Texts{"(none)"});
}

}  // namespace
}  // namespace vuscopecommon
