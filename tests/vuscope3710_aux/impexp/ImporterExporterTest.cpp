#include "impexp/importexport/ImporterExporter.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "codes/AuxStatusCodes.h"
#include "impexp/file/TextFileReader.h"
#include "impexp/importexport/DocumentSchemas.h"
#include "impexp/importexport/ImportExportSession.h"
#include "miivi/iviwrapper/IviWrapper.h"
#include "support/status/Exception.h"
#include "vuscope3710_aux/AuxTesting.h"
#include "vuscope3710_aux/impexp/DriverGetterStubAccess.h"

namespace importer_exporter_test {

namespace {

using Texts = std::vector<std::string>;

// The codes have bit 31 set and so are negative as int32_t; they are written as unsigned literals
// and converted.
constexpr int32_t kInvalidValue = static_cast<int32_t>(0xBFFA0010u);
constexpr int32_t kBufferTooSmall = static_cast<int32_t>(0xBFFA87B5u);
constexpr int32_t kCorrupted = static_cast<int32_t>(0xBFFA87B6u);
constexpr int32_t kReadingFile = static_cast<int32_t>(0xBFFA0003u);
constexpr int32_t kWritingFile = static_cast<int32_t>(0xBFFA0004u);
constexpr int32_t kAttributeNotFound = static_cast<int32_t>(0xBFFA000Cu);
constexpr int32_t kInvalidSession = static_cast<int32_t>(0xBFFA1190u);

// The ids ascend in the order the attributes are added, and kCount is the lowest, which the call
// log test uses as its lower bound.
constexpr ViAttr kCount = 1150001;  // int32
constexpr ViAttr kRange = 1150002;  // real64
constexpr ViAttr kLabel = 1150003;  // string

// A stand-in engine session with three attributes of its own and the
// import/export session built over it, reading values through the getter stub.
class ImporterExporterTest : public auxtest::EngineSessionTest {
  protected:
    // The attributes are added before makeSession builds the import/export session; a test that
    // adds more of them calls makeSession again.
    void SetUp() override {
        EngineSessionTest::SetUp();
        ASSERT_EQ(Ivi_AddAttributeViInt32(vi_, kCount, "COUNT", 0, 0, nullptr, nullptr, nullptr),
                  VI_SUCCESS);
        ASSERT_EQ(
            Ivi_AddAttributeViReal64(vi_, kRange, "RANGE", 1.0, 0, nullptr, nullptr, nullptr, 0),
            VI_SUCCESS);
        ASSERT_EQ(Ivi_AddAttributeViString(vi_, kLabel, "LABEL", "", 0, nullptr, nullptr),
                  VI_SUCCESS);
        makeSession();
        // mkdtemp replaces the six X characters in place, so the array must be writable, and each
        // test gets a folder of its own.
        char directory[] = "/tmp/impexp_testXXXXXX";
        ASSERT_NE(mkdtemp(directory), nullptr);
        directory_ = directory;
    }
    // The import/export session goes first because its wrapper refers to the engine session that
    // the base class ends last. The error code overload keeps a failed removal from throwing.
    void TearDown() override {
        session_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
        EngineSessionTest::TearDown();
    }

    // Replaces any earlier session with one over the same engine handle. Values are read through
    // the stub library, by the same path and prefix rule as in the reader tests.
    void makeSession() {
        session_ = std::make_shared<impexp_auxTemplate::ImportExportSession>(
            std::make_unique<miivi::IviWrapper>(vi_),
            std::make_unique<impexp::GetDesiredAttributeHelper>(auxtest::DriverGetterStub::kPath,
                                                                "vuDavuv3710_"),
            0, "PXI1Slot2", "", "Simulate=1",
            std::vector<impexp::DeviceInfo>{{"PXI1Slot2", 0x3710}});
    }
    impexp::ImporterExporterInterface& transfers() { return *session_->getImporterExporter(); }

