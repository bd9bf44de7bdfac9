// An import that fails part-way sets all or nothing: a set or the driver's
// reset refused while an acquisition is in progress, or a text the locale
// cannot convert after a value already set, leaves every attribute as it was
// (value and mark of a user's setting), through each of the four imports, on
// the simulated device and the board model.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TestDevices.h"

namespace {

namespace fs = std::filesystem;

constexpr ViStatus kRefusedWhileAcquiring = static_cast<ViStatus>(0xBFFA4009u);
constexpr ViStatus kTextNotConverted = static_cast<ViStatus>(0xBFFA941Bu);

// The auxiliary library's function of that name, as the driver loaded it.
template <typename Function>
Function auxiliary(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_DEFAULT, name));
}

std::string exportBuffer(ViSession vi) {
    const ViStatus needed = vuDavuv3710_ExportAttributeConfigurationBuffer(vi, 0, nullptr);
    EXPECT_GT(needed, 1) << errorText(vi);
    if (needed <= 1) return {};
    std::vector<ViInt8> buffer(static_cast<size_t>(needed), 0);
    EXPECT_EQ(vuDavuv3710_ExportAttributeConfigurationBuffer(vi, needed, buffer.data()), 0);
    return std::string(reinterpret_cast<const char*>(buffer.data()));
}

// The document's attribute list (its header holds the time of the export).
std::string attributesOf(const std::string& document) {
    const size_t at = document.find("\"attributes\"");
    EXPECT_NE(at, std::string::npos) << document;
    return at == std::string::npos ? document : document.substr(at);
}

struct Import {
    const char* name;
    // Imports document (written to file first for a file import).
    std::function<ViStatus(ViSession, const std::string&, const fs::path&)> run;
};

ViStatus throughFile(ViStatus (*import)(ViSession, ViConstString), ViSession vi,
                     const std::string& document, const fs::path& file) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << document;
    return import(vi, file.c_str());
}

class FailedImport : public OnTestDevice {
  protected:
    void SetUp() override {
        OnTestDevice::SetUp();
        std::string pattern = (fs::temp_directory_path() / "vuscope3710_import_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
    }
    void TearDown() override {
        fs::remove_all(directory_);
        OnTestDevice::TearDown();
    }

    // The settings every import below starts from.
    void configure() {
        ASSERT_EQ(vuDavuv3710_ResetAllAttributes(vi), 0) << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_OFFSET, 0), 0) << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt32(vi, "", VUSCOPE_ATTR_TRIGGER_TYPE,
                                                  VUSCOPE_VAL_TRIGGER_TYPE_SOFTWARE),
                  0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViBoolean(vi, "0", VUSCOPE_ATTR_CHANNEL_ENABLED, VI_TRUE), 0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, 10.0), 0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViBoolean(vi, "", VUSCOPE_ATTR_FETCH_INTERLEAVED_IQ_DATA, VI_TRUE), 0)
            << errorText(vi);
    }

    // The document of the settings that set makes after a reset.
    std::string documentOf(const std::function<void()>& set) {
        EXPECT_EQ(vuDavuv3710_ResetAllAttributes(vi), 0) << errorText(vi);
        set();
        return exportBuffer(vi);
    }

    fs::path directory_;
};

