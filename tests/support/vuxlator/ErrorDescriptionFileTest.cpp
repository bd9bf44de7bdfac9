/*
 * Pins down the line-based format of the error description files by writing small documents and
 * looking up one code in each. The cases separate two outcomes: an absent code, or a file that
 * does not begin like such a document, gives empty text and a zero status, while a broken
 * structure, an unreadable code or a missing file gives kResourceNotFound with the reason under
 * vuxlator_debug. The number parser for the code attribute is also tested directly, since its
 * limits are hard to see through whole files.
 */
#include "support/vuxlator/ErrorDescriptionFile.h"

#include <gtest/gtest.h>

#include <string>

#include "support/vuxlator/TranslatorTesting.h"

namespace {

using vutest::OwnedStatus;
using vutest::parseContext;
using vutest::stringAt;

// One document, the code to look up and the text expected. An empty expected text means that
// nothing is found, which is still no error.
struct FileCase {
    const char* title;
    std::string content;
    int32_t code;
    std::string expected;
};

class ErrorDescriptionFileTest : public ::testing::Test {
  protected:
    // Each call overwrites the same file and starts from an empty output, so nothing carries over
    // between the rows of a table.
    std::string find(const std::string& content, int32_t code, OwnedStatus& status) {
        const std::string path = directory_.write("errors.txt", content);
        vuhtl::String out;
        vuxlator::findErrorDescriptionInFile(path.c_str(), code, out, status);
        return vutest::text(out);
    }

    vutest::TempDirectory directory_;
};

// The two opening lines that a document needs before its entries are looked at. Cases that vary
// these lines spell them out in full instead.
const std::string kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vudocument>\n";

TEST_F(ErrorDescriptionFileTest, FindsEntriesWithoutError) {
    // In the first row the body is "One\r\nTwo\r\nThree\r\n": inner line ends are kept as they are
    // and only the last is dropped. The code 0xBFFA0010 is above the largest int32_t and must
    // match the negative number with the same 32 bits, -1074135024. In the comment row, the entry
    // for 6 inside the comment must stay hidden, so the answer is "Six".
    const FileCase cases[] = {
        {"CRLF body joined, final CRLF trimmed",
         "<?xml version=\"1.0\"?>\r\n<vudocument>\r\n<vuerror code=\"5\">\r\nOne\r\nTwo\r\n"
         "Three\r\n</vuerror>\r\n</vudocument>\r\n",
         5, "One\r\nTwo\r\nThree"},
        {"hexadecimal code matches decimal request",
         kHeader + "<vuerror code=\"0x10\">\nSixteen\n</vuerror>\n", 16, "Sixteen"},
        {"driver-range code read without overflow",
         kHeader + "<vuerror code=\"0xBFFA0010\">\nInvalid value\n</vuerror>\n",
         static_cast<int32_t>(0xBFFA0010u), "Invalid value"},
        {"negative decimal code", kHeader + "<vuerror code=\"-52005\">\nBad\n</vuerror>\n", -52005,
         "Bad"},
        {"first matching entry wins",
         kHeader + "<vuerror code=\"1\">\nFirst\n</vuerror>\n<vuerror code=\"1\">\nSecond\n"
                   "</vuerror>\n",
         1, "First"},
        {"other entries are skipped",
         kHeader + "<vuerror code=\"1\">\nOne\n</vuerror>\n<vuerror code=\"2\">\nTwo\n</vuerror>\n",
         2, "Two"},
        {"tags compare ignoring case",
         "<?XML VERSION=\"1.0\"?>\n<VUDOCUMENT>\n<VUERROR CODE=\"3\">\nThree\n</VUERROR>\n", 3,
         "Three"},
        {"question mark before the closing bracket of the declaration",
         "<?xml version=\"1.0\"?>\n<vudocument>\n<vuerror code=\"4\">\nFour\n</vuerror>\n", 4,
         "Four"},
        {"comments are skipped, on one line or several",
         kHeader + "<vucomment> one line </vucomment>\n<vucomment>\n<vuerror code=\"6\">\n"
                   "hidden\n</vuerror>\n</vucomment>\n<vuerror code=\"6\">\nSix\n</vuerror>\n",
         6, "Six"},
        {"a one-line comment closes ignoring case",
         kHeader + "<VUCOMMENT> one line </VUCOMMENT>\n<vuerror code=\"6\">\nSix\n</vuerror>\n", 6,
         "Six"},
        {"no such entry", kHeader + "<vuerror code=\"1\">\nOne\n</vuerror>\n</vudocument>\n", 2,
         ""},
        {"entries after the end of the document are ignored",
         kHeader + "</vudocument>\n<vuerror code=\"7\">\nSeven\n</vuerror>\n", 7, ""},
        {"first line is not the XML declaration",
         "<vudocument>\n<vuerror code=\"8\">\nEight\n</vuerror>\n", 8, ""},
        {"second line is not the document", "<?xml version=\"1.0\"?>\n<vuerror code=\"8\">\n", 8,
         ""},
        {"leading whitespace hides a tag", kHeader + " <vuerror code=\"9\">\nNine\n</vuerror>\n", 9,
         ""},
        {"empty file", "", 1, ""},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.title);
        OwnedStatus status;
        EXPECT_EQ(find(c.content, c.code, status), c.expected);
        EXPECT_EQ(status.code, 0) << status.json;
    }
}