    // Writes straight to the engine. The ASSERT macros require a void function, and a failed one
    // leaves this helper, not the calling test.
    void setValues(ViInt32 count, ViReal64 range, const char* label) {
        ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "", kCount, 0, count), VI_SUCCESS);
        ASSERT_EQ(Ivi_SetAttributeViReal64(vi_, "", kRange, 0, range), VI_SUCCESS);
        ASSERT_EQ(Ivi_SetAttributeViString(vi_, "", kLabel, 0, label), VI_SUCCESS);
    }
    // Reads from the engine and not through the getter stub, so planted results cannot colour the
    // answer. The label must fit in 64 characters with its NUL.
    void expectValues(ViInt32 count, ViReal64 range, const std::string& label) {
        ViInt32 c = 0;
        ViReal64 r = 0;
        ViChar l[64] = {};
        ASSERT_EQ(Ivi_GetAttributeViInt32(vi_, "", kCount, 0, &c), VI_SUCCESS);
        ASSERT_EQ(Ivi_GetAttributeViReal64(vi_, "", kRange, 0, &r), VI_SUCCESS);
        ASSERT_EQ(Ivi_GetAttributeViString(vi_, "", kLabel, 0, sizeof l, l), VI_SUCCESS);
        EXPECT_EQ(c, count);
        EXPECT_EQ(r, range);
        EXPECT_EQ(std::string(l), label);
    }
    // Exports in the two steps a caller uses: size 0 with a null buffer returns the size needed,
    // NUL included, and a second call with that size fills the buffer and returns 0.
    std::string exported() {
        const int32_t needed = transfers().exportBuffer(0, nullptr);
        // Filled with x so that the NUL checked at the end must have been written by the export.
        // It is then removed, so the returned text is one shorter than the size needed.
        std::string text(static_cast<size_t>(needed), 'x');
        EXPECT_EQ(transfers().exportBuffer(needed, text.data()), 0);
        EXPECT_EQ(text.back(), '\0');
        text.pop_back();
        return text;
    }
    // Binary mode keeps the bytes as they are; a file that cannot be opened gives an empty string.
    static std::string fileText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }
    // Creates the file or cuts an existing one to the new text; the temporary stream closes it at
    // the end of the statement.
    static void writeFile(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // The names in the test's folder (or one below it), sorted.
    Texts entries(const std::string& folder = {}) const {
        Texts names;
        for (const auto& entry : std::filesystem::directory_iterator(
                 folder.empty() ? directory_ : directory_ + "/" + folder)) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no fixed order, so the names are sorted to be comparable with a
        // literal list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Follows symbolic links, so the mode is that of the target. The mask drops the file type and
    // keeps the permission bits with the set-id and sticky bits.
    static mode_t modeOf(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }

    auxtest::DriverGetterStub stub_;
    std::shared_ptr<impexp_auxTemplate::ImportExportSession> session_;
    std::string directory_;
};

// Compares the parsed documents, not their texts, so white space and the order of object members
// do not matter.
TEST_F(ImporterExporterTest, TheComposedSchemaEqualsTheDocumentSchema) {
    auto& importerExporter = static_cast<impexp::ImporterExporter&>(transfers());
    rapidjson::Document composed, expected;
    composed.Parse(importerExporter.schemaText().c_str());
    expected.Parse(impexp::kDocumentSchema);
    ASSERT_FALSE(composed.HasParseError());
    ASSERT_FALSE(expected.HasParseError());
    EXPECT_TRUE(composed == expected);
}

// Walks through the size rules of exportBuffer: the query, a buffer one byte short, a negative
// size and a null buffer with a size above 0.
TEST_F(ImporterExporterTest, ExportBufferSizesAndFailures) {
    setValues(3, 0.5, "probe");
    const int32_t needed = transfers().exportBuffer(0, nullptr);
    const std::string text = exported();
    EXPECT_EQ(static_cast<size_t>(needed), text.size() + 1);

    // The fill character reveals a partial write: after the refused call with needed - 1, the
    // whole buffer must still consist of it.
    std::string buffer(static_cast<size_t>(needed), '#');
    const auto tooSmall =
        auxtest::raised([&] { transfers().exportBuffer(needed - 1, buffer.data()); });
    EXPECT_EQ(tooSmall.code, kBufferTooSmall);
    EXPECT_EQ(tooSmall.errorConstant, "errors::bufferTooSmall");
    // The error carries both sizes, the one given as a signed 32-bit value and the one needed as
    // an unsigned 64-bit value.
    EXPECT_EQ(tooSmall.entries,
              (Texts{"kUsageTypeInvalidValue=" + std::to_string(needed - 1) + "/int32_t",
                     "kUsageTypeMinValue=" + std::to_string(needed) + "/uint64_t"}));
    EXPECT_EQ(buffer, std::string(static_cast<size_t>(needed), '#'));

    const auto negative = auxtest::raised([&] { transfers().exportBuffer(-1, buffer.data()); });
    EXPECT_EQ(negative.code, kInvalidValue);
    EXPECT_EQ(negative.errorConstant, "ivierrors::ERR_INVALID_VALUE");
    EXPECT_EQ(negative.entries, Texts{"kUsageTypeParameterName=size/string"});
    // Null is refused here because the size is not 0; with size 0 the same pointer is the size
    // query.
    const auto null = auxtest::raised([&] { transfers().exportBuffer(needed, nullptr); });
    EXPECT_EQ(null.entries, Texts{"kUsageTypeParameterName=configuration/string"});
}

// Two failures are set up at once, a negative size and a getter error. The reported code is not
// the one for the size, so the values are read before the size is judged.
TEST_F(ImporterExporterTest, ANegativeSizeIsReportedOnlyAfterTheValuesWereRead) {
    setValues(3, 0.5, "probe");
    stub_.setResult(kCount, "", -1074118650);
    const auto failed = auxtest::raised([&] { transfers().exportBuffer(-1, nullptr); });
    EXPECT_NE(failed.code, kInvalidValue);
    EXPECT_NE(failed.code, 0);
}

// The size may count the terminating NUL or leave it out. The values are changed before each
// import, so each one has to bring the old ones back itself.
TEST_F(ImporterExporterTest, ImportedValuesReplaceChangedOnes) {
    setValues(3, 0.5, "probe");
    const std::string text = exported();
    EXPECT_NE(text.find("\"probe\""), std::string::npos);
    setValues(7, 2.0, "other");
    transfers().importBuffer(static_cast<int32_t>(text.size()), text.c_str());
    expectValues(3, 0.5, "probe");
    setValues(7, 2.0, "other");
    transfers().importBuffer(static_cast<int32_t>(text.size() + 1), text.c_str());
    expectValues(3, 0.5, "probe");
}

// Nothing is changed between the export and the import, so the log also shows that values equal to
// the current ones are written again.
TEST_F(ImporterExporterTest, AnImportWritesEachValueOnceWithFlagOneInDocumentOrder) {
    constexpr ViAttr kWide = 1150004, kFlag = 1150005, kPeer = 1150006;
    ASSERT_EQ(Ivi_AddAttributeViInt64(vi_, kWide, "WIDE", 0, 0, nullptr, nullptr, nullptr),
              VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViBoolean(vi_, kFlag, "FLAG", VI_FALSE, 0, nullptr, nullptr),
              VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViSession(vi_, kPeer, "PEER", 0, 0, nullptr, nullptr), VI_SUCCESS);
    // The session made by SetUp came before the three new attributes, so it is built anew to take
    // them in.
    makeSession();
    setValues(3, 0.5, "probe");
    ASSERT_EQ(Ivi_SetAttributeViInt64(vi_, "", kWide, 0, 1LL << 40), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViBoolean(vi_, "", kFlag, 0, VI_TRUE), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetAttributeViSession(vi_, "", kPeer, 0, 17), VI_SUCCESS);
    const std::string text = exported();

    // Marks the end of the log, so the loop below sees the calls made by the import and not those
    // of the preparation.
    const int logged = IviStandIn_CallLogSize();
    transfers().importBuffer(static_cast<int32_t>(text.size()), text.c_str());
    std::vector<ViAttr> written;
    for (int i = logged; i < IviStandIn_CallLogSize(); ++i) {
        IviStandInCall call{};
        ASSERT_TRUE(IviStandIn_CallLogEntry(i, &call));
        // rfind with position 0 matches at the start of the name and nowhere else, so this keeps
        // the setters of all types.
        if (std::string(call.function).rfind("Ivi_SetAttribute", 0) != 0) continue;
        EXPECT_EQ(call.optionFlags, 1) << call.function;
        // The option flag is checked on each setter call, but ids below those of this test are
        // left out of the order comparison.
        if (call.attributeId >= kCount) written.push_back(call.attributeId);
    }
    EXPECT_EQ(written, (std::vector<ViAttr>{kCount, kRange, kLabel, kWide, kFlag, kPeer}));
}

// A size of 0 is a valid argument with nothing to parse, hence the corrupted document error; a
// negative size and a null pointer are argument errors that name the parameter.
TEST_F(ImporterExporterTest, ImportBufferArguments) {
    const auto empty = auxtest::raised([&] { transfers().importBuffer(0, "{}"); });
    EXPECT_EQ(empty.code, kCorrupted);
    const auto negative = auxtest::raised([&] { transfers().importBuffer(-1, "{}"); });
    EXPECT_EQ(negative.code, kInvalidValue);
    EXPECT_EQ(negative.entries, Texts{"kUsageTypeParameterName=size/string"});
    const auto null = auxtest::raised([&] { transfers().importBuffer(2, nullptr); });
    EXPECT_EQ(null.entries, Texts{"kUsageTypeParameterName=configuration/string"});
}

TEST_F(ImporterExporterTest, TwoExportsDifferOnlyInTheirTimeStamps) {
    setValues(3, 0.5, "probe");
    // Cuts from the key up to the next comma, leaving that comma in place. The result need not be
    // valid JSON, as it is just compared as text.
    auto withoutStamp = [](std::string text) {
        const size_t at = text.find("\"timeStamp\"");
        EXPECT_NE(at, std::string::npos);
        return text.erase(at, text.find(',', at) - at);
    };
    EXPECT_EQ(withoutStamp(exported()), withoutStamp(exported()));
}

// An import is all or nothing with regard to unknown entries: count and range come before the
// label in the document, yet they too keep 7 and 2.0.
TEST_F(ImporterExporterTest, AnEntryTheSessionDoesNotExportSetsNothing) {
    setValues(3, 0.5, "probe");
    std::string text = exported();
    setValues(7, 2.0, "other");
    const std::string label = std::to_string(kLabel);
    // The new id has as many digits as the old one and belongs to no attribute added here; the
    // rest of the document stays as exported.
    text.replace(text.find(label), label.size(), "1150099");
    const std::string path = directory_ + "/doc.json";
    writeFile(path, text);
    EXPECT_EQ(auxtest::raised([&] { transfers().importFile(path.c_str()); }).code,
              kAttributeNotFound);
    expectValues(7, 2.0, "other");
}

// The old file is far longer than the exported document, so an export that wrote over it without
// cutting it would leave a tail of z.
TEST_F(ImporterExporterTest, FileRoundTripAndReplacement) {
    const std::string path = directory_ + "/doc.json";
    writeFile(path, std::string(100000, 'z'));
    setValues(3, 0.5, "probe");
    transfers().exportFile(path.c_str());
    const std::string first = fileText(path);
    EXPECT_EQ(first.find('z'), std::string::npos);
    EXPECT_EQ(first.front(), '{');
    setValues(7, 2.0, "other");
    transfers().importFile(path.c_str());
    expectValues(3, 0.5, "probe");
}

// A getter error stops the export while the values are being read, and by then the target must not
// have been touched.
TEST_F(ImporterExporterTest, AFailedExportKeepsThePreviousFile) {
    const std::string path = directory_ + "/doc.json";
    writeFile(path, "previous");
    setValues(3, 0.5, "probe");
    stub_.setResult(kCount, "", -1074118650);
    EXPECT_NE(auxtest::raised([&] { transfers().exportFile(path.c_str()); }).code, 0);
    EXPECT_EQ(fileText(path), "previous");
}

// Covers paths that fail for reading or writing, with the reason given first in the error entries
// and the path last.
TEST_F(ImporterExporterTest, FilePathsThatCannotBeUsed) {
    setValues(3, 0.5, "probe");
    const std::string missingDirectory = directory_ + "/none/doc.json";
    const int callsBefore = stub_.callCount();
    const auto notWritten =
        auxtest::raised([&] { transfers().exportFile(missingDirectory.c_str()); });
    EXPECT_EQ(notWritten.code, kWritingFile);
    EXPECT_EQ(notWritten.errorConstant, "ivierrors::ERR_WRITING_FILE");
    EXPECT_EQ(notWritten.entries,
              (Texts{"elaboration:" + std::string(std::strerror(ENOENT)),
                     "kUsageTypeFilePath=" + missingDirectory + "/string"}));
    // An unchanged count shows that the path was refused before any attribute was read.
    EXPECT_EQ(stub_.callCount(), callsBefore);

    // Opening a FIFO that has no writer would normally block a reader, and /dev/zero has no end,
    // so files that are not regular must be refused and not read.
    const std::string fifo = directory_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string notRegular = auxcodes::kNotRegularFileRead;
    const struct {
        std::string path;
        std::string reason;
    } unread[] = {{directory_ + "/missing.json", std::strerror(ENOENT)},
                  {directory_, notRegular},
                  {fifo, notRegular},
                  {"/dev/zero", notRegular}};
    for (const auto& c : unread) {
        const auto notRead = auxtest::raised([&] { transfers().importFile(c.path.c_str()); });
        EXPECT_EQ(notRead.code, kReadingFile) << c.path;
        EXPECT_EQ(notRead.entries,
                  (Texts{"elaboration:" + c.reason, "kUsageTypeFilePath=" + c.path + "/string"}))
            << c.path;
    }
    // Both functions have the same signature, so one loop over member pointers checks the null
    // path for import and export.
    for (auto transfer : {&impexp::ImporterExporterInterface::importFile,
                          &impexp::ImporterExporterInterface::exportFile}) {
        const auto null = auxtest::raised([&] { (transfers().*transfer)(nullptr); });
        EXPECT_EQ(null.code, kInvalidValue);
        EXPECT_EQ(null.entries, Texts{"kUsageTypeParameterName=filePath/string"});
    }
    // An empty file can be read, so the complaint is about its content, as with a buffer of size
    // 0.
    const std::string empty = directory_ + "/empty.json";
    writeFile(empty, "");
    EXPECT_EQ(auxtest::raised([&] { transfers().importFile(empty.c_str()); }).code, kCorrupted);
    expectValues(3, 0.5, "probe");
}

// Follows one snapshot held in memory: restoring before a save fails, and a later restore can be
// repeated because it does not use the snapshot up.
TEST_F(ImporterExporterTest, SaveAndRestore) {
    impexp::SaverRestorerInterface& saver = *session_->getSaverRestorer();
    setValues(3, 0.5, "probe");
    EXPECT_EQ(auxtest::raised([&] { saver.restore(); }).code, kCorrupted);
    expectValues(3, 0.5, "probe");

    // The snapshot is taken with count 4 and the engine then moved to 9, so a count of 4
    // afterwards can come only from the restore.
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "", kCount, 0, 4), VI_SUCCESS);
    EXPECT_EQ(saver.save(), 0);
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "", kCount, 0, 9), VI_SUCCESS);
    saver.restore();
    saver.restore();
    expectValues(4, 0.5, "probe");

    // A failed save keeps the snapshot before it.
    stub_.setResult(kRange, "", -1074118650);
    EXPECT_NE(auxtest::raised([&] { saver.save(); }).code, 0);
    stub_.reset();
    // The engine is moved away from 4 again; otherwise the last check would pass even if the
    // restore did nothing.
    ASSERT_EQ(Ivi_SetAttributeViInt32(vi_, "", kCount, 0, 9), VI_SUCCESS);
    saver.restore();
    expectValues(4, 0.5, "probe");
}

