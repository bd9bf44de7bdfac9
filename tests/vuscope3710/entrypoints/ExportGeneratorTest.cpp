// The export table's generator refuses malformed rows and a public header that
// no longer matches the table (the build's checks), and writes the argument
// shaping the fetch rows need: inserted constants and zeroed outputs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/SourceDir.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ExportGenerator : public ::testing::Test {
  protected:
    void SetUp() override {
        directory_ = fs::temp_directory_path() / ("export-table-" + std::to_string(::getpid()));
        fs::create_directories(directory_);
        table_ = readFile(fs::path(vutest::sourceDir()) / "src/vuscope3710/entrypoints/Exports.table");
        ASSERT_FALSE(table_.empty());
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }
    // Runs the generator on table with further arguments; its exit status, and
    // its error output in errors_.
    int generate(const std::string& table, const std::string& extra) {
        const fs::path tablePath = directory_ / "Exports.table";
        std::ofstream(tablePath) << table;
        const fs::path errorPath = directory_ / "errors.txt";
        const std::string command = std::string("'") + VU_PYTHON3 + "' '" + vutest::sourceDir() +
                                    "/scripts/generate-export-table' --table '" + tablePath.string() + "' " +
                                    extra + " 2>'" + errorPath.string() + "'";
        const int status = std::system(command.c_str());
        errors_ = readFile(errorPath);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path directory_;
    std::string table_;
    std::string errors_;
};

TEST_F(ExportGenerator, AcceptsTheTableAndTheCommittedHeader) {
    const std::string header = vutest::sourceDir() + "/include/vuDavuv3710.h";
    EXPECT_EQ(generate(table_, "--check-header '" + header + "'"), 0) << errors_;
}

TEST_F(ExportGenerator, RefusesMalformedRowsAndAStaleHeader) {
    const std::string row = "Abort  gate  abort\n  = Stops the acquisition in progress.\n";
    ASSERT_NE(table_.find(row), std::string::npos);
    const struct {
        const char* what;
        std::string table;
    } cases[] = {
        {"twice", table_ + row},
        {"no operation", table_ + "Abort2  gate\n  = x\n"},
        {"no documentation", table_ + "Abort2  gate  abort\n"},
        {"unknown argument", table_ + "Abort2  gate  abort(nothing)\n  = x\n"},
        {"bad parameter", table_ + "Abort2  gate  abort\n  = x\n  ViInt32\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(generate(c.table, "--symbols '" + (directory_ / "s").string() + "'"), 1) << c.what;
        EXPECT_FALSE(errors_.empty()) << c.what;
    }
    const std::string header = vutest::sourceDir() + "/include/vuDavuv3710.h";
    std::string changed = table_;
    changed.replace(changed.find(row), row.size(), "Abort  gate  abort\n  = Stops it.\n");
    EXPECT_EQ(generate(changed, "--check-header '" + header + "'"), 1);
    EXPECT_NE(errors_.find("vuDavuv3710.h"), std::string::npos) << errors_;
}

TEST_F(ExportGenerator, ShapesArgumentsWithConstantsAndZeroedOutputs) {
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

}  // namespace
