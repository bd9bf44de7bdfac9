/*
 * Checks how an error status is turned into raw text, and how single report items are formatted or
 * refused. A fake translator, registered in the local registry as "test_fake", hands back the
 * context's own "fake_json1" member, so a test controls the items to be formatted through the
 * context text alone. Most tests go through render(), which builds the status to translate from a
 * code and a context and reports failures in a second status. Failing cases are judged by the JSON
 * that this second status carries.
 */
#include "support/vuxlator/json1/Formatting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/status/jsonz.h"
#include "support/vuxlator/ContextJson.h"
#include "support/vuxlator/Registration.h"
#include "support/vuxlator/TranslatorTesting.h"

namespace {

using vutest::ContextStatus;
using vutest::OwnedStatus;
using vutest::parseContext;
using vutest::stringAt;

// A translator whose static description is "Static <code>" (two lines for code
// 2) and whose dynamic description is the context's "fake_json1" member.
char* copyText(const std::string& text, vuxlator::AllocateFn allocate, void* context,
               vuStatus* status) {
    // The null first argument asks for a new block, as with realloc. One byte is added for the
    // terminating null, and a null result is passed on to the caller without a copy.
    auto* buffer = static_cast<char*>(allocate(nullptr, text.size() + 1, context, status));
    if (buffer != nullptr) std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

char* fakeStatic(vuxlator::Xlator*, int32_t code, uint32_t, vuxlator::AllocateFn allocate,
                 void* context, vuStatus* status) {
    return copyText(code == 2 ? "Line one\nLine two" : "Static " + std::to_string(code), allocate,
                    context, status);
}

char* fakeDynamic(vuxlator::Xlator*, const char* json, uint32_t, const char*,
                  vuxlator::AllocateFn allocate, void* context, vuStatus* status) {
    // The found value points into the JSON text itself, so the slice up to endOfValue is still raw
    // JSON, quotes and escapes included. Contexts without the member get two empty lists, so that
    // asking for a dynamic description still yields a well-formed document.
    const char* value = jsonz_findMember(json, "fake_json1");
    const std::string text = value != nullptr ? std::string(value, vuxlator::endOfValue(value))
                                              : R"({"dynamic":[],"debug":[]})";
    return copyText(text, allocate, context, status);
}

// A static object: createFake gives out the same address for each request, so nothing may free it.
vuxlator::Xlator gFake = {32, nullptr, &fakeStatic, &fakeDynamic};

vuxlator::Xlator* createFake(const char*, const char*, vuerr::Status&) {
    return &gFake;
}

// Links the fake into the process-wide registry during static initialization, before a test runs.
// The name must match the "translator" member of the contexts below.
vuxlator::Registration gFakeRegistration(vuxlator::localRegistry(), "test_fake", "{}", &createFake);

// Each call uses a new session, so no translator found by an earlier call is reused. The default
// code 1 gives the static text "Static 1".
std::string render(const char* context, uint32_t flags, OwnedStatus& status, int32_t code = 1) {
    vuxlator::Session session;
    ContextStatus error(code, context);
    vuhtl::String out;
    // The error to translate and the status that receives failures are separate objects: the first
    // is input, the second must stay at 0 when rendering works.
    vuxlator::json1::translateErrStatusToRawText(session, error, 0, flags, out, status);
    return vutest::text(out);
}

// The items are pasted in unquoted, so they must be the text of a JSON value. The debug list is
// always the same and would show up as "Line: 12" if the debug section were rendered.
std::string withItems(const std::string& items) {
    return R"({"translator":"test_fake","fake_json1":{"dynamic":)" + items +
           R"(,"debug":[{"type":"usage","key":"Line","value":"12"}]}})";
}

// Fixes the separators between the static text and the items. A blank line normally stands between
// them, but an elaboration that comes first follows after a single line feed: "Static
// 1\nBecause.\nK: V". A trailing empty item leaves no line feed at the end, a missing value still
// prints "Alone: ", and an empty object counts as an empty list, both as a value and in place of
// the items.
TEST(StatusFormatting, ItemsInPlainText) {
    struct {
        const char* title;
        std::string items;
        std::string expected;
    } const cases[] = {
        {"usage", R"([{"type":"usage","key":"Key","value":"Value"}])", "Static 1\n\nKey: Value"},
        {"list value", R"([{"type":"usage","key":"Key","value":["a","b","c"]}])",
         "Static 1\n\nKey: a, b, c"},
        {"elaboration joins without a line feed",
         R"([{"type":"elaboration","value":"Because."},{"type":"usage","key":"K","value":"V"}])",
         "Static 1\nBecause.\nK: V"},
        {"header and empty", R"([{"type":"header","value":"Head"},{"type":"empty"}])",
         "Static 1\n\nHead"},
        {"key without value", R"([{"type":"usage","key":"Alone"}])", "Static 1\n\nAlone: "},
        {"escaped texts", R"([{"type":"usage","key":"K\u00e9","value":"a\"b\/c"}])",
         "Static 1\n\nK\xC3\xA9: a\"b/c"},
        {"empty list from the scripts' encoder", R"([{"type":"usage","key":"K","value":{}}])",
         "Static 1\n\nK: "},
        {"no items at all", R"({})", "Static 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        OwnedStatus status;
        // Flags 3 are static (1) plus dynamic (2), so the debug item that withItems adds must not
        // appear in the text.
        EXPECT_EQ(render(withItems(c.items).c_str(), 3, status), c.expected);
        EXPECT_EQ(status.code, 0) << status.json;
    }
}

