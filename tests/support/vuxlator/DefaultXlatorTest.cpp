/*
 * Checks the default translator, a record of function pointers that turns an error code into text
 * for a requested language. The helper describe() calls it the way a client would, while a
 * ShareTree supplies the folders of description files. A failed search in another language falls
 * back to English without leaving an error, so the status a caller sees tells only how the English
 * search went.
 */
#include "support/vuxlator/DefaultXlator.h"

#include <gtest/gtest.h>

#include <string>

#include "support/vuxlator/TranslatorTesting.h"

namespace {

using vutest::errorDocument;
using vutest::OwnedStatus;
using vutest::parseContext;
using vutest::stringAt;

// The returned buffer is held by XlatorText until its text has been copied. A null result becomes
// "<null>", which keeps it apart from an empty description.
std::string describe(int32_t code, uint32_t langAde, OwnedStatus& status) {
    vuxlator::Xlator& xlator = vuxlator::defaultXlator();
    vuxlator::XlatorText text(xlator.getStaticDesc(&xlator, code, langAde,
                                                   &vuxlator::reallocWithStatus, nullptr, &status));
    return text ? text.get() : "<null>";
}

TEST(DefaultXlator, RecordLayout) {
    vuxlator::Xlator& xlator = vuxlator::defaultXlator();
    EXPECT_EQ(xlator.structSize, 32u);
    EXPECT_NE(xlator.getStaticDesc, nullptr);
    // There is no dynamic description here, so a client has to test this pointer before calling
    // through it.
    EXPECT_EQ(xlator.getDynamicDesc, nullptr);
    OwnedStatus status;
    // Creation hands out the one shared record, not a new one, and gives null when the status
    // already holds an error.
    EXPECT_EQ(vuxlator::createDefaultXlator("vuxlator_default", "{}", status), &xlator);
    status.code = -1;
    EXPECT_EQ(vuxlator::createDefaultXlator("vuxlator_default", "{}", status), nullptr);
}

TEST(DefaultXlator, DescribesFromTheLanguageDirectory) {
    vutest::ShareTree share;
    share.write("errors/English/en.txt", errorDocument({{"-5", "English five"}}));
    share.write("errors/French/fr.txt", errorDocument({{"-5", "Cinq"}}));
    OwnedStatus status;
    // Both files describe -5, so the text alone shows which directory answered: 1 selects French
    // and 0 English.
    EXPECT_EQ(describe(-5, 1, status), "Cinq");
    EXPECT_EQ(describe(-5, 0, status), "English five");
    EXPECT_EQ(status.code, 0) << status.json;
}

TEST(DefaultXlator, FallsBackToEnglishWithoutError) {
    vutest::ShareTree share;
    share.write("errors/English/en.txt", errorDocument({{"-5", "English five"}}));
    // One status serves both lookups, so an error left by the failed Japanese search would show at
    // the end.
    OwnedStatus status;
    EXPECT_EQ(describe(-5, 3, status), "English five");  // no Japanese directory at all
    share.write("errors/Japanese/jp.txt", errorDocument({{"-6", "six"}}));
    EXPECT_EQ(describe(-5, 3, status), "English five");  // Japanese directory without the code
    EXPECT_EQ(status.code, 0) << status.json;
}

TEST(DefaultXlator, UnknownCodeGivesResourceNotFound) {
    vutest::ShareTree share;
    share.write("errors/English/en.txt", errorDocument({{"-5", "English five"}}));
    OwnedStatus status;
    EXPECT_EQ(describe(-77, 0x203, status), "<null>");
    EXPECT_EQ(status.code, vuerr::kResourceNotFound);
    const auto context = parseContext(status);
    const auto& debug = context["vuxlator_debug"];
    EXPECT_EQ(stringAt(debug, "vuxlator_defaultTranslator"), "couldn't find description for code");
    EXPECT_EQ(debug["code"].GetInt(), -77);
    // The request 0x203 holds language 3 in its low byte and 2 above it. The report says language
    // 0 because it comes from the English retry, while the 2 is kept.
    EXPECT_EQ(debug["lang"].GetInt(), 0);
    EXPECT_EQ(debug["ade"].GetInt(), 2);
}

TEST(DefaultXlator, OnlyTheEnglishSearchErrorReachesTheCaller) {
    vutest::ShareTree share;  // no errors directory at all
    OwnedStatus status;
    EXPECT_EQ(describe(-5, 1, status), "<null>");
    EXPECT_EQ(status.code, vuerr::kResourceNotFound);
    const auto context = parseContext(status);
    // The French search failed first, yet the path reported is the English one.
    EXPECT_EQ(stringAt(context["vuxlator_debug"], "path"), share.root() + "/errors/English");
}

}  // namespace