// The registry is keyed by the engine handle. Removal hands the shared pointer back, and after it
// both a second removal and a lookup raise the invalid session error.
TEST_F(ImporterExporterTest, TheRegistryHoldsSessionsByTheirHandle) {
    impexp_auxTemplate::addImportExportSession(session_);
    EXPECT_EQ(impexp_auxTemplate::getImportExportSession(vi_), session_);
    const auto removed = impexp_auxTemplate::removeImportExportSession(vi_);
    EXPECT_EQ(removed, session_);
    EXPECT_EQ(auxtest::raised([&] { impexp_auxTemplate::removeImportExportSession(vi_); }).code,
              kInvalidSession);
    EXPECT_EQ(auxtest::raised([&] { impexp_auxTemplate::getImportExportSession(vi_); }).code,
              kInvalidSession);
}

}  // namespace

namespace {

// Fails the test program instead of letting it hang when a call blocks.
class HangAlarm {
  public:
    // The default action of SIGALRM ends the process. A process has one alarm, so a second object
    // alive at the same time would replace the first one's time, and its end would cancel both.
    explicit HangAlarm(unsigned seconds) { ::alarm(seconds); }
    ~HangAlarm() { ::alarm(0); }
};

// The process may write no file beyond the limit while it lives, as on a full
// disk: a write past it fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
  public:
    // The signal is ignored before the limit is set, so no write can meet the limit while SIGXFSZ
    // is still deadly. Just the soft limit is lowered, which lets the destructor raise it again
    // without privileges.
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    // Undone in reverse: the limit is lifted first, then the old signal handler returns.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // Tells whether the limit was really set; without it, the failure a test expects would not
    // occur.
    bool active() const { return active_; }

