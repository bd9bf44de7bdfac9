// An import that fails part-way sets all or nothing: a set or the driver's
// reset refused while an acquisition is in progress, or a text the locale
// cannot convert after a value already set, leaves every attribute as it was
// (value and mark of a user's setting), through each of the four imports, on
// the simulated device and the board model; and, every setting put back, it
// keeps the acquisition initiated before it, as an import of the settings in
// force does.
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
constexpr ViStatus kNotInitiated = static_cast<ViStatus>(0xBFFA402Au);
constexpr ViStatus kValueOutOfRange = static_cast<ViStatus>(0xBFFA0010u);
constexpr ViStatus kDocumentNotRead = static_cast<ViStatus>(0xBFFA87B6u);
constexpr ViStatus kAnotherModel = static_cast<ViStatus>(0xBFFA87B4u);
constexpr ViInt32 kSamples = 1000;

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

// The document with the value text of attribute id (of channel) replaced.
std::string withValue(std::string document, ViAttr id, const char* channel, const std::string& value) {
    const std::string entry = "\"id\": " + std::to_string(id) + ",";
    const std::string channelText = std::string("\"channel\": \"") + channel + "\"";
    for (size_t at = document.find(entry); at != std::string::npos; at = document.find(entry, at + 1)) {
        const size_t end = document.find('}', at);
        const size_t named = document.find(channelText, at);
        if (named == std::string::npos || named > end) continue;
        const size_t begin = document.find("\"value\": ", at) + 9;
        const size_t stop = document.find_first_of(",\n", begin);
        document.replace(begin, stop - begin, value);
        return document;
    }
    ADD_FAILURE() << "no attribute " << id << " of channel \"" << channel << "\" in " << document;
    return document;
}

// Where the document sets attribute id (npos: nowhere).
size_t placeOf(const std::string& document, ViAttr id) {
    return document.find("\"id\": " + std::to_string(id) + ",");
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

// The two imports of the driver and the two of the auxiliary library, as
// the driver loaded it.
std::vector<Import> fourImports() {
    const auto auxBuffer = auxiliary<ViStatus (*)(ViSession, ViInt32, const ViChar[])>(
        "vuDavuv3710_aux_ImportAttributeConfigurationBuffer");
    const auto auxFile =
        auxiliary<ViStatus (*)(ViSession, ViConstString)>("vuDavuv3710_aux_ImportAttributeConfigurationFile");
    EXPECT_NE(auxBuffer, nullptr);
    EXPECT_NE(auxFile, nullptr);
    if (auxBuffer == nullptr || auxFile == nullptr) return {};
    return {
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
         [auxBuffer](ViSession s, const std::string& document, const fs::path&) {
             return auxBuffer(s, static_cast<ViInt32>(document.size()), document.c_str());
         }},
        {"auxiliary file",
         [auxFile](ViSession s, const std::string& document, const fs::path& file) {
             return throughFile(auxFile, s, document, file);
         }},
    };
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
    const std::vector<Import> imports = fourImports();
    ASSERT_EQ(imports.size(), 4u);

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

// The settings of the acquisitions below: channel 0 at 10 V, one record of
// kSamples samples, the immediate trigger.
void acquisitionSettings(ViSession vi) {
    ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE), 0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 250e6, kSamples, 50.0, 1, VI_TRUE), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_ConfigureTriggerImmediate(vi), 0) << errorText(vi);
}

// A fetch of channel 0's record: its status and samples.
struct Fetched {
    ViStatus status = -1;
    std::vector<ViReal64> volts;
};

Fetched fetchChannel0(ViSession vi) {
    Fetched fetched;
    fetched.volts.assign(kSamples, 0.0);
    vu3710API_WaveformInfo info{};
    fetched.status = vuDavuv3710_Fetch(vi, "0", 5.0, kSamples, fetched.volts.data(), &info);
    return fetched;
}

