// The run-time table generator accepts the entry lists as they stand and fails
// clearly when a generic entry has neither a counterpart export nor widths.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/GeneratorTesting.h"

namespace {

namespace fs = std::filesystem;
using vutest::readFile;

// table without the row name and its indented lines.
std::string withoutRow(const std::string& table, const std::string& name) {
    std::istringstream in(table);
    std::string out, line;
    bool skipping = false;
    while (std::getline(in, line)) {
        // Only a line whose first character is not white space opens a row, so empty and indented
        // lines keep the current skipping state and go or stay with the row above them. The cast
        // matters because isspace is undefined for negative char values.
        if (!line.empty() && !std::isspace(static_cast<unsigned char>(line[0])))
            skipping = line.rfind(name + " ", 0) == 0;
        if (!skipping) out += line + "\n";
    }
    return out;
}

// Every test alters copies of the two tables in memory and hands them to generate, so the source
// tree is only read.
class RuntimeTableGenerator : public vutest::GeneratorTest {
  protected:
    RuntimeTableGenerator() : GeneratorTest("runtime-tables") {}
    void SetUp() override {
        GeneratorTest::SetUp();
        source_ = vutest::sourceDir();
        exports_ = readFile(source_ / "src/vuscope3710/entrypoints/Exports.table");
        widths_ = readFile(source_ / "src/vuscope3710/entrypoints/NoCounterpartWidths.table");
        // An empty exports table would let the failure tests pass for the wrong reason. A fatal
        // failure in SetUp also keeps the test body from running.
        ASSERT_FALSE(exports_.empty());
        // The stream is a temporary that closes at the end of the statement, so the record is on
        // disk before the generator is started.
        std::ofstream(directory_ / "records.txt") << "@@OP ENGINE @ ViStatus @ Ivi_LockSession @ "
                                                     "(ViSession vi, ViBoolean* callerHasLock)\n";
    }
    // Runs the generator over the exports table and widths given; its exit
    // status, and its error output in errors_.
    int generate(const std::string& exports, const std::string& widths) {
        // Opening the file truncates it, so a test can call generate several times and each run
        // sees only the tables of that call.
        std::ofstream(directory_ / "Exports.table") << exports;
        std::ofstream(directory_ / "Widths.table") << widths;
        // Only the exports and widths vary between runs; the entry list and the no-counterpart
        // list come straight from the source tree.
        return runScript(
            "generate-runtime-tables",
            "--ivi-records '" + (directory_ / "records.txt").string() + "' --generic-list '" +
                (source_ / "platform/vuscope/functions.list").string() + "' --no-counterpart '" +
                (source_ / "platform/vuscope/no_counterpart.list").string() + "' --widths '" +
                (directory_ / "Widths.table").string() + "' --exports '" +
                (directory_ / "Exports.table").string() + "' --output-dir '" +
                (directory_ / "out").string() + "'");
    }

    fs::path source_;
    std::string exports_;
    std::string widths_;
};

TEST_F(RuntimeTableGenerator, AcceptsTheListsAsTheyStand) {
    ASSERT_EQ(generate(exports_, widths_), 0) << errors_;
    const std::string header = readFile(directory_ / "out/VUDavuvLibrary.h");
    EXPECT_NE(header.find("kEntryCount = 183"), std::string::npos);
    // This entry is declared with bare types and numbered parameters, while
    // vuDavuv_ConfigureVertical below takes its type from the export through decltype and so
    // follows any change of that signature.
    EXPECT_NE(
        header.find(
            "virtual ViStatus vuDavuv_init(void* p1, ViUInt16 p2, ViUInt16 p3, void* p4) = 0;"),
        std::string::npos);
    EXPECT_NE(header.find("decltype(&::vuDavuv3710_ConfigureVertical) vuDavuv_ConfigureVertical"),
              std::string::npos);
}

TEST_F(RuntimeTableGenerator, FailsNamingAnEntryWhoseCounterpartIsMissing) {
    // The entry stays in the generic list but loses its export row, and the widths given are the
    // unaltered ones, so nothing is left to declare it from.
    EXPECT_EQ(generate(withoutRow(exports_, "ConfigureVertical"), widths_), 1);
    EXPECT_NE(errors_.find("no counterpart export"), std::string::npos) << errors_;
    EXPECT_NE(errors_.find("vuDavuv_ConfigureVertical"), std::string::npos) << errors_;
}

TEST_F(RuntimeTableGenerator, FailsWhenTheWidthsDoNotNameExactlyTheEntriesWithoutCounterpart) {
    const std::string row = "vuDavuv_CancelFetch: 64\n";
    std::string widths = widths_;
    // The row must stand in the table exactly as spelt above, newline included. If it does not,
    // find gives npos and erase throws std::out_of_range, so a changed row cannot go unnoticed
    // here.
    widths.erase(widths.find(row), row.size());
    EXPECT_EQ(generate(exports_, widths), 1);
    EXPECT_NE(errors_.find("vuDavuv_CancelFetch"), std::string::npos) << errors_;
    // The opposite mismatch: a row for a name that is not an entry without counterpart must be
    // refused as well, or stale rows would gather.
    EXPECT_EQ(generate(exports_, widths_ + "vuDavuv_Spare: 32\n"), 1);
    EXPECT_NE(errors_.find("vuDavuv_Spare"), std::string::npos) << errors_;
    // Here the form of the row is refused, with a message of its own, rather than its name.
    EXPECT_EQ(generate(exports_, widths_ + "vuDavuv_Odd: 24\n"), 1);
    EXPECT_NE(errors_.find("not a widths row"), std::string::npos) << errors_;
}

}  // namespace