  private:
    rlimit previous_{};
    void (*previousHandler_)(int) = SIG_DFL;
    bool active_ = false;
};

using auxtest::ScopedUmask;

}  // namespace

// Opening a FIFO for writing waits for a reader, and there is none here, so the export must refuse
// it by its file type. The alarm ends the program if it waits after all.
TEST_F(ImporterExporterTest, AnExportToAFifoIsRefusedBeforeAnythingIsRendered) {
    const std::string fifo = directory_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    setValues(3, 0.5, "probe");
    const int callsBefore = stub_.callCount();
    HangAlarm alarm(20);
    const auto refused = auxtest::raised([&] { transfers().exportFile(fifo.c_str()); });
    EXPECT_EQ(refused.code, kWritingFile);
    EXPECT_EQ(refused.errorConstant, "ivierrors::ERR_WRITING_FILE");
    EXPECT_EQ(refused.entries, (Texts{std::string("elaboration:") + auxcodes::kNotRegularFile,
                                      "kUsageTypeFilePath=" + fifo + "/string"}));
    EXPECT_EQ(stub_.callCount(), callsBefore);
    // No temporary file may be left beside the FIFO.
    EXPECT_EQ(entries(), Texts{"fifo"});
    // A directory is refused the same way.
    EXPECT_EQ(auxtest::raised([&] { transfers().exportFile(directory_.c_str()); }).code,
              kWritingFile);
}