TEST_F(ErrorDescriptionFileTest, LongLinesAreReadInPieces) {
    // The pieces of a long line must be joined with nothing between them, and only the line end
    // after the last is removed.
    const std::string longLine(3000, 'x');
    OwnedStatus status;
    EXPECT_EQ(find(kHeader + "<vuerror code=\"1\">\n" + longLine + "\n</vuerror>\n", 1, status),
              longLine);
    EXPECT_EQ(status.code, 0);
}

// A document that must fail, with the exact reason expected in the report. The content is a
// std::string because one row holds a NUL byte.
struct BadFileCase {
    const char* title;
    std::string content;
    const char* debug;
};

TEST_F(ErrorDescriptionFileTest, MalformedDocumentsGiveResourceNotFound) {
    // All rows are searched for code 1. The entry for code 2 fails too, because skipping an entry
    // also depends on finding its closing tag. An unreadable code is an error and not merely an
    // entry that does not match.
    const BadFileCase cases[] = {
        {"line starting with NUL", kHeader + std::string("\0junk\n", 6),
         "Bad explanation file. Unidentified section heading !"},
        {"unterminated entry", kHeader + "<vuerror code=\"1\">\nOne\n",
         "Bad explanation file. Could not find the end of the status code definition !"},
        {"unterminated entry of another code", kHeader + "<vuerror code=\"2\">\nTwo\n",
         "Bad explanation file. Could not find the end of the status code definition !"},
        {"unreadable code", kHeader + "<vuerror code=\"abc\">\nx\n</vuerror>\n",
         "Could not successfully read the status data!"},
    };
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.title);
        OwnedStatus status;
        EXPECT_EQ(find(c.content, 1, status), "");
        EXPECT_EQ(status.code, vuerr::kResourceNotFound);
        const auto context = parseContext(status);
        // Fatal, so that the next line does not index a member that is absent; a failure here also
        // ends the remaining rows.
        ASSERT_TRUE(context.HasMember("vuxlator_debug")) << status.json;
        EXPECT_EQ(stringAt(context["vuxlator_debug"], "debug"), c.debug);
    }
}

TEST_F(ErrorDescriptionFileTest, UnreadableCodeReportsTheConversionResult) {
    OwnedStatus status;
    find(kHeader + "<vuerror code=\"zz\">\n", 1, status);
    const auto context = parseContext(status);
    ASSERT_TRUE(context["vuxlator_debug"].HasMember("sscanf")) << status.json;
    // The value follows sscanf, which returns the number of fields converted: "zz" yields none.
    EXPECT_EQ(context["vuxlator_debug"]["sscanf"].GetInt(), 0);
}

TEST_F(ErrorDescriptionFileTest, MissingFileGivesResourceNotFound) {
    OwnedStatus status;
    vuhtl::String out;
    const std::string path = directory_.file("absent.txt");
    // Called directly because the find() helper would first create the file.
    vuxlator::findErrorDescriptionInFile(path.c_str(), 1, out, status);
    EXPECT_EQ(status.code, vuerr::kResourceNotFound);
    const auto context = parseContext(status);
    EXPECT_EQ(stringAt(context["vuxlator_debug"], "debug"),
              "Could not open status explanations file");
    EXPECT_EQ(stringAt(context["vuxlator_debug"], "path"), path);
}

TEST(ReadEntryCode, ReadsLikePercentIThroughSixtyFourBits) {
    // Results follow sscanf: 1 for a number read, 0 when the text does not start with one, -1 when
    // it ends after nothing but spaces. The prefix picks the base, so "010" is 8. A value is read
    // in 64 bits and then cut to 32: 0x1FFFFFFFF keeps 0xFFFFFFFF, which is -1, and the long run
    // of nines, held at the 64-bit maximum, also ends in 32 set bits.
    struct {
        const char* text;
        int result;
        int32_t code;
    } const cases[] = {
        {"16\">", 1, 16},
        {"0x10\"", 1, 16},
        {"010\"", 1, 8},
        {"-52005\"", 1, -52005},
        {"0xBFFA9405\"", 1, static_cast<int32_t>(0xBFFA9405u)},
        {"0x1FFFFFFFF\"", 1, -1},
        {"99999999999999999999999\"", 1, -1},
        {"\"", 0, 0},
        {"   ", -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t code = 0;
        EXPECT_EQ(vuxlator::readEntryCode(c.text, code), c.result);
        // The code has a meaning only after a successful read; the zeros in the other rows are
        // placeholders and are not compared.
        if (c.result == 1) {
            EXPECT_EQ(code, c.code);
        }
    }
}

}  // namespace
