/*
 * Checks the search for an error description across folders: the files of one directory, then a
 * language directory followed by its parent, and the mapping from language numbers to directory
 * names. Files are tried in the order the system lists them and the first description found wins.
 * A search that finds nothing leaves empty text and a zero status, while a missing directory or a
 * malformed file is reported as an error.
 */
#include "support/vuxlator/ErrorDescriptionSearch.h"

#include <dirent.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/vuxlator/Languages.h"
#include "support/vuxlator/TranslatorTesting.h"

namespace {

using vutest::errorDocument;
using vutest::OwnedStatus;
using vutest::parseContext;
using vutest::stringAt;

// An empty result can mean either no match or a failure, so callers look at the status to tell
// them apart.
std::string searchDir(const std::string& directory, int32_t code, OwnedStatus& status) {
    vuhtl::String out;
    vuxlator::findErrorDescriptionFromDir(directory.c_str(), code, out, status);
    return vutest::text(out);
}

// Names of the regular entries in the order the system lists them.
std::vector<std::string> listingOrder(const std::string& directory) {
    // The order of readdir is unspecified and not sorted, so a test cannot assume that a.txt comes
    // before b.txt.
    std::vector<std::string> names;
    if (DIR* dir = opendir(directory.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            // Leaves out "." and ".." along with hidden names.
            if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
        }
        closedir(dir);
    }
    return names;
}

TEST(ErrorDescriptionSearch, OnlyTxtAndErrFilesAreSearched) {
    vutest::TempDirectory dir;
    // Code 1 is in three files but only codes.err may answer, whatever the listing order; the
    // extension is compared with case, which rules out upper.TXT. Codes 2 and 3 exist only in
    // files that are passed over.
    dir.write("upper.TXT", errorDocument({{"1", "from TXT"}}));
    dir.write("other.xml", errorDocument({{"1", "from xml"}, {"2", "xml two"}}));
    dir.write("noextension", errorDocument({{"3", "no extension"}}));
    dir.write("codes.err", errorDocument({{"1", "from err"}}));
    dir.write("more.txt", errorDocument({{"4", "from txt"}}));
    OwnedStatus status;
    EXPECT_EQ(searchDir(dir.path(), 1, status), "from err");
    EXPECT_EQ(searchDir(dir.path(), 4, status), "from txt");
    EXPECT_EQ(searchDir(dir.path(), 2, status), "");
    EXPECT_EQ(searchDir(dir.path(), 3, status), "");
    EXPECT_EQ(status.code, 0) << status.json;
}

TEST(ErrorDescriptionSearch, TheFileListedFirstWins) {
    vutest::TempDirectory dir;
    dir.write("a.txt", errorDocument({{"7", "from a"}}));
    dir.write("b.txt", errorDocument({{"7", "from b"}}));
    const auto order = listingOrder(dir.path());
    // Guards order[0] below, since a directory that could not be opened gives an empty list.
    ASSERT_EQ(order.size(), 2u);
    OwnedStatus status;
    // The expected text is built from the first name listed: "b.txt" gives "b" and so "from b".
    EXPECT_EQ(searchDir(dir.path(), 7, status), "from " + order[0].substr(0, 1));
}

TEST(ErrorDescriptionSearch, MissingDirectoryFails) {
    vutest::TempDirectory dir;
    OwnedStatus status;
    const std::string missing = dir.file("absent");
    // Unlike a directory without a match, a directory that cannot be opened is an error.
    EXPECT_EQ(searchDir(missing, 1, status), "");
    EXPECT_EQ(status.code, vuerr::kResourceNotFound);
    const auto context = parseContext(status);
    EXPECT_EQ(stringAt(context["vuxlator_debug"], "debug"), "open dir failed");
    EXPECT_EQ(stringAt(context["vuxlator_debug"], "path"), missing);
    EXPECT_EQ(stringAt(context["internal_error"], "api"), "errno");
}

TEST(ErrorDescriptionSearch, ABrokenFileStopsTheSearch) {
    vutest::TempDirectory dir;
    // The entry has no closing tag, and the failure to read it becomes the result of the whole
    // directory search.
    dir.write("broken.txt", "<?xml version=\"1.0\"?>\n<vudocument>\n<vuerror code=\"1\">\n");
    OwnedStatus status;
    searchDir(dir.path(), 1, status);
    EXPECT_EQ(status.code, vuerr::kResourceNotFound);
}

// A stale link (to a removed file, or to itself) is passed over wherever the
// system lists it; the files around it are still searched.
TEST(ErrorDescriptionSearch, ABrokenLinkIsSkipped) {
    vutest::TempDirectory dir;
    dir.write("a.err", errorDocument({{"1", "from a"}}));
    dir.write("z.err", errorDocument({{"2", "from z"}}));
    // The target was never created, so opening m.err fails; n.err points to itself and can never
    // be resolved.
    ASSERT_EQ(symlink(dir.file("removed.err").c_str(), dir.file("m.err").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("n.err").c_str(), dir.file("n.err").c_str()), 0);
    OwnedStatus status;
    EXPECT_EQ(searchDir(dir.path(), 1, status), "from a");
    EXPECT_EQ(searchDir(dir.path(), 2, status), "from z");
    // No file holds code 3, so this search has to go through every entry, both links included. The
    // two lookups above may end before they reach a link.
    EXPECT_EQ(searchDir(dir.path(), 3, status), "");
    EXPECT_EQ(status.code, 0) << status.json;
}

TEST(ErrorDescriptionSearch, ErrorsDirectorySearchesTheLanguageThenItself) {
    vutest::TempDirectory dir;
    std::filesystem::create_directories(dir.file("French"));
    dir.write("French/fr.txt", errorDocument({{"1", "Un"}}));
    dir.write("root.txt", errorDocument({{"1", "One"}, {"2", "Two"}}));
    vuhtl::String out;
    OwnedStatus status;
    // The arguments after the directory are the code and then the language. Both files hold code 1
    // and the French one wins; code 2 is only in root.txt, which is tried second.
    vuxlator::findErrorDescriptionFromErrorsDir(dir.path().c_str(), 1, 1, out, status);
    EXPECT_EQ(vutest::text(out), "Un");
    vuxlator::findErrorDescriptionFromErrorsDir(dir.path().c_str(), 2, 1, out, status);
    EXPECT_EQ(vutest::text(out), "Two");
    EXPECT_EQ(status.code, 0) << status.json;

    // Without the language directory the search fails.
    vuxlator::findErrorDescriptionFromErrorsDir(dir.path().c_str(), 2, 2, out, status);
    // root.txt does hold code 2, but a missing language directory ends the search before the
    // parent is looked at.
    EXPECT_EQ(status.code, vuerr::kResourceNotFound);
}

TEST(ErrorDescriptionSearch, LanguageDirectoryNames) {
    // The position in this list is the language number.
    const char* expected[] = {"English", "French", "German", "Japanese", "Korean", "ChineseS"};
    for (int32_t language = 0; language < 6; ++language) {
        OwnedStatus status;
        EXPECT_STREQ(vuxlator::languageDirName(language, status), expected[language]);
    }
    // One below the range, the first past its end and the largest value of a byte. The name
    // returned is empty and not null, so only the status marks the failure.
    for (int32_t language : {-1, 6, 255}) {
        OwnedStatus status;
        EXPECT_STREQ(vuxlator::languageDirName(language, status), "");
        EXPECT_EQ(status.code, vuerr::kInvalidParameter);
        const auto context = parseContext(status);
        EXPECT_EQ(stringAt(context["vuxlator_debug"], "wserrorsparser"), "invalid language");
        EXPECT_EQ(context["vuxlator_debug"]["lang"].GetInt(), language);
    }
}

TEST(ErrorDescriptionSearch, StandardErrorsDirectoryIsUnderTheSharedFolder) {
    vutest::ShareTree share;
    vuhtl::String out;
    OwnedStatus status;
    vuxlator::getStandardErrorsDir(out, status);
    // No errors folder was written here: the function builds the path without requiring that it
    // exists.
    EXPECT_EQ(vutest::text(out), share.root() + "/errors");
}

}  // namespace