TEST_P(FailedImport, LeavesEveryAttributeAsItWas) {
    const auto auxBuffer = auxiliary<ViStatus (*)(ViSession, ViInt32, const ViChar[])>(
        "vuDavuv3710_aux_ImportAttributeConfigurationBuffer");
    const auto auxFile =
        auxiliary<ViStatus (*)(ViSession, ViConstString)>("vuDavuv3710_aux_ImportAttributeConfigurationFile");
    ASSERT_NE(auxBuffer, nullptr);
    ASSERT_NE(auxFile, nullptr);
    const Import imports[] = {
        {"driver buffer",
         [](ViSession s, const std::string& document, const fs::path&) {
             std::string text = document;
             return vuDavuv3710_ImportAttributeConfigurationBuffer(s, static_cast<ViInt32>(text.size()),
                                                                   reinterpret_cast<ViInt8*>(text.data()));
         }},
        {"driver file",
         [](ViSession s, const std::string& document, const fs::path& file) {
             return throughFile(vuDavuv3710_ImportAttributeConfigurationFile, s, document, file);
         }},
        {"auxiliary buffer",
         [&](ViSession s, const std::string& document, const fs::path&) {
             return auxBuffer(s, static_cast<ViInt32>(document.size()), document.c_str());
         }},
        {"auxiliary file",
         [&](ViSession s, const std::string& document, const fs::path& file) {
             return throughFile(auxFile, s, document, file);
         }},
    };

    const std::string offsetAndLevel = documentOf([&] {
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_OFFSET, 7), 0) << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "", VUSCOPE_ATTR_TRIGGER_LEVEL, 0.25), 0) << errorText(vi);
    });
    const std::string interleaved = documentOf([&] {
        ASSERT_EQ(vuDavuv3710_SetAttributeViBoolean(vi, "", VUSCOPE_ATTR_FETCH_INTERLEAVED_IQ_DATA, VI_TRUE), 0)
            << errorText(vi);
    });
    // A source the "C" locale of the program cannot convert ("PFI" and an
    // e with an acute accent in UTF-8), after the range.
    std::string unconvertible = documentOf([&] {
        ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, 2.5), 0) << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViString(vi, "", VUSCOPE_ATTR_TRIGGER_SOURCE, "1"), 0) << errorText(vi);
    });
    const size_t range = unconvertible.find("2.5"), source = unconvertible.find("\"1\"", range);
    ASSERT_NE(range, std::string::npos) << unconvertible;
    ASSERT_NE(source, std::string::npos) << unconvertible;
    unconvertible.replace(source, 3, "\"PFI\xc3\xa9\"");

    const struct {
        const char* name;
        const std::string& document;
        bool acquiring;
        // The status of an import with the reset and of one without
        // (0 where it succeeds and nothing is checked).
        ViStatus withReset, withoutReset;
    } cases[] = {
        {"fetch offset and trigger level while acquiring", offsetAndLevel, true, kRefusedWhileAcquiring,
         kRefusedWhileAcquiring},
        {"interleaved data while acquiring", interleaved, true, kRefusedWhileAcquiring, 0},
        {"a text the locale cannot convert after the range", unconvertible, false, kTextNotConverted,
         kTextNotConverted},
    };
    for (const auto& c : cases) {
        for (const Import& import : imports) {
            SCOPED_TRACE(std::string(c.name) + ", " + import.name);
            ASSERT_NO_FATAL_FAILURE(configure());
            const std::string before = attributesOf(exportBuffer(vi));
            if (c.acquiring) {
                ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
            }
            const bool withReset = import.name[0] == 'd';
            const ViStatus status = import.run(vi, c.document, directory_ / "document.json");
            EXPECT_EQ(status, withReset ? c.withReset : c.withoutReset) << errorText(vi);
            vuDavuv3710_ClearError(vi);
            if (status != 0) {
                EXPECT_EQ(attributesOf(exportBuffer(vi)), before);
                ViInt64 offset = -1;
                EXPECT_EQ(vuDavuv3710_GetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_OFFSET, &offset), 0);
                EXPECT_EQ(offset, 0);
                ViBoolean interleavedData = VI_FALSE;
                EXPECT_EQ(vuDavuv3710_GetAttributeViBoolean(vi, "", VUSCOPE_ATTR_FETCH_INTERLEAVED_IQ_DATA,
                                                            &interleavedData),
                          0);
                EXPECT_EQ(interleavedData, VI_TRUE);
                ViReal64 vertical = 0;
                EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &vertical), 0);
                EXPECT_EQ(vertical, 10.0);
            }
            if (c.acquiring) {
                EXPECT_EQ(vuDavuv3710_Abort(vi), 0) << errorText(vi);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, FailedImport, testing::Values(kSimulatedDevice, kBoardModelDevice),
                         testDeviceName);

}  // namespace
