/*
 * Checks a parser of semicolon-separated "tag:value" texts, comparing the status code, the raised
 * entries and the values read back with fixed expectations. The parser tests share one path: tags
 * are registered with addTag, a text is parsed strictly or not, and getters then look a value up
 * by its tag. Asking a getter before parsing is an error, so that order matters. The last tests
 * work one level up, on comma-separated option strings, from which the DriverSetup value or the
 * Language entry is taken. Tables drive most of this, with a fresh parser and status for each row.
 */
#include "vuslid/DriverSetupParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vuscope3710/vuslid/SidlTesting.h"

namespace vuslid {
namespace {

using testing::OwnedStatus;
using testing::readStatus;

// The literal is too large for int32_t, so it starts out unsigned. The cast turns it into the
// negative number that a status code holds, and the comparisons then have the same type on both
// sides.
constexpr int32_t kBadOptionValueCode = static_cast<int32_t>(0xBFFA004C);

// One row of the parse table. The entries are compared as a whole list, so an empty list together
// with an error code states that the error carries no entry, as for "Model:3710;;".
struct ParseCase {
    const char* name;
    // Registered in this order before the parse. Strict mode accepts these tags alone, while
    // non-strict mode also keeps unknown ones.
    std::vector<const char*> registered;
    const char* text;
    bool strict;
    int32_t code;
    std::vector<std::string> entries;  // "key=value" usages, "key" elaborations
};

// One trailing separator is tolerated, but a second leaves an empty item and is refused. Repeats
// are found ignoring case, also among unregistered tags, and are reported in the later spelling:
// "Model:a;MODEL:b" names MODEL. An item with no colon gives kSidlSetupNotParsed when it is the
// whole text, but kSidlTagWithoutValue when it follows a good entry. A value may hold a colon
// itself, since the first one ends the tag.
TEST(DriverSetupParser, ParsesOrRefusesEachText) {
    // Strict parsing with no registered tag gives -52003, a different code from that of a bad
    // text, but a blank text passes even then. Keep both rows when changing this, as they fix
    // which check comes first.
    const std::vector<ParseCase> cases = {
        {"trailing separator", {"Model"}, "Model:3710;", true, 0, {}},
        {"two trailing separators", {"Model"}, "Model:3710;;", true, kBadOptionValueCode, {}},
        {"blanks and case", {"Model"}, " model  :  3710", true, 0, {}},
        {"equal sign", {"Model"}, "Model=3710", true, kBadOptionValueCode,
         {"kSidlSetupContainsEqual"}},
        {"no colon", {"Model"}, "Model", true, kBadOptionValueCode, {"kSidlSetupNotParsed"}},
        {"repeated tag", {"Model"}, "Model:a;MODEL:b", true, kBadOptionValueCode,
         {"kSidlRepeatedTag=MODEL"}},
        {"repeated unknown tag", {}, "Foo:1;foo:2", false, kBadOptionValueCode,
         {"kSidlRepeatedTag=foo"}},
        {"unknown tag in strict mode", {"Model"}, "Foo:1", true, kBadOptionValueCode,
         {"kSidlInvalidTag=Foo"}},
        {"unknown tag kept", {"Model"}, "Foo:1", false, 0, {}},
        {"strict without tags", {}, "Model:1", true, -52003, {}},
        {"empty text, strict without tags", {}, "  \t ", true, 0, {}},
        // An entry without a value is named.
        {"empty value", {"Model"}, "Model: ;", true, kBadOptionValueCode,
         {"kSidlTagWithoutValue=Model"}},
        {"empty tag", {"Model"}, ":3710", true, kBadOptionValueCode, {}},
        {"tag without value", {"Model"}, "Model:", true, kBadOptionValueCode,
         {"kSidlTagWithoutValue=Model"}},
        {"second tag without value", {"Model", "BoardType"}, "Model:3710;BoardType:", true,
         kBadOptionValueCode, {"kSidlTagWithoutValue=BoardType"}},
        {"second tag without colon", {"Model", "BoardType"}, "Model:3710; BoardType ", true,
         kBadOptionValueCode, {"kSidlTagWithoutValue=BoardType"}},
        {"value holding a colon", {"VUBitfile"}, "VUBitfile:a:b", true, 0, {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Created per row because registered tags and parsed entries stay in the parser. A shared
        // one would refuse "Model" as a repeat on the second row that registers it.
        DriverSetupParser parser;
        OwnedStatus status;
        for (const char* tag : c.registered) parser.addTag(tag, status);
        // Registration and parsing use the same status. Checking it here makes sure that a code
        // seen later comes from parse, and a failure ends the whole test, not just this row.
        ASSERT_EQ(status.code, 0);
        parser.parse(c.text, c.strict, status);
        const auto raised = readStatus(status);
        EXPECT_EQ(raised.code, c.code);
        EXPECT_EQ(raised.entries, c.entries);
        // Rows expecting -52003 or 0 skip these checks, which hold for the bad-option error alone.
        if (c.code == kBadOptionValueCode) {
            EXPECT_EQ(raised.errorConstant, "ivierrors::ERR_BAD_OPTION_VALUE");
            EXPECT_EQ(raised.component, "vuscope3710");
            EXPECT_EQ(raised.translator, "mxlator_vuDavuv");
        }
    }
}

// Tags are trimmed when registered and compared ignoring case. " Model " is therefore stored so
// that "MODEL" counts as a repeat, and a tag of blanks is as empty as "".
TEST(DriverSetupParser, RegistersEachTagOnce) {
    DriverSetupParser parser;
    OwnedStatus status;
    parser.addTag(" Model ", status);
    EXPECT_EQ(status.code, 0);
    for (const char* refused : {"MODEL", "", "   "}) {
        // A new status per refusal, so that an error left by the previous tag cannot pass for this
        // one.
        OwnedStatus again;
        parser.addTag(refused, again);
        EXPECT_EQ(again.code, -52003) << refused;
    }
}

// A parser over a text with the given tags registered, parsed non-strictly.
struct Parsed {
    // The members below are constructed before this body runs, although they are declared after
    // it. EXPECT is used because a fatal assertion returns from its function and cannot stand in a
    // constructor. A failed setup is therefore reported while the test goes on.
    Parsed(const char* text, std::vector<const char*> tags = {}) {
        for (const char* tag : tags) parser.addTag(tag, status);
        parser.parse(text, false, status);
        EXPECT_EQ(status.code, 0);
    }
    DriverSetupParser parser;
    // Takes the outcome of registration and parsing. The tests give the getters a status of their
    // own, so the two are not mixed up.
    OwnedStatus status;
};

// Separates three outcomes. An unparsed parser gives -52003 even for a registered tag. After
// parsing, a registered tag missing from the text is no error: found is false and the value
// becomes 0. A tag neither registered nor present gives -52003 again.
TEST(DriverSetupParser, GettersKnowOnlyParsedOrRegisteredTags) {
    {
        DriverSetupParser unparsed;
        OwnedStatus status;
        unparsed.addTag("Model", status);
        // Starts as true so that the check below proves the getter wrote false.
        bool found = true;
        int32_t value = 5;
        unparsed.getInt32("Model", value, found, status);
        EXPECT_EQ(status.code, -52003);
        EXPECT_FALSE(found);
    }
    Parsed parsed("Model:3710", {"Model", "Priority"});
    OwnedStatus status;
    bool found = true;
    // Starts at 5, so the 0 expected for the unset "Priority" must have been written by the
    // getter.
    int32_t value = 5;
    parsed.parser.getInt32("Priority", value, found, status);  // registered, not set
    EXPECT_EQ(status.code, 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(value, 0);
    parsed.parser.getInt32("Missing", value, found, status);
    EXPECT_EQ(status.code, -52003);
    OwnedStatus emptyText;
    DriverSetupParser blank;
    blank.parseStrict("  ", emptyText);
    blank.getInt32("Model", value, found, emptyText);
    EXPECT_EQ(emptyText.code, -52003);
}

// "37100" needs six bytes with its NUL. With room for five, the call returns 6, the size needed,
// and leaves the buffer alone. With room for six it copies and returns 5, the length without the
// NUL. A null buffer of size 0 asks for the size. A buffer that is too small is no error, as the
// status stays 0 throughout.
TEST(DriverSetupParser, ValueStringFollowsTheBufferRule) {
    Parsed parsed("Model:37100");
    OwnedStatus status;
    bool found = false;
    char buffer[8] = "unset";
    // The tag asked for is trimmed and matched ignoring case, just as in registration.
    EXPECT_EQ(parsed.parser.getValueString(" model ", buffer, 5, found, status), 6);
    EXPECT_TRUE(found);
    EXPECT_STREQ(buffer, "unset");
    EXPECT_EQ(parsed.parser.getValueString("Model", buffer, 6, found, status), 5);
    EXPECT_STREQ(buffer, "37100");
    EXPECT_EQ(parsed.parser.getValueString("Model", nullptr, 0, found, status), 6);
    EXPECT_EQ(status.code, 0);
}

struct GetterCase {
    const char* value;
    int kind;  // 0 int32, 1 uint64, 2 boolean, 3 int64, 4 uint32
    int32_t code;
    const char* usage;  // expected usage entry on a refusal
};

// Covers both edges of the ranges: -2147483648 fits an int32 and -2147483649 does not.
// 18446744073709551617 is 2^64 + 1, which would come out as 1 if the digits were added up without
// an overflow check. A refusal quotes the text as it was given.
TEST(DriverSetupParser, TypedGettersNameTheRefusedValue) {
    const std::vector<GetterCase> cases = {
        {"2147483648", 0, kBadOptionValueCode, "kSidlNotInteger=2147483648"},
        {"-2147483649", 0, kBadOptionValueCode, "kSidlNotInteger=-2147483649"},
        {"-2147483648", 0, 0, nullptr},
        {"-1", 1, kBadOptionValueCode, "kSidlNotInteger=-1"},
        {"18446744073709551617", 1, kBadOptionValueCode, "kSidlNotInteger=18446744073709551617"},
        {"TRUE", 2, 0, nullptr},
        {"vi_false", 2, 0, nullptr},
        {"yes", 2, kBadOptionValueCode, "kSidlNotBoolean=yes"},
        {"-9223372036854775808", 3, 0, nullptr},
        {"4294967295", 4, 0, nullptr},
    };
    for (const GetterCase& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string text = std::string("Value:") + c.value;
        Parsed parsed(text.c_str());
        OwnedStatus status;
        bool found = false;
        // The converted numbers are dropped here, since this loop is about the code, the found
        // flag and the usage entry. Two of the conversions are checked by value after the loop.
        switch (c.kind) {
            case 0: { int32_t v; parsed.parser.getInt32("Value", v, found, status); break; }
            case 1: { uint64_t v; parsed.parser.getUInt64("Value", v, found, status); break; }
            case 2: { bool v; parsed.parser.getBoolean("Value", v, found, status); break; }
            case 3: { int64_t v; parsed.parser.getInt64("Value", v, found, status); break; }
            default: { uint32_t v; parsed.parser.getUInt32("Value", v, found, status); break; }
        }
        const auto raised = readStatus(status);
        EXPECT_EQ(raised.code, c.code);
        // Expected for refused values too: found tells that the tag is present, not that its value
        // could be converted.
        EXPECT_TRUE(found);
        if (c.usage) {
            EXPECT_EQ(raised.entries, std::vector<std::string>{c.usage});
        }
    }
    // Reads values back, and looks up "B" as "b" to show that getters ignore case in the tag.
    Parsed parsed("A:-2147483648;B:vi_TRUE");
    OwnedStatus status;
    bool found = false;
    int32_t a = 0;
    bool b = false;
    parsed.parser.getInt32("A", a, found, status);
    parsed.parser.getBoolean("b", b, found, status);
    EXPECT_EQ(a, INT32_MIN);
    EXPECT_TRUE(b);
}

// The words are matched ignoring case. A refused word still sets the output to a default, 1 for
// auto close and 0 for coexistence. The usage entry names the kind of behaviour asked for, not the
// tag "X" under which the word was found.
TEST(DriverSetupParser, BehaviourWordsMapToTheirCodes) {
    struct Case {
        const char* text;
        bool autoClose;
        int32_t value;
        int32_t code;
        const char* usage;
    };
    const Case cases[] = {
        {"X:never", true, 0, 0, nullptr},
        {"X:SameProcess", true, 1, 0, nullptr},
        {"X:ANYPROCESS", true, 2, 0, nullptr},
        {"X:Sometimes", true, 1, kBadOptionValueCode,
         "Invalid value for AutoCloseBehavior=Sometimes"},
        {"X:RespectAutoCloseBehavior", false, 0, 0, nullptr},
        {"X:allowsessionoverlapsameprocess", false, 1, 0, nullptr},
        {"X:Overlap", false, 0, kBadOptionValueCode,
         "Invalid value for CoexistenceBehavior=Overlap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Parsed parsed(c.text);
        OwnedStatus status;
        bool found = false;
        // No row expects -7, so an output that was left unwritten shows up.
        int32_t value = -7;
        if (c.autoClose)
            parsed.parser.getAutoCloseBehavior("X", value, found, status);
        else
            parsed.parser.getCoexistenceBehavior("X", value, found, status);
        const auto raised = readStatus(status);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(raised.code, c.code);
        if (c.usage) {
            EXPECT_EQ(raised.entries, std::vector<std::string>{c.usage});
        }
    }
}

// The value runs to the next comma, so the semicolons inside it are kept. Blanks after the equal
// sign stay, as in " Model:1", but a text without an equal sign is taken whole as the setup and
// loses its outer blanks. "Cache=DriverSetup=x" does not count, because there the name stands
// inside another option's value.
TEST(DriverSetupParser, ExtractsTheDriverSetupOption) {
    struct Case {
        const char* options;
        const char* expected;  // "<unchanged>" when the output keeps its text
    };
    const Case cases[] = {
        {"Simulate=1,DriverSetup=Model:3710;BoardType:PXIe,Cache=0", "Model:3710;BoardType:PXIe"},
        {"  Model:3710;BoardType:PXI  ", "Model:3710;BoardType:PXI"},
        {"Simulate=1, driversetup = Model:1", " Model:1"},
        {"Simulate=1,Cache=0", "<unchanged>"},
        {"", "<unchanged>"},
        // The name counts only where an option starts.
        {"Simulate=1,MyDriverSetup=x", "<unchanged>"},
        {"Cache=DriverSetup=x,DriverSetup=Model:1", "Model:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        DriverSetupParser parser;
        OwnedStatus status;
        // Preset so that an output left alone can be told from one set to an empty text.
        auto out = vuhtl::String::constructFromCString("<unchanged>", status);
        parser.extractDriverSetup(c.options, out, status);
        EXPECT_EQ(status.code, 0);
        EXPECT_STREQ(out.c_str(), c.expected);
    }
}

// The entry is cut together with the separator after it: "Model:3710;Language:fr;BoardType:PXI"
// becomes "Model:3710;BoardType:PXI". With no entry following, the separator before it stays, as
// in "Model:3710;". When Language was the sole entry, the DriverSetup option goes too, leaving
// "Simulate=1,". An entry without a value changes nothing and gives an empty language.
TEST(DriverSetupParser, TakesTheLanguageOutOfTheOptionString) {
    struct Case {
        const char* options;
        const char* language;
        const char* remaining;
    };
    const Case cases[] = {
        {"Simulate=1,DriverSetup=Language:fr", "fr", "Simulate=1,"},
        {"Simulate=1,DriverSetup=Model:3710;Language:fr;BoardType:PXI", "fr",
         "Simulate=1,DriverSetup=Model:3710;BoardType:PXI"},
        {"Simulate=1,DriverSetup=Model:3710;XLanguage:fr", "",
         "Simulate=1,DriverSetup=Model:3710;XLanguage:fr"},
        {"DriverSetup=Language : de ,Simulate=1", "de", "Simulate=1"},
        {"Language:ja", "ja", ""},
        {"Simulate=1,DriverSetup=Model:3710;Language:", "",
         "Simulate=1,DriverSetup=Model:3710;Language:"},
        // Options after the DriverSetup value survive the removal.
        {"Simulate=1,DriverSetup=Model:3710;Language:fr,Cache=0", "fr",
         "Simulate=1,DriverSetup=Model:3710;,Cache=0"},
        // Names count only at item starts.
        {"Simulate=1,DriverSetup=Model:MyLanguage;Language:fr", "fr",
         "Simulate=1,DriverSetup=Model:MyLanguage;"},
        {"Language=x,DriverSetup=Model:1;Language:fr;A:b", "fr",
         "Language=x,DriverSetup=Model:1;A:b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        DriverSetupParser parser;
        OwnedStatus status;
        vuhtl::String language;
        vuhtl::String remaining;
        parser.parseOptionString(c.options, language, &remaining, status);
        EXPECT_EQ(status.code, 0);
        EXPECT_STREQ(language.c_str(), c.language);
        EXPECT_STREQ(remaining.c_str(), c.remaining);
    }
}

// Text that is too long is cut without an error. The 40 letters of the language become 15 plus a
// NUL. Without its Language entry the option string still has 622 characters, of which 511 are
// kept.
TEST(DriverSetupParser, OptionBuffersAreBounded) {
    DriverSetupParser parser;
    OwnedStatus status;
    char language[DriverSetupParser::kLanguageBufferSize];
    char options[DriverSetupParser::kOptionsBufferSize];
    const std::string longOptions =
        "DriverSetup=Model:1;Language:" + std::string(40, 'x') + ";A:" + std::string(600, 'y');
    parser.parseOptionStringIntoBuffers(longOptions.c_str(), language, options, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(std::string(language), std::string(15, 'x'));
    EXPECT_EQ(std::string(options).size(), 511u);
    // A null option string counts as one without a language, and the options buffer may be null.
    // The language buffer still holds the letters of the call before, so the empty result must
    // have been written.
    parser.parseOptionStringIntoBuffers(nullptr, language, nullptr, status);
    EXPECT_STREQ(language, "");
}

}  // namespace
}  // namespace vuslid
