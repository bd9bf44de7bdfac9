// The export table's generator refuses malformed rows and a public header that
// no longer matches the table (the build's checks), and writes the argument
// shaping the fetch rows need: inserted constants and zeroed outputs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testing/GeneratorTesting.h"

namespace {

namespace fs = std::filesystem;
using vutest::readFile;

// Each test takes the committed table's text, whole, with rows appended or with one row replaced,
// and generate hands the result to the script as a file under directory_, so the table in the
// source tree is only read.
class ExportGenerator : public vutest::GeneratorTest {
  protected:
    ExportGenerator() : GeneratorTest("export-table") {}
    void SetUp() override {
        GeneratorTest::SetUp();
        table_ = readFile(fs::path(vutest::sourceDir()) / "src/vuscope3710/entrypoints/Exports.table");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // empty table.
        ASSERT_FALSE(table_.empty());
    }
    // Runs the generator on table with further arguments; its exit status, and
    // its error output in errors_.
    int generate(const std::string& table, const std::string& extra) {
        const fs::path tablePath = directory_ / "Exports.table";
        // The unnamed stream closes at the end of this statement, so the text is flushed before
        // the script opens the file.
        std::ofstream(tablePath) << table;
        // extra is appended as it stands, so callers quote the paths they put in it.
        return runScript("generate-export-table", "--table '" + tablePath.string() + "' " + extra);
    }
    std::string table_;
};

TEST_F(ExportGenerator, AcceptsTheTableAndTheCommittedHeader) {
    const std::string header = vutest::sourceDir() + "/include/vuDavuv3710.h";
    EXPECT_EQ(generate(table_, "--check-header '" + header + "'"), 0) << errors_;
}

TEST_F(ExportGenerator, RefusesMalformedRowsAndAStaleHeader) {
    // Must match the table's text exactly, spacing and newline included: it serves as the
    // duplicate row below and as the target of the later replace, which would throw if find
    // returned npos.
    const std::string row = "Abort  gate  abort\n  = Stops the acquisition in progress.\n";
    ASSERT_NE(table_.find(row), std::string::npos);
    // Each case adds one defect to the full table. Apart from the duplicate, the rows use the new
    // name Abort2, so that they are not refused for repeating Abort.
    const struct {
        const char* what;
        std::string table;
    } cases[] = {
        {"twice", table_ + row},
        {"no operation", table_ + "Abort2  gate\n  = x\n"},
        {"no documentation", table_ + "Abort2  gate  abort\n"},
        {"unknown argument", table_ + "Abort2  gate  abort(nothing)\n  = x\n"},
        {"bad parameter", table_ + "Abort2  gate  abort\n  = x\n  ViInt32\n"},
        {"a gate requiring a number", table_ + "Abort2  gate  abort(vi)\n  = x\n  required ViInt32 n = x\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(generate(c.table, "--symbols '" + (directory_ / "s").string() + "'"), 1) << c.what;
        EXPECT_FALSE(errors_.empty()) << c.what;
    }
    const std::string header = vutest::sourceDir() + "/include/vuDavuv3710.h";
    std::string changed = table_;
    // Only the documentation line differs, while name and operation stay the same, so this shows
    // that the header check covers the text of the comments too.
    changed.replace(changed.find(row), row.size(), "Abort  gate  abort\n  = Stops it.\n");
    EXPECT_EQ(generate(changed, "--check-header '" + header + "'"), 1);
    EXPECT_NE(errors_.find("vuDavuv3710.h"), std::string::npos) << errors_;
}

TEST_F(ExportGenerator, ShapesArgumentsWithConstantsAndZeroedOutputs) {
    // 1003 stands in the operation's argument list without being a parameter of the export, while
    // actual is a parameter that the operation never receives; the starred line is what makes the
    // gate zero it.
    const std::string rows =
        "FetchShaped  gate  fetchComplex(channelList,count,1003,waveform)\n"
        "  ViConstString channelList = channels\n"
        "  ViInt32 count = samples\n"
        "  ViReal64 waveform[] = samples out\n"
        "  ViInt32* actual = set to 0\n"
        "  * actual = 0\n"
        "  = A shaped row.\n";
    const fs::path gates = directory_ / "gates.cpp";
    ASSERT_EQ(generate(table_ + rows, "--gates '" + gates.string() + "'"), 0) << errors_;
    const std::string text = readFile(gates);
    EXPECT_NE(text.find("if (actual != nullptr) *actual = 0;"), std::string::npos);
    EXPECT_NE(text.find("driver.fetchComplex(vi, channelList, count, 1003, waveform)"), std::string::npos);
}

// A required single output of a gate row is checked after the driver object
// is found and before the operation, naming its position (vi is 1); the
// calls table marks it, and the header documents it.
TEST_F(ExportGenerator, ChecksRequiredOutputsOfGateRows) {
    const std::string rows =
        "ReadTwo  gate  readTwo\n"
        "  ViConstString channelList = channels\n"
        "  required ViInt32* first = first value\n"
        "  ViInt32* second = second value, may be null\n"
        "  = A row with a required output.\n";
    const fs::path gates = directory_ / "gates.cpp";
    const fs::path calls = directory_ / "calls.h";
    const fs::path header = directory_ / "header.h";
    ASSERT_EQ(generate(table_ + rows, "--gates '" + gates.string() + "' --calls '" + calls.string() +
                                          "' --header '" + header.string() + "'"),
              0)
        << errors_;
    const std::string text = readFile(gates);
    // The reported position counts vi: vi is 1, channelList 2 and first 3.
    const auto check = text.find("if (first == nullptr) return reportNullArgument(vi, 3, 0);");
    EXPECT_NE(check, std::string::npos) << text.substr(text.find("ReadTwo"));
    EXPECT_LT(check, text.find("return driver.readTwo(vi, channelList, first, second);"));
    EXPECT_EQ(text.find("if (second == nullptr)"), std::string::npos);
    // Here positions leave vi out, so first is 2 and its bit is 1 << (2 - 1) = 0x2; second, at
    // position 3, would add 0x4 if it were required.
    EXPECT_NE(readFile(calls).find("vuDavuv3710_ReadTwo(vi, filler.template make<ViConstString>(1), "
                                   "filler.template make<ViInt32*>(2), filler.template make<ViInt32*>(3)); },\n"
                                   "     0x2ull},"),
              std::string::npos);
    EXPECT_NE(readFile(header).find("first value (required)"), std::string::npos);
}

}  // namespace