// Bit 1 selects the static text, 2 the dynamic items and 4 the debug items; 7 is all three, in
// this order with a blank line between them. The high bit in 0x40000003 changes nothing: the
// result is the same as for 3.
TEST(StatusFormatting, SectionsFollowTheFlags) {
    const std::string context = withItems(R"([{"type":"usage","key":"K","value":"V"}])");
    struct {
        uint32_t flags;
        const char* expected;
    } const cases[] = {
        {1, "Static 1"},
        {2, "K: V"},
        {4, "Line: 12"},
        {7, "Static 1\n\nK: V\n\nLine: 12"},
        {0x40000003, "Static 1\n\nK: V"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        OwnedStatus status;
        EXPECT_EQ(render(context.c_str(), c.flags, status), c.expected);
    }
}

// Shows that "nested_error" may be one object or an array of objects, and that each level adds
// three spaces: code 2 gets three, codes 3 and 4 below it get six. Every line of a text is
// indented, which is why the texts for 2 and 4 have two lines, while the blank lines between
// errors stay bare.
TEST(StatusFormatting, NestedErrorsAreIndentedPerLevel) {
    const char* context =
        R"({"translator":"test_fake","nested_error":{"code":2,"translator":"test_fake",)"
        R"("nested_error":[{"code":3,"translator":"test_fake"},{"code":4}]}})";
    vutest::ShareTree share;
    // Code 4 names no translator, so its text has to come from an error description file in the
    // shared folder.
    share.write("errors/English/e.txt", vutest::errorDocument({{"4", "Four\nlines"}}));
    OwnedStatus status;
    // Flags 9 are static (1) plus nested errors (8).
    EXPECT_EQ(render(context, 9, status),
              "Static 1\n\n   Line one\n   Line two\n\n      Static 3\n\n      Four\n      lines");
    EXPECT_EQ(status.code, 0) << status.json;
    // Without the nested-errors flag only the first level is rendered.
    EXPECT_EQ(render(context, 1, status), "Static 1");
}

// All four flags are set, yet a context without a translator adds nothing to the static text. The
// line feeds around "Seven" in the file are stripped.
TEST(StatusFormatting, WithoutTranslatorOnlyTheStaticDescriptionIsRendered) {
    vutest::ShareTree share;
    share.write("errors/English/e.txt", vutest::errorDocument({{"7", "\nSeven\n"}}));
    OwnedStatus status;
    EXPECT_EQ(render(R"({"file":"a.cpp","line":3})", 15, status, 7), "Seven");
    // With a null context the status keeps no JSON of its own, and the result must be the same as
    // for a context without a translator.
    EXPECT_EQ(render(nullptr, 15, status, 7), "Seven");
    EXPECT_EQ(status.code, 0) << status.json;
}

TEST(StatusFormatting, CodeZeroRendersNothing) {
    vuxlator::Session session;
    vuerr::Status ok;
    vuhtl::String out;
    OwnedStatus status;
    vuxlator::json1::translateErrStatusToRawText(session, ok, 0, 15, out, status);
    EXPECT_TRUE(out.empty());
}

// A nested error must be an object or an array of objects. The number 5 and the string "x" break
// this in two places, and each is reported under its own member name. In the second case a valid
// element comes first, so the check has to reach every element.
TEST(StatusFormatting, InvalidNestedErrors) {
    struct {
        const char* context;
        const char* member;
        int kind;
    } const cases[] = {
        {R"({"translator":"test_fake","nested_error":5})", "jsonz_type", 3},
        {R"({"translator":"test_fake","nested_error":[{"code":2,"translator":"test_fake"},"x"]})",
         "invalid json_type", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.context);
        OwnedStatus status;
        // The returned text is ignored; only the report in status counts here.
        render(c.context, 9, status);
        EXPECT_EQ(status.code, vuerr::kInvalidParameter);
        const auto parsed = parseContext(status);
        // Stops the test if the member is missing, because the next line reads it.
        ASSERT_TRUE(parsed["vuxlator_debug"].HasMember(c.member)) << status.json;
        EXPECT_EQ(parsed["vuxlator_debug"][c.member].GetInt(), c.kind);
        // The report quotes the whole context, not just the part that was wrong.
        EXPECT_EQ(stringAt(parsed["vuxlator_debug"], "json"), c.context);
    }
}

// Wraps the innermost context 60 times from the inside out, which gives 61 levels. Levels beyond
// the limit are dropped without an error. The test shows a limit only while kMaxNestedErrorDepth
// is below 60.
TEST(StatusFormatting, NestingDepthIsCapped) {
    std::string context = R"({"translator":"test_fake"})";
    for (int level = 0; level < 60; ++level)
        context = R"({"code":9,"translator":"test_fake","nested_error":)" + context + "}";
    OwnedStatus status;
    const std::string text = render(context.c_str(), 9, status);
    EXPECT_EQ(status.code, 0) << status.json;
    size_t levels = 0;
    // No code used here is 2, so every rendered level holds the word "Static" exactly once and
    // counting it counts the levels.
    for (size_t at = text.find("Static"); at != std::string::npos; at = text.find("Static", at + 1))
        ++levels;
    // One more than the limit, since the outermost error is not itself nested.
    EXPECT_EQ(levels, vuxlator::json1::kMaxNestedErrorDepth + 1);
}

// Calls the item formatter directly with an output that already has text in it. A wrong value gets
// the same message whether it stands alone or inside a list, and an escaped null character is
// refused as well.
TEST(StatusFormatting, InvalidItems) {
    struct {
        const char* items;
        const char* message;
    } const cases[] = {
        {R"(["text"])", "json1 dynamic object invalid. each array item must be an object"},
        {R"([{"type":"usage","key":"K","value":5}])",
         "json1 dynamic object invalid. value can only be string"},
        {R"([{"type":"usage","key":"K","value":["a",true]}])",
         "json1 dynamic object invalid. value can only be string"},
        {R"([{"type":"usage","key":"K","value":"\u0000"}])",
         "json1 dynamic object invalid. something's wrong with value item"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        OwnedStatus status;
        vuhtl::String out;
        out.assignCString("kept", status);
        // One nearly empty row is enough, since every call is expected to fail and no styled text
        // is compared.
        static const vuxlator::json1::ItemStyle kStyle = {
            "\n", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
        static const vuxlator::json1::ItemStyleRow kRows[] = {{nullptr, &kStyle}};
        // Puts a valid item before the bad one; c.items + 1 skips the opening bracket. For example
        // ["text"] becomes [{"type":"usage","key":"A","value":"B"},"text"]. Without the valid item
        // the test could not tell whether text formatted before the failure is held back.
        const std::string items =
            std::string(R"([{"type":"usage","key":"A","value":"B"},)") + (c.items + 1);
        vuxlator::json1::formatDynamicReportItems(kRows, items.c_str(), out, status);
        EXPECT_EQ(status.code, vuerr::kInvalidParameter);
        EXPECT_EQ(stringAt(parseContext(status)["vuxlator_debug"], "formatDynamicReportItems"),
                  c.message);
        EXPECT_EQ(vutest::text(out), "kept");  // nothing appended after a failure
    }
}

}  // namespace