// After an acquisition and a first fetch, an import refused after it set
// settings (or the driver's reset did) puts every one back and keeps the
// acquisition, as does an import of the session's own document and one
// refused before it set anything: the fetch delivers the record again (on the
// board model the samples of the first fetch; the simulated device draws new
// ones at every fetch) and the array measurement answers. An import that
// changes the range discards it.
TEST_P(FailedImport, KeepsTheAcquisitionWhenEverySettingEndsAsItWas) {
    const std::vector<Import> imports = fourImports();
    ASSERT_EQ(imports.size(), 4u);
    const auto settings = [&] { acquisitionSettings(vi); };
    // A source the "C" locale of the program cannot convert ("PFI" and an e
    // with an acute accent in UTF-8).
    const std::string unconvertible = "\"PFI\xc3\xa9\"";
    const std::string offsetAndSource = withValue(documentOf([&] {
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_OFFSET, 9), 0) << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViString(vi, "", VUSCOPE_ATTR_TRIGGER_SOURCE, "1"), 0) << errorText(vi);
    }), VUSCOPE_ATTR_TRIGGER_SOURCE, "", unconvertible);
    const std::string rangesAndSource = withValue(documentOf([&] {
        ASSERT_NO_FATAL_FAILURE(settings());
        ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, 2.5), 0) << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "1", VUSCOPE_ATTR_VERTICAL_RANGE, 5.0), 0) << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "1", VUSCOPE_ATTR_VERTICAL_OFFSET, 0.5), 0) << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViString(vi, "", VUSCOPE_ATTR_TRIGGER_SOURCE, "1"), 0) << errorText(vi);
    }), VUSCOPE_ATTR_TRIGGER_SOURCE, "", unconvertible);
    // A histogram size past the documented largest, between the range and
    // the trigger level.
    const std::string histogramSize = withValue(documentOf([&] {
        ASSERT_NO_FATAL_FAILURE(settings());
        ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, 2.5), 0) << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt32(vi, "0", VUSCOPE_ATTR_MEAS_VOLTAGE_HISTOGRAM_SIZE, 100), 0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "", VUSCOPE_ATTR_TRIGGER_LEVEL, 0.25), 0) << errorText(vi);
    }), VUSCOPE_ATTR_MEAS_VOLTAGE_HISTOGRAM_SIZE, "0", "1048577");
    // Each refusal comes after an acquisition setting changed, also without
    // the driver's reset.
    for (const std::string* document : {&rangesAndSource, &histogramSize}) {
        EXPECT_LT(placeOf(*document, VUSCOPE_ATTR_VERTICAL_RANGE), placeOf(*document, VUSCOPE_ATTR_TRIGGER_SOURCE));
    }
    EXPECT_LT(placeOf(histogramSize, VUSCOPE_ATTR_VERTICAL_RANGE),
              placeOf(histogramSize, VUSCOPE_ATTR_MEAS_VOLTAGE_HISTOGRAM_SIZE));
    const std::string ownDocument = documentOf(settings);
    const std::string anotherRange = withValue(ownDocument, VUSCOPE_ATTR_VERTICAL_RANGE, "0", "2.5");
    const std::string truncated = ownDocument.substr(0, ownDocument.size() / 2);
    const std::string anotherModel = [&] {
        std::string document = ownDocument;
        const size_t model = document.find("\"modelNumber\": ");
        EXPECT_NE(model, std::string::npos) << document;
        if (model == std::string::npos) return document;
        const size_t digits = model + 15;
        document.replace(digits, document.find_first_not_of("0123456789", digits) - digits, "1");
        return document;
    }();

    const struct {
        const char* name;
        const std::string& document;
        ViStatus imported;
        ViStatus fetched;  // the fetch and the measurement after the import
    } cases[] = {
        {"a fetch offset, then a source the locale cannot convert", offsetAndSource, kTextNotConverted, 0},
        {"ranges and an offset, then a source the locale cannot convert", rangesAndSource, kTextNotConverted, 0},
        {"a range, then a histogram size out of range", histogramSize, kValueOutOfRange, 0},
        {"a truncated document", truncated, kDocumentNotRead, 0},
        {"a document of another model", anotherModel, kAnotherModel, 0},
        {"the session's own document", ownDocument, 0, 0},
        {"another range", anotherRange, 0, kNotInitiated},
    };
    for (const auto& c : cases) {
        for (const Import& import : imports) {
            SCOPED_TRACE(std::string(c.name) + ", " + import.name);
            ASSERT_EQ(vuDavuv3710_ResetAllAttributes(vi), 0) << errorText(vi);
            ASSERT_NO_FATAL_FAILURE(settings());
            ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
            const Fetched first = fetchChannel0(vi);
            ASSERT_EQ(first.status, 0) << errorText(vi);

            EXPECT_EQ(import.run(vi, c.document, directory_ / "document.json"), c.imported) << errorText(vi);
            vuDavuv3710_ClearError(vi);
            const Fetched again = fetchChannel0(vi);
            EXPECT_EQ(again.status, c.fetched) << errorText(vi);
            if (c.fetched == 0 && GetParam().real) {
                EXPECT_EQ(again.volts, first.volts);
            }
            std::vector<ViReal64> average(kSamples);
            vu3710API_WaveformInfo info{};
            EXPECT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, "0", 5.0, VUSCOPE_VAL_ARRAY_AVERAGE, kSamples,
                                                        average.data(), &info),
                      c.fetched)
                << errorText(vi);
            vuDavuv3710_ClearError(vi);
        }
    }
}

