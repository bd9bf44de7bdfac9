// This program plays the graphical host: it exports the host's language
// functions (it is linked with its symbols exported), so the auxiliary
// library's default error language follows the host's language.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "miivi/iviwrapper/IviWrapper.h"
#include "miivi/session/LanguageAccessor.h"
#include "support/vumxl/HostLanguage.h"

namespace {
// The host's language name, length-prefixed; tests change it and restore it.
const unsigned char* gHostLanguage = reinterpret_cast<const unsigned char*>("\x08" "Japanese");
}  // namespace

extern "C" __attribute__((visibility("default"))) const unsigned char* GetLangStr() {
    return gHostLanguage;
}

extern "C" __attribute__((visibility("default"))) int32_t PStrCmp(const unsigned char* a,
                                                                  const unsigned char* b) {
    if (a[0] != b[0]) return a[0] < b[0] ? -1 : 1;
    return std::memcmp(a + 1, b + 1, a[0]);
}

namespace {

class HostLanguage : public ::testing::Test {
  protected:
    void TearDown() override { gHostLanguage = kJapanese; }
    static constexpr const char* kJapaneseText = "\x08" "Japanese";
    const unsigned char* const kJapanese = reinterpret_cast<const unsigned char*>(kJapaneseText);
};

TEST_F(HostLanguage, TheHostsNameGivesTheTranslatorIndex) {
    struct Case {
        const char* name;
        int32_t index;
    };
    const Case cases[] = {
        {"\x07" "English", 0}, {"\x06" "French", 1}, {"\x06" "German", 2},
        {"\x08" "Japanese", 3}, {"\x06" "Korean", 4}, {"\x08" "ChineseS", 5},
        {"\x07" "Klingon", 0}, {"\x05" "Frenc", 0}, {"\x00", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + 1);
        gHostLanguage = reinterpret_cast<const unsigned char*>(c.name);
        EXPECT_EQ(vumxl::getHostLanguageIndex(), c.index);
    }
}

TEST_F(HostLanguage, IsTheDefaultErrorLanguageOfEverySession) {
    const miivi::IviWrapper none(0);
    const miivi::IviWrapper some(9);
    EXPECT_EQ(miivi::languageAccessor().languageFor(&none), 3);
    EXPECT_EQ(miivi::languageAccessor().languageFor(&some), 3);
}

}  // namespace
