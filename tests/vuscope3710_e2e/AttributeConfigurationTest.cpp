// Export, import, save and restore of a session's attribute configuration
// through the driver library's exports, on simulated sessions: the driver
// reaches the auxiliary library, which reads the values back through the
// driver's getters.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SessionErrorText.h"
#include "vuDavuv3710.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSimulated3710 = "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe";
constexpr ViStatus kBufferTooSmall = static_cast<ViStatus>(0xBFFA87B5u);
constexpr ViStatus kInvalidText = static_cast<ViStatus>(0xBFFA87B6u);
constexpr ViStatus kInvalidParameter = static_cast<ViStatus>(0xBFFA0010u);
constexpr ViStatus kFileWriteFailed = static_cast<ViStatus>(0xBFFA0004u);
constexpr ViStatus kFileOpenFailed = static_cast<ViStatus>(0xBFFA0003u);

class AttributeConfiguration : public ::testing::Test {
  protected:
    void SetUp() override {
        vi_ = open("PXI1Slot4");
        directory_ = fs::temp_directory_path() /
                     ("vuscope3710_e2e_" + std::to_string(::getpid()) + "_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(directory_);
    }
    void TearDown() override {
        for (ViSession vi : opened_) EXPECT_EQ(vuDavuv3710_close(vi), 0);
        fs::remove_all(directory_);
    }

    ViSession open(const char* resource) {
        ViSession vi = VI_NULL;
        const ViStatus status =
            vuDavuv3710_InitWithOptions(const_cast<ViRsrc>(resource), VI_FALSE, VI_TRUE, kSimulated3710, &vi);
        EXPECT_EQ(status, 0) << errorText(VI_NULL);
        if (status >= 0) opened_.push_back(vi);
        return vi;
    }

    static void configure(ViSession vi, ViReal64 range, const char* source) {
        ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, range), 0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViString(vi, "", VUSCOPE_ATTR_TRIGGER_SOURCE, source), 0)
            << errorText(vi);
    }
    static ViReal64 range(ViSession vi) {
        ViReal64 value = -1;
        EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &value), 0);
        return value;
    }
    static std::string source(ViSession vi) {
        ViChar value[256] = "";
        EXPECT_EQ(vuDavuv3710_GetAttributeViString(vi, "", VUSCOPE_ATTR_TRIGGER_SOURCE, sizeof value, value), 0);
        return value;
    }

    // The whole document through the size query and the copy.
    static std::string exportBuffer(ViSession vi) {
        const ViStatus needed = vuDavuv3710_ExportAttributeConfigurationBuffer(vi, 0, nullptr);
        EXPECT_GT(needed, 1) << errorText(vi);
        if (needed <= 1) return {};
        std::vector<ViInt8> buffer(static_cast<size_t>(needed), 'x');
        EXPECT_EQ(vuDavuv3710_ExportAttributeConfigurationBuffer(vi, needed, buffer.data()), 0);
        EXPECT_EQ(buffer.back(), 0);
        return std::string(reinterpret_cast<const char*>(buffer.data()));
    }
    static ViStatus importBuffer(ViSession vi, std::string text, ViInt32 size) {
        return vuDavuv3710_ImportAttributeConfigurationBuffer(vi, size,
                                                              reinterpret_cast<ViInt8*>(text.data()));
    }

    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ViSession vi_ = VI_NULL;
    std::vector<ViSession> opened_;
    fs::path directory_;
};

TEST_F(AttributeConfiguration, BufferExportSizes) {
    configure(vi_, 2.0, "1");
    const std::string text = exportBuffer(vi_);
    ASSERT_FALSE(text.empty());
    const auto needed = static_cast<ViInt32>(text.size() + 1);
    EXPECT_EQ(vuDavuv3710_ExportAttributeConfigurationBuffer(vi_, 0, nullptr), needed);

    // one byte short: refused, the buffer untouched
    std::vector<ViInt8> small(static_cast<size_t>(needed - 1), 'x');
    EXPECT_EQ(vuDavuv3710_ExportAttributeConfigurationBuffer(vi_, needed - 1, small.data()), kBufferTooSmall);
    EXPECT_EQ(small, std::vector<ViInt8>(small.size(), 'x'));

    std::vector<ViInt8> buffer(4, 'x');
    EXPECT_EQ(vuDavuv3710_ExportAttributeConfigurationBuffer(vi_, -1, buffer.data()), kInvalidParameter);
    EXPECT_EQ(vuDavuv3710_ExportAttributeConfigurationBuffer(vi_, 4, nullptr), kInvalidParameter);
    EXPECT_EQ(buffer, std::vector<ViInt8>(4, 'x'));
}