// The cache (an engine option) is no setting the samples depend on, and an
// import refused after the driver's reset puts it back as the program set it
// (the reset walks it among the user's settings): the acquisition is kept.
// The program sets it false before the acquisition, then a refused import of
// the driver, or of the auxiliary library after the driver's reset with a
// walk naming it; or writes it after the acquisition.
TEST_P(FailedImport, KeepsTheCacheAsTheProgramSetIt) {
    const std::vector<Import> imports = fourImports();
    ASSERT_EQ(imports.size(), 4u);
    const std::string unconvertible = "\"PFI\xc3\xa9\"";
    const std::string refused = withValue(documentOf([&] {
        ASSERT_NO_FATAL_FAILURE(acquisitionSettings(vi));
        ASSERT_EQ(vuDavuv3710_SetAttributeViString(vi, "", VUSCOPE_ATTR_TRIGGER_SOURCE, "1"), 0) << errorText(vi);
    }), VUSCOPE_ATTR_TRIGGER_SOURCE, "", unconvertible);
    const auto cacheReads = [&](ViBoolean expected) {
        ViBoolean cache = !expected;
        EXPECT_EQ(vuDavuv3710_GetAttributeViBoolean(vi, "", VUSCOPE_ATTR_CACHE, &cache), 0) << errorText(vi);
        EXPECT_EQ(cache, expected);
    };
    // Set before the acquisition, then each of the driver's imports refused
    // after its reset.
    for (const Import& import : imports) {
        if (std::string(import.name).rfind("driver", 0) != 0) continue;
        SCOPED_TRACE(import.name);
        ASSERT_EQ(vuDavuv3710_ResetAllAttributes(vi), 0) << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViBoolean(vi, "", VUSCOPE_ATTR_CACHE, VI_FALSE), 0) << errorText(vi);
        ASSERT_NO_FATAL_FAILURE(acquisitionSettings(vi));
        ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
        const Fetched first = fetchChannel0(vi);
        ASSERT_EQ(first.status, 0) << errorText(vi);
        EXPECT_EQ(import.run(vi, refused, directory_ / "document.json"), kTextNotConverted) << errorText(vi);
        vuDavuv3710_ClearError(vi);
        cacheReads(VI_FALSE);
        const Fetched again = fetchChannel0(vi);
        EXPECT_EQ(again.status, 0) << errorText(vi);
        if (GetParam().real) {
            EXPECT_EQ(again.volts, first.volts);
        }
    }
    // Set before a refused import of the auxiliary library after the
    // driver's reset, handed a walk of that reset that names the cache
    // beside the document's instances the user set.
    using AfterUserReset = ViStatus (*)(ViSession, ViInt32, const ViChar[],
                                        ViStatus (*)(ViSession, ViStatus (*)(void*, ViAttr, ViConstString), void*),
                                        ViStatus (*)(ViSession));
    const auto afterUserReset =
        auxiliary<AfterUserReset>("vuDavuv3710_aux_ImportAttributeConfigurationBufferAfterUserReset");
    ASSERT_NE(afterUserReset, nullptr);
    const auto walk = [](ViSession s, ViStatus (*visit)(void*, ViAttr, ViConstString), void* context) -> ViStatus {
        const std::string settings = exportBuffer(s);
        for (size_t at = settings.find("\"id\": "); at != std::string::npos;
             at = settings.find("\"id\": ", at + 1)) {
            const ViAttr id = static_cast<ViAttr>(std::stoul(settings.substr(at + 6)));
            const size_t named = settings.find("\"channel\": \"", at) + 12;
            const std::string channel = settings.substr(named, settings.find('"', named) - named);
            const ViStatus visited = visit(context, id, channel.c_str());
            if (visited < 0) return visited;
        }
        return visit(context, VUSCOPE_ATTR_CACHE, "");
    };
    ASSERT_EQ(vuDavuv3710_ResetAllAttributes(vi), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_SetAttributeViBoolean(vi, "", VUSCOPE_ATTR_CACHE, VI_FALSE), 0) << errorText(vi);
    ASSERT_NO_FATAL_FAILURE(acquisitionSettings(vi));
    const std::string before = attributesOf(exportBuffer(vi));
    EXPECT_EQ(afterUserReset(vi, static_cast<ViInt32>(refused.size()), refused.c_str(), walk,
                             vuDavuv3710_ResetAllAttributes),
              kTextNotConverted)
        << errorText(vi);
    vuDavuv3710_ClearError(vi);
    cacheReads(VI_FALSE);
    EXPECT_EQ(attributesOf(exportBuffer(vi)), before);
    // Written after the acquisition.
    ASSERT_EQ(vuDavuv3710_ResetAllAttributes(vi), 0) << errorText(vi);
    ASSERT_NO_FATAL_FAILURE(acquisitionSettings(vi));
    ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
    const Fetched first = fetchChannel0(vi);
    ASSERT_EQ(first.status, 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_SetAttributeViBoolean(vi, "", VUSCOPE_ATTR_CACHE, VI_FALSE), 0) << errorText(vi);
    const Fetched again = fetchChannel0(vi);
    EXPECT_EQ(again.status, 0) << errorText(vi);
    if (GetParam().real) {
        EXPECT_EQ(again.volts, first.volts);
    }
    ASSERT_EQ(vuDavuv3710_SetAttributeViBoolean(vi, "", VUSCOPE_ATTR_CACHE, VI_TRUE), 0) << errorText(vi);
}

INSTANTIATE_TEST_SUITE_P(Devices, FailedImport, testing::Values(kSimulatedDevice, kBoardModelDevice),
                         testDeviceName);

}  // namespace