TEST_F(ImporterExporterTest, AnImportWhileThePathTurnsIntoAFifoNeverWaits) {
    setValues(3, 0.5, "probe");
    const std::string path = directory_ + "/doc.json";
    const std::string regular = directory_ + "/regular.json";
    const std::string fifo = directory_ + "/fifo";
    const std::string spare = directory_ + "/spare";
    writeFile(regular, exported());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The path starts as a second hard link to the document, which fixes the kind of file the
    // first swap has to bring in.
    ASSERT_EQ(::link(regular.c_str(), path.c_str()), 0);

    // The path names the document and the FIFO in turn, each swap atomic.
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        // Begins with the FIFO because the path already names the document. Renaming between two
        // links to the same file does nothing, so spare would remain and each later link call
        // would fail.
        for (bool toFifo = true; !stop; toFifo = !toFifo) {
            if (::link((toFifo ? fifo : regular).c_str(), spare.c_str()) == 0) {
                ::rename(spare.c_str(), path.c_str());
            }
        }
    });
    HangAlarm alarm(60);
    int imported = 0, refused = 0;
    // Enough tries that a reader which checks the path before it opens it
    // meets the FIFO in its window.
    for (int i = 0; i < 3000; ++i) {
        // Which file an attempt meets is a matter of timing, so both outcomes are accepted; a
        // refusal must be the reading error, and a wait would run into the alarm.
        try {
            transfers().importFile(path.c_str());
            ++imported;
        } catch (const vuerr::ExceptionBase& error) {
            EXPECT_EQ(error.code(), kReadingFile);
            ++refused;
        }
    }
    // The flag ends the swapping loop, and the join must follow before the strings it uses go out
    // of scope.
    stop = true;
    swapper.join();
    EXPECT_GT(imported + refused, 0);
    // The document holds the values already set, so this holds for any mix of imports and
    // refusals.
    expectValues(3, 0.5, "probe");
}

