/*
 * Tests the path from an error status to readable text: the translator named in the JSON context
 * is tried, then the static description files, and finally the failure's own context is given as
 * text. The ShareTree objects supply the description files, so each test decides what can be
 * found. The last test runs a list of codes against the shipped files.
 */
#include "support/vumxl/Translate.h"

#include <gtest/gtest.h>

#include <string>

#include "support/vumxl/CodeMapping.h"
#include "support/vuxlator/TranslatorTesting.h"

namespace translate_test {

namespace {

using vutest::ContextStatus;
using vutest::OwnedStatus;

constexpr int32_t code(uint32_t bits) {
    return static_cast<int32_t>(bits);
}

std::string translate(const vuStatus& error, uint32_t langAde, uint32_t flags, OwnedStatus& status,
                      const std::string& before = "") {
    vuhtl::String out;
    // The output starts with the caller's earlier text, so a test can tell whether the translation
    // left it alone or added to it.
    out.assignCString(before.c_str(), status);
    vumxl::translateStatusToText(error, langAde, flags, out, status);
    return vutest::text(out);
}

TEST(TranslateStatusToText, CodeZeroLeavesTheTextAlone) {
    OwnedStatus ok;
    OwnedStatus status;
    EXPECT_EQ(translate(ok, 0, 15, status, "unchanged"), "unchanged");
    EXPECT_EQ(status.code, 0);
}

TEST(TranslateStatusToText, UnloadableTranslatorStillGivesTheStaticDescription) {
    vutest::ShareTree share;
    share.write("errors/English/e.txt", vutest::errorDocument({{"-52006", "Not found."}}));
    share.write("errors/French/f.txt", vutest::errorDocument({{"-52006", "Introuvable."}}));
    ContextStatus error(-52006, R"({"translator":"mxlator_not_here","file":"a.cpp"})");
    OwnedStatus status;
    EXPECT_EQ(translate(error, 1, 0x4000000F, status), "Introuvable.");
    // No files were written for language 2, so the English description is used in its place.
    EXPECT_EQ(translate(error, 2, 0x4000000F, status), "Not found.");
    // The translator that could not be loaded is not reported as long as some description was
    // found.
    EXPECT_EQ(status.code, 0) << status.json;
}

TEST(TranslateStatusToText, WhenEverythingFailsTheFailureContextIsReported) {
    vutest::ShareTree share;  // no description anywhere
    ContextStatus error(-52006, R"({"translator":"mxlator_not_here"})");
    OwnedStatus status;
    const std::string alone = translate(error, 0, 15, status);
    EXPECT_EQ(status.code, vuerr::kResourceNotFound);
    ASSERT_NE(status.json, nullptr);
    EXPECT_EQ(alone, status.json);

    // A new status is needed, as the first now holds an error and assignCString would do nothing
    // with it.
    OwnedStatus again;
    const std::string appended = translate(error, 0, 15, again, "Earlier text");
    ASSERT_NE(again.json, nullptr);
    // Earlier text is kept and set off from the failure context by a blank line.
    EXPECT_EQ(appended, std::string("Earlier text\n\n") + again.json);
}

// Every code the stack raises so far has a description in the shipped files,
// through the default translator and through the library's script translator.
TEST(TranslateStatusToText, ShippedFilesDescribeEveryRaisedCode) {
    vutest::ShareTree share;
    share.installShippedFiles();
    const int32_t codes[] = {
        -52000,
        -52002,
        -52003,
        -52005,
        -52006,
        -52007,
        -52008,
        -52010,
        -52013,
        -52015,
        -52016,
        -52027,
        -52029,
        code(0xBFFA4001u),
        code(0xBFFA4009u),
        code(0xBFFA000Cu),
        code(0xBFFA000Du),
        code(0xBFFA0010u),
        code(0xBFFA0014u),
        code(0xBFFA9126u),
        code(0xBFFA90B1u),
        code(0xBFFA2003u),
        code(0xBFFA8117u),
        code(0xBFFA000Fu),
        code(0xBFFA0011u),
        code(0xBFFA4003u),
        code(0xBFFA4074u),
        code(0xBFFA4075u),
        code(0xBFFA40B8u),
        code(0xBFFA90E8u),
        code(0xBFFA9178u),
    };
    const char* contexts[] = {R"({"file":"a.cpp"})", R"({"translator":"mxlator_vu3710API"})"};
    for (const char* context : contexts) {
        for (const int32_t raw : codes) {
            // Each code is tried raw and mapped, since either form may reach the translator:
            // -52000 also appears as 0xBFFA9400. Codes that mapping leaves alone are simply tried
            // twice.
            for (const int32_t value : {raw, vumxl::mapErrorCode(raw)}) {
                SCOPED_TRACE(std::string(context) + " " + std::to_string(value));
                ContextStatus error(value, context);
                OwnedStatus status;
                const std::string text = translate(error, 3, 1, status);
                EXPECT_EQ(status.code, 0) << status.json;
                EXPECT_FALSE(text.empty());
                // The placeholder is non-empty text, so the check above alone would let a code
                // without a description pass.
                EXPECT_NE(text, "Error description not found");
            }
        }
    }
    ContextStatus nan(code(0xBFFA9126u), R"({"translator":"mxlator_vu3710API"})");
    OwnedStatus status;
    // The code is raised for NaN, out-of-range vertical settings, values outside
    // an allowed list, couplings and grant times: the description holds for
    // each (the NaN comment travels in the error context).
    EXPECT_EQ(translate(nan, 0, 1, status), "The value is not valid for this setting.");
}

}  // namespace

}  // namespace translate_test
