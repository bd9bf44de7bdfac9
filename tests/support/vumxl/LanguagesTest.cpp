/*
 * Checks the language tables used for messages: index to name, name to index, and index to parser
 * number. Valid indexes run from 0 to 5, and 6 stands for an invalid language.
 */
#include "support/vumxl/Languages.h"

#include <gtest/gtest.h>

#include "support/PlatformTesting.h"
#include "support/vuxlator/Languages.h"

namespace {

TEST(Languages, NamesByKind) {
    EXPECT_STREQ(vumxl::languageName(3, 0), "jp");
    EXPECT_STREQ(vumxl::languageName(3, 1), "jpn");
    EXPECT_STREQ(vumxl::languageName(3, 2), "Japanese");
    EXPECT_STREQ(vumxl::languageName(5, 7), "chs");
    EXPECT_STREQ(vumxl::languageName(9, 1), "zzz");
    EXPECT_STREQ(vumxl::languageName(6, 2), "Invalid");
    // Clamping keeps an invalid index recognisable as 6, while normalizing replaces it with
    // language 0.
    EXPECT_EQ(vumxl::clampLanguageIndex(4), 4u);
    EXPECT_EQ(vumxl::clampLanguageIndex(200), 6u);
    EXPECT_EQ(vumxl::normalizeLanguage(5), 5u);
    EXPECT_EQ(vumxl::normalizeLanguage(6), 0u);
}

TEST(Languages, FromNameIgnoresCaseWithinOneKind) {
    EXPECT_EQ(vuxlator::languageFromName("JPN", 1), 3u);
    EXPECT_EQ(vuxlator::languageFromName("de", 0), 2u);
    EXPECT_EQ(vuxlator::languageFromName("chinesES", 2), 5u);
    // "English" is a full name, so it is not found among the short names of kind 0.
    EXPECT_EQ(vuxlator::languageFromName("English", 0), 6u);
    EXPECT_EQ(vuxlator::languageFromName("zzz", 1), 6u);
    EXPECT_EQ(vuxlator::languageFromName("eng", 3), 6u);
    EXPECT_EQ(vuxlator::languageFromName(nullptr, 1), 6u);
}

TEST(Languages, ParserIndex) {
    vutest::OwnedStatus status;
    EXPECT_EQ(vuxlator::languageToParserIndex(0, status), 1);
    EXPECT_EQ(vuxlator::languageToParserIndex(5, status), 6);
    EXPECT_EQ(status.code, 0);
    // Parser numbers are the index plus one. An invalid index still returns 1, that of language 0,
    // so only the status tells the two apart.
    EXPECT_EQ(vuxlator::languageToParserIndex(6, status), 1);
    EXPECT_EQ(status.code, vuerr::kInvalidParameter);
    EXPECT_EQ(vutest::stringAt(vutest::parseContext(status)["vuxlator_debug"], "wserrorsparser"),
              "invalid language");
}

}  // namespace
