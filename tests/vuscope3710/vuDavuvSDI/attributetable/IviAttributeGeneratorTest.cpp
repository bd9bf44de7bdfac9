// The generator of the attribute table refuses a table whose totals, identifiers
// or flags are not the driver's, and a public header that no longer matches it:
// these are the build's checks, run here on altered copies of the table.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/SourceDir.h"

namespace {

namespace fs = std::filesystem;

// Holds the committed table as text in memory and never writes it back. A test alters that string,
// and generate() puts the copy into a temporary folder and runs the real script on it, so the
// source tree stays as it was.
class IviAttributeGenerator : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Tests within one process use the same path in turn, which works because TearDown
        // removes it.
        directory_ = fs::temp_directory_path() / ("ivi-attribute-table-" + std::to_string(::getpid()));
        fs::create_directories(directory_);
        std::ifstream in(fs::path(vutest::sourceDir()) /
                         "src/vuscope3710/vuDavuvSDI/attributetable/IviAttributes.table");
        std::stringstream text;
        text << in.rdbuf();
        table_ = text.str();
        // An unreadable file gives an empty string, not an exception. A fatal failure here keeps
        // the test body from running on an empty table.
        ASSERT_FALSE(table_.empty());
    }

    void TearDown() override {
        // The overload with an error code does not throw, so a failed clean-up cannot end the test
        // run.
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }

    // Runs the generator on TABLE (rows into the temporary folder); returns its
    // exit status and its error output in `errors_`.
    int generate(const std::string& table, const std::string& extra = "") {
        const fs::path tablePath = directory_ / "IviAttributes.table";
        // The unnamed stream is destroyed at the end of this statement, so the table is flushed
        // and closed before the script reads it.
        std::ofstream(tablePath) << table;
        const fs::path errorPath = directory_ / "errors.txt";
        const std::string source = vutest::sourceDir();
        // Paths stand in single quotes so that spaces survive the shell. `extra` is inserted as it
        // is, so callers quote their own paths.
        const std::string command = std::string("'") + VU_PYTHON3 + "' '" + source + "/scripts/generate-ivi-attribute-table' --table '" +
                                    tablePath.string() + "' --root '" + source + "' --rows '" +
                                    (directory_ / "rows.h").string() + "' " + extra + " 2>'" +
                                    errorPath.string() + "'";
        const int status = std::system(command.c_str());
        std::ifstream in(errorPath);
        std::stringstream text;
        text << in.rdbuf();
        errors_ = text.str();
        // std::system returns a wait status, not the exit code itself. A run ended by a signal
        // gives -1, which also counts as nonzero, so the refusal tests check the message as well.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The table with the first occurrence of FROM replaced by TO.
    std::string altered(const std::string& from, const std::string& to) const {
        std::string copy = table_;
        const auto at = copy.find(from);
        // ASSERT_NE cannot be used in a function that returns a value. A pattern that is no longer
        // in the table is reported with its text, and the unaltered table is returned.
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? copy : copy.replace(at, from.size(), to);
    }

    fs::path directory_;
    std::string table_;
    std::string errors_;
};

// The unaltered table must pass, otherwise a refusal in the other tests would prove nothing about
// the alteration.
TEST_F(IviAttributeGenerator, AcceptsTheTableAndTheCommittedHeader) {
    const std::string header = vutest::sourceDir() + "/include/vuscope3710Attributes.h";
    EXPECT_EQ(generate(table_, "--check-header '" + header + "'"), 0) << errors_;
    EXPECT_TRUE(fs::exists(directory_ / "rows.h"));
}

TEST_F(IviAttributeGenerator, RefusesAlteredTables) {
    // Each case changes one place and names the message it must cause. Replacing the start of a W
    // row with "# removed", for example, takes that row out and leaves 134 of 135.
    const struct {
        const char* what;
        std::string table;
        const char* message;
    } cases[] = {
        {"a W row less", altered("table  | VUSCOPE_ATTR_FETCH_INTERLEAVED_DATA", "# removed"), "form W: 134 rows, 135 expected"},
        {"a landed name with another identifier",
         altered("VUSCOPE_ATTR_VERTICAL_RANGE                                   | 1250001",
                 "VUSCOPE_ATTR_VERTICAL_RANGE                                   | 1250099"),
         "VUSCOPE_ATTR_VERTICAL_RANGE: 1250099 here, 1250001"},
        {"given flags other than the form's",
         altered("| ViString  | -          | D     | -         | \"0\"             | -                    | -                    | -            | 0x10 | 0x4030",
                 "| ViString  | -          | D     | -         | \"0\"             | -                    | -                    | -            | 0x10 | 0x4020"),
         "flags 0x4020 given, 0x4030 computed"},
        {"a stream row on no capability",
         altered("| ViBoolean | P2PStreams | W", "| ViBoolean | -          | W"), "total P2PStreams: 18 rows, 19 expected"},
        {"an unknown form", altered("| ViBoolean | P2PStreams | W", "| ViBoolean | P2PStreams | X"),
         "unknown form 'X'"},
        {"a limit on a text",
         altered("| ViString  | Channel    | M     | -         | \"0\"             | -                    | -                    | -  ",
                 "| ViString  | Channel    | M     | -         | \"0\"             | -                    | -                    | 0..9"),
         "a limit on a ViString row"},
        {"a limit not from 0", altered("0..100  ", "1..100  "), "unknown range table '1..100'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(generate(c.table), 0);
        EXPECT_NE(errors_.find(c.message), std::string::npos) << errors_;
    }
}

// The table is the good one here, so only the header, with its single define, can cause the
// refusal.
TEST_F(IviAttributeGenerator, RefusesAStaleHeader) {
    const fs::path stale = directory_ / "stale.h";
    std::ofstream(stale) << "#define VUSCOPE_ATTR_POLL_INTERVAL 1150100\n";
    EXPECT_NE(generate(table_, "--check-header '" + stale.string() + "'"), 0);
    EXPECT_NE(errors_.find("out of date"), std::string::npos) << errors_;
}

}  // namespace