// Uses the file size limit to break an export in the middle of writing, once over an existing file
// and once to a new name.
TEST_F(ImporterExporterTest, AFailedWriteLeavesThePreviousFileAndNoTemporaryFile) {
    const std::string path = directory_ + "/doc.json";
    const std::string previous(768, 'p');
    writeFile(path, previous);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // A label of 4000 characters makes the document larger than the 1024 byte limit, while the
    // previous file of 768 bytes stays below it.
    setValues(3, 0.5, std::string(4000, 'L').c_str());
    const std::string fresh = directory_ + "/new.json";
    vutest::RaisedStatus overExisting, toNew;
    {
        // The limit applies to the whole process, so the block holds just the two exports and the
        // checks come after it.
        FileSizeLimit full(1024);
        ASSERT_TRUE(full.active());
        overExisting = auxtest::raised([&] { transfers().exportFile(path.c_str()); });
        toNew = auxtest::raised([&] { transfers().exportFile(fresh.c_str()); });
    }
    EXPECT_EQ(overExisting.code, kWritingFile);
    // The system's reason for the failed write stands before the path.
    EXPECT_EQ(overExisting.entries,
              (Texts{"elaboration:" + std::string(std::strerror(EFBIG)),
                     "kUsageTypeFilePath=" + path + "/string"}));
    EXPECT_EQ(toNew.code, kWritingFile);
    EXPECT_EQ(fileText(path), previous);
    EXPECT_EQ(modeOf(path), 0640u);
    // Shows two things at once: new.json was not created, and neither failed export left a
    // temporary file.
    EXPECT_EQ(entries(), Texts{"doc.json"});

    // With room again the same export replaces the file and keeps its mode.
    transfers().exportFile(path.c_str());
    EXPECT_EQ(fileText(path).front(), '{');
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(entries(), Texts{"doc.json"});
}

