/*
 * Checks how doubles turn into text and back in the engineering formatter, in the usage entries of
 * a status's JSON context and in the jsonz number calls. Most cases compare exact text, so digits,
 * rounding and exponent form are all pinned. The fixture changes LC_NUMERIC, which belongs to the
 * whole process, and its TearDown puts the C locale back before another test runs. Tests that open
 * a writer on a plain status call release() once they are done with the text.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include <unistd.h>

#include "support/PlatformTesting.h"
#include "support/status/Status.h"

namespace {

TEST(EngineeringFormat, Table) {
    struct Case {
        double value;
        const char* text;
    };
    // The exponent is a multiple of three and the mantissa lies from 1 up to just under 1000, so
    // 0.25 becomes 250.0e-3 and 999.5 gets no exponent. A whole mantissa ends in ".0", others get
    // the six decimals asked for. 12345.6789012 shows the exception: cut to 12.345679e3 it would
    // read back as 12345.679, so all its digits are written.
    const Case cases[] = {
        {0.0025, "2.500000e-3"},
        {-1500, "-1.500000e3"},
        {0.25, "250.0e-3"},
        {1, "1.0"},
        {0, "0.0"},
        {1000, "1.0e3"},
        {999.5, "999.500000"},
        {5e6, "5.0e6"},
        {123.456, "123.456000"},
        {-1, "-1.0"},
        {1e-300, "1.0e-300"},
        // Six decimals that would read back as another value: the fewest
        // digits that tell the value apart.
        {-1.0000001, "-1.0000001"},
        {2.0000000001e9, "2.0000000001e9"},
        {0.1 + 0.2, "300.00000000000004e-3"},
        {1.0 / 3, "333.3333333333333e-3"},
        {12345.6789012, "12.3456789012e3"},
        {-4.5e-8, "-45.0e-9"},
    };
    for (const Case& c : cases) {
        char buffer[100];
        vuxlator::json1::formatEngineeringDouble(buffer, sizeof buffer, 6, c.value);
        EXPECT_STREQ(buffer, c.text) << c.value;
    }
}

TEST(EngineeringFormat, CutToTheBufferAndSpecialValues) {
    // Six bytes hold five characters and the terminator. The full text would be "2.500000e-3", so
    // the cut loses the exponent and the result must still be terminated.
    char buffer[6] = "xxxxx";
    vuxlator::json1::formatEngineeringDouble(buffer, sizeof buffer, 6, 0.0025);
    EXPECT_STREQ(buffer, "2.500");
    vuxlator::json1::formatEngineeringDouble(buffer, 0, 6, 1.0);  // no room: untouched
    EXPECT_STREQ(buffer, "2.500");

    // Infinite magnitudes never reach the mantissa range; they must still end.
    char text[100];
    vuxlator::json1::formatEngineeringDouble(text, sizeof text, 6,
                                             -std::numeric_limits<double>::infinity());
    EXPECT_STREQ(text, "-inf");
    vuxlator::json1::formatEngineeringDouble(text, sizeof text, 6,
                                             std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(text[0], '-');
}

TEST(UsageDouble, SpecialValuesAndFloatType) {
    struct Case {
        double value;
        const char* text;
    };
    // JSON has no literal for NaN or the infinities, so the value is written as a quoted string
    // and value_type names the real type. A finite value uses the engineering form, while infinity
    // is spelled out here and not as the formatter's "-inf".
    const Case cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
        {-0.0025, "-2.500000e-3"},
    };
    for (const Case& c : cases) {
        vuerr::Status status;
        vuerr::StatusContextWriter writer = vuerr::StatusContextWriter::openForStatus(status);
        writer.addArray("d").addUsageDouble("kUsageTypeValue", c.value);
        ASSERT_TRUE(writer);
        // The array and the object are never closed by the test, yet the closers are expected: the
        // text is complete JSON after each addition.
        EXPECT_EQ(std::string(status.json), std::string(R"({"d":[{"type":"usage",)") +
                                                R"("usage":"kUsageTypeValue","value":")" + c.text +
                                                R"(","value_type":"float"}]})");
        status.release();
    }
}

// Switches LC_NUMERIC to a locale whose decimal separator is ','. Installed
// locales are tried first; otherwise one is compiled into a temporary directory.
class CommaLocale : public ::testing::Test {
  protected:
    // A candidate counts only if it really prints a comma. When none does, localedef builds one,
    // and the test is skipped if that fails too. GoogleTest still runs TearDown after a skip here,
    // so the directory is removed in that case as well.
    void SetUp() override {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE",
                                 "fr_FR", "nl_NL.UTF-8", "it_IT.UTF-8"})
            if (select(name)) return;
        // The process id in the name keeps test processes that run side by side out of each
        // other's directory.
        directory_ =
            std::filesystem::temp_directory_path() / ("jsonz-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory_);
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + directory_.string() + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            // The C library looks at LOCPATH when setlocale is called, so the variable has to be
            // set before the new locale is selected.
            locpath_.emplace("LOCPATH", directory_.c_str());
            if (select("de_DE.UTF-8")) return;
        }
        GTEST_SKIP() << "no locale with a decimal comma is available";
    }

    void TearDown() override {
        std::setlocale(LC_NUMERIC, "C");
        if (!directory_.empty()) {
            // The environment is restored before the directory goes, so LOCPATH never names a
            // removed path. The error_code overload keeps a failed removal from throwing.
            locpath_.reset();
            std::error_code ignored;
            std::filesystem::remove_all(directory_, ignored);
        }
    }

  private:
    // A successful setlocale doesn't prove that the separator is a comma, so 1.5 is printed and
    // its second character looked at: "1,5" passes, "1.5" does not. A rejected locale stays active
    // until the next candidate or TearDown replaces it.
    static bool select(const char* name) {
        if (!std::setlocale(LC_NUMERIC, name)) return false;
        char probe[8];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        return probe[1] == ',';
    }

    // Stays empty when an installed locale was used, which tells TearDown that there is nothing to
    // delete.
    std::filesystem::path directory_;
    std::optional<vutest::ScopedEnv> locpath_;
};

TEST_F(CommaLocale, AddDoubleWritesAPointAndGetIntReadsOne) {
    char buffer[64];
    char* cursor = jsonz_initBuffer(buffer, sizeof buffer, "{}");
    ASSERT_NE(jsonz_addDouble(cursor, "x", jsonz_GrowHandler{}, 1.5), nullptr);
    EXPECT_STREQ(buffer, R"({"x":1.5})");
    EXPECT_EQ(jsonz_getInt("-12.9", 0, nullptr), -12);
    // This is the telling case. A reader that follows the locale would stop at the point and give
    // 2, whereas "-12.9" gives -12 either way because the fraction is dropped.
    EXPECT_EQ(jsonz_getInt("2.5e1", 0, nullptr), 25);
}

TEST(AddDouble, FullPrecisionAndGrowth) {
    vuerr::Status status;
    vuerr::StatusContextWriter writer = vuerr::StatusContextWriter::openForStatus(status);
    char* cursor = writer.cursor();
    // Each member takes 30 characters, so 40 of them with 39 commas and the braces make 1241. That
    // passes 512 and 1024 and ends at a capacity of 2048. The loop stops at a null cursor, since a
    // failed addition leaves nowhere to append.
    for (int i = 0; i < 40 && cursor; ++i)
        cursor = jsonz_addDouble(cursor, "value", status.growHandler(), 0.1);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(status.capacity, 2048u);
    EXPECT_EQ(std::string(status.json).substr(0, 32), R"({"value":0.10000000000000000555,)");
    status.release();

    // Values JSON cannot hold keep the text readable.
    char text[64];
    cursor = jsonz_initBuffer(text, sizeof text, "[]");
    cursor = jsonz_addDouble(cursor, nullptr, jsonz_GrowHandler{},
                             std::numeric_limits<double>::quiet_NaN());
    cursor = jsonz_addDouble(cursor, nullptr, jsonz_GrowHandler{},
                             -std::numeric_limits<double>::infinity());
    // Twenty significant digits are written, more than a double needs to read back unchanged, so
    // the stored value's distance from -2.5e-300 becomes visible.
    cursor = jsonz_addDouble(cursor, nullptr, jsonz_GrowHandler{}, -2.5e-300);
    EXPECT_STREQ(text, "[null,null,-2.4999999999999999798e-300]");

    char buffer[4];
    EXPECT_EQ(jsonz_addDouble(jsonz_initBuffer(buffer, sizeof buffer, "[]"), nullptr,
                              jsonz_GrowHandler{}, 1.0),
              nullptr);
}

}  // namespace