// The document holds the value set (2 V), not the range the device coerced it
// to; importing it sets that value again.
TEST_F(AttributeConfiguration, BufferRoundTripRestoresTheValuesSet) {
    configure(vi_, 2.0, "1");
    const ViReal64 coerced = range(vi_);
    const std::string text = exportBuffer(vi_);
    EXPECT_NE(text.find("\"value\": 2.0"), std::string::npos) << text;

    configure(vi_, 10.0, "0");
    ASSERT_EQ(importBuffer(vi_, text, static_cast<ViInt32>(text.size() + 1)), 0) << errorText(vi_);
    EXPECT_EQ(range(vi_), coerced);
    EXPECT_EQ(source(vi_), "1");

    // the exact length without the NUL imports the same document
    configure(vi_, 10.0, "0");
    ASSERT_EQ(importBuffer(vi_, text, static_cast<ViInt32>(text.size())), 0) << errorText(vi_);
    EXPECT_EQ(source(vi_), "1");
}

TEST_F(AttributeConfiguration, BufferImportRefusesBadSizesAndText) {
    configure(vi_, 2.0, "1");
    EXPECT_EQ(importBuffer(vi_, "{}", 0), kInvalidText);
    EXPECT_EQ(importBuffer(vi_, "{}", -1), kInvalidParameter);
    EXPECT_EQ(importBuffer(vi_, "not a document", 14), kInvalidText);
    EXPECT_EQ(vuDavuv3710_ImportAttributeConfigurationBuffer(vi_, 4, nullptr), kInvalidParameter);
}

// A configuration exported from one instrument imports into another.
TEST_F(AttributeConfiguration, DocumentOfOneSessionImportsIntoAnother) {
    configure(vi_, 5.0, "1");
    const std::string text = exportBuffer(vi_);
    const ViSession other = open("PXI1Slot5");
    ASSERT_NE(other, VI_NULL);
    configure(other, 1.0, "0");
    ASSERT_EQ(importBuffer(other, text, static_cast<ViInt32>(text.size() + 1)), 0) << errorText(other);
    EXPECT_EQ(range(other), 5.0);
    EXPECT_EQ(source(other), "1");
}

TEST_F(AttributeConfiguration, FileRoundTripAndFileErrors) {
    const fs::path file = directory_ / "configuration.json";
    {
        std::ofstream previous(file);
        previous << "an older file, longer than nothing";
    }
    configure(vi_, 5.0, "1");
    ASSERT_EQ(vuDavuv3710_ExportAttributeConfigurationFile(vi_, file.c_str()), 0) << errorText(vi_);
    const std::string written = read(file);
    EXPECT_EQ(written.rfind("{", 0), 0u) << written;
    EXPECT_EQ(written.find("an older file"), std::string::npos);

    configure(vi_, 1.0, "0");
    ASSERT_EQ(vuDavuv3710_ImportAttributeConfigurationFile(vi_, file.c_str()), 0) << errorText(vi_);
    EXPECT_EQ(range(vi_), 5.0);
    EXPECT_EQ(source(vi_), "1");

    const fs::path missing = directory_ / "missing" / "configuration.json";
    EXPECT_EQ(vuDavuv3710_ExportAttributeConfigurationFile(vi_, missing.c_str()), kFileWriteFailed);
    EXPECT_FALSE(fs::exists(missing.parent_path()));
    EXPECT_EQ(vuDavuv3710_ExportAttributeConfigurationFile(vi_, nullptr), kInvalidParameter);
    // failed exports changed no setting and left the written file as it was
    EXPECT_EQ(range(vi_), 5.0);
    EXPECT_EQ(source(vi_), "1");
    EXPECT_EQ(read(file), written);

    // (the driver resets every attribute before an import, failing or not)
    EXPECT_EQ(vuDavuv3710_ImportAttributeConfigurationFile(vi_, missing.c_str()), kFileOpenFailed);
    EXPECT_EQ(vuDavuv3710_ImportAttributeConfigurationFile(vi_, directory_.c_str()), kFileOpenFailed);
    EXPECT_EQ(vuDavuv3710_ImportAttributeConfigurationFile(vi_, nullptr), kInvalidParameter);
    const fs::path empty = directory_ / "empty.json";
    std::ofstream{empty};
    EXPECT_EQ(vuDavuv3710_ImportAttributeConfigurationFile(vi_, empty.c_str()), kInvalidText);
}