// Exports through links must reach the target and leave the link a link. An existing target keeps
// its mode, and a new one gets 0666 less the bits of the umask.
TEST_F(ImporterExporterTest, AnExportReplacesTheFileALinkNamesAndGivesANewFileTheUmasksMode) {
    setValues(3, 0.5, "probe");
    ASSERT_EQ(::mkdir((directory_ + "/sub").c_str(), 0700), 0);
    const std::string real = directory_ + "/sub/real.json";
    writeFile(real, "previous");
    // An unusual mode that none of the umasks used below would produce, so finding it again means
    // it was carried over.
    ASSERT_EQ(::chmod(real.c_str(), 0604), 0);
    const std::string link = directory_ + "/link.json";
    // The target is relative and is resolved from the folder of the link, not from the working
    // directory.
    ASSERT_EQ(::symlink("sub/real.json", link.c_str()), 0);
    transfers().exportFile(link.c_str());
    struct stat info {};
    // lstat looks at the link itself, where stat would report the file behind it.
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(fileText(real).front(), '{');
    EXPECT_EQ(modeOf(real), 0604u);
    EXPECT_EQ(entries("sub"), Texts{"real.json"});

    // A link to a file not yet there makes the file and keeps the link.
    const std::string dangling = directory_ + "/dangling.json";
    ASSERT_EQ(::symlink((directory_ + "/sub/later.json").c_str(), dangling.c_str()), 0);
    {
        // With mask 027 a new file gets 0666 & ~027 = 0640.
        ScopedUmask mask(027);
        transfers().exportFile(dangling.c_str());
    }
    ASSERT_EQ(::lstat(dangling.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(modeOf(directory_ + "/sub/later.json"), 0640u);

    // Each expected mode is 0666 with the mask's bits removed, for example 022 takes write
    // permission from group and others and gives 0644.
    const struct {
        mode_t mask;
        mode_t expected;
    } masks[] = {{0, 0666}, {022, 0644}, {077, 0600}};
    for (const auto& c : masks) {
        // to_string prints the mask in decimal, so 022 gives mask18.json; the names differ, and
        // each export therefore makes a new file.
        const std::string path = directory_ + "/mask" + std::to_string(c.mask) + ".json";
        {
            ScopedUmask mask(c.mask);
            transfers().exportFile(path.c_str());
        }
        EXPECT_EQ(modeOf(path), c.expected) << std::oct << c.mask;
    }
    // A loop of links is refused.
    const std::string loop = directory_ + "/loop.json";
    // The link names itself, so resolving it cannot reach a file.
    ASSERT_EQ(::symlink("loop.json", loop.c_str()), 0);
    EXPECT_EQ(auxtest::raised([&] { transfers().exportFile(loop.c_str()); }).code, kWritingFile);
    expectValues(3, 0.5, "probe");
}

TEST_F(ImporterExporterTest, AnImportRefusesAFileAboveTheLimitBeforeReadingIt) {
    setValues(3, 0.5, "probe");
    const std::string path = directory_ + "/doc.json";
    writeFile(path, "");
    // truncate extends the empty file to one byte above the limit, 16777217, without writing that
    // much data.
    ASSERT_EQ(::truncate(path.c_str(), impexp::TextFileReader::kMaximumSize + 1), 0);
    const auto tooLarge = auxtest::raised([&] { transfers().importFile(path.c_str()); });
    EXPECT_EQ(tooLarge.code, kReadingFile);
    EXPECT_EQ(tooLarge.errorConstant, "ivierrors::ERR_READING_FILE");
    // The limit is reported along with the reason, and the path still comes last.
    EXPECT_EQ(tooLarge.entries,
              (Texts{std::string("elaboration:") + auxcodes::kFileTooLarge,
                     "kUsageTypeMaxValue=16777216/uint64_t",
                     "kUsageTypeFilePath=" + path + "/string"}));
    // A file of exactly the limit is read (and found not to be a document).
    ASSERT_EQ(::truncate(path.c_str(), impexp::TextFileReader::kMaximumSize), 0);
    // The extended file consists of NUL bytes, so it passes the size check and then fails as a
    // document.
    EXPECT_EQ(auxtest::raised([&] { transfers().importFile(path.c_str()); }).code, kCorrupted);
    expectValues(3, 0.5, "probe");
}

// The size is an upper bound, and the text ends at the first NUL before it.
TEST_F(ImporterExporterTest, AnImportedBufferIsReadOnlyUpToItsFirstNul) {
    setValues(3, 0.5, "probe");
    const std::string text = exported();
    setValues(7, 2.0, "other");
    // A buffer exactly as long as the text and its NUL, with a size far beyond.
    const auto buffer = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
    transfers().importBuffer(static_cast<int32_t>(text.size() + 65536), buffer.get());
    expectValues(3, 0.5, "probe");
}

}  // namespace importer_exporter_test