// Why a file is refused reaches the caller's error text: here the size limit
// of an import.
TEST_F(AttributeConfiguration, TheImportSizeLimitIsInTheErrorText) {
    const fs::path large = directory_ / "large.json";
    std::ofstream{large};
    fs::resize_file(large, 16 * 1024 * 1024 + 1);
    EXPECT_EQ(vuDavuv3710_ImportAttributeConfigurationFile(vi_, large.c_str()), kFileOpenFailed);
    const std::string text = errorText(vi_);
    EXPECT_NE(text.find("Maximum Value: 16777216"), std::string::npos) << text;
    EXPECT_NE(text.find("larger than a configuration file may be"), std::string::npos) << text;
    EXPECT_NE(text.find(large.string()), std::string::npos) << text;
}

TEST_F(AttributeConfiguration, SaveAndRestore) {
    configure(vi_, 5.0, "1");
    EXPECT_EQ(vuDavuv3710_RestoreAttributes(vi_), kInvalidText);
    EXPECT_EQ(range(vi_), 5.0);

    ASSERT_EQ(vuDavuv3710_SaveAttributes(vi_), 0) << errorText(vi_);
    configure(vi_, 1.0, "0");
    ASSERT_EQ(vuDavuv3710_RestoreAttributes(vi_), 0) << errorText(vi_);
    EXPECT_EQ(range(vi_), 5.0);
    EXPECT_EQ(source(vi_), "1");
    // a second restore gives the same state
    ASSERT_EQ(vuDavuv3710_RestoreAttributes(vi_), 0) << errorText(vi_);
    EXPECT_EQ(range(vi_), 5.0);
    EXPECT_EQ(source(vi_), "1");
}

// After close the session is gone for the driver and the auxiliary library.
TEST_F(AttributeConfiguration, ClosedSessionIsRefused) {
    const ViSession other = open("PXI1Slot6");
    ASSERT_NE(other, VI_NULL);
    ASSERT_EQ(vuDavuv3710_close(other), 0);
    opened_.pop_back();
    EXPECT_LT(vuDavuv3710_SaveAttributes(other), 0);
    EXPECT_LT(vuDavuv3710_ExportAttributeConfigurationBuffer(other, 0, nullptr), 0);
    vuDavuv3710_ClearErrorInfo(VI_NULL);
}

// Exports on two sessions run side by side, and a session closed while
// another thread exports from it ends that thread's calls with an error, never
// a crash or a document of a freed session.
TEST_F(AttributeConfiguration, ConcurrentExportsAndCloseDuringExports) {
    const ViSession other = open("PXI1Slot7");
    ASSERT_NE(other, VI_NULL);
    configure(vi_, 5.0, "1");
    configure(other, 1.0, "0");
    const std::string first = exportBuffer(vi_);
    const std::string second = exportBuffer(other);

    auto exportRepeatedly = [](ViSession vi, const std::string& expected, bool untilFailure) {
        for (int i = 0; i < 20 || untilFailure; ++i) {
            std::vector<ViInt8> buffer(expected.size() + 64, 'x');
            const ViStatus status =
                vuDavuv3710_ExportAttributeConfigurationBuffer(vi, static_cast<ViInt32>(buffer.size()), buffer.data());
            if (status != 0) return status;
            const std::string text(reinterpret_cast<const char*>(buffer.data()));
            // only the time stamp may differ from the first export
            EXPECT_EQ(text.size(), expected.size());
            EXPECT_EQ(text.substr(text.find("\"session\"")), expected.substr(expected.find("\"session\"")));
        }
        return ViStatus{0};
    };
    std::thread side([&] { EXPECT_EQ(exportRepeatedly(vi_, first, false), 0); });
    EXPECT_EQ(exportRepeatedly(other, second, false), 0);
    side.join();

    ViStatus ended = 0;
    std::thread exporter([&] { ended = exportRepeatedly(other, second, true); });
    EXPECT_EQ(vuDavuv3710_close(other), 0);
    opened_.erase(std::find(opened_.begin(), opened_.end(), other));
    exporter.join();
    EXPECT_LT(ended, 0);
    vuDavuv3710_ClearErrorInfo(VI_NULL);
}

}  // namespace
