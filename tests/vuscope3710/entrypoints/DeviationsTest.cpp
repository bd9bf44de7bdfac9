// The exports whose steps differ from the plain gate.
#include <dlfcn.h>

#include <cmath>
#include <limits>

#include "auxiliary/AuxiliaryLibraryDouble.h"
#include "entrypoints/DirectDMAFetch.h"
#include "entrypoints/HostWaveformInfo.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuscope3710/entrypoints/ExportTesting.h"

namespace vutest {
namespace {

using Ops = std::vector<std::string>;

// Adds a lookup of elaboration texts to the recording session, for tests that check which
// explanation came with an error.
class DeviationsTest : public RecordingSessionTest {
  protected:
    // Fetches the text by its code, so the tests compare with whatever the library holds and need
    // not repeat its wording. A failed lookup fails the test but still returns the string.
    std::string elaboration(int code) {
        vuhtl::String text;
        EXPECT_EQ(vumxlDavuvElaborations::getElaborationString(vi_, code, text), VI_SUCCESS);
        return text.c_str();
    }
};

// An unknown id is a valid question here: the answer is success with `exists` false, and no error
// is left on the session or under VI_NULL.
TEST_F(DeviationsTest, GetAttributeFlagsOfAnUnknownAttributeIsNoError) {
    ViInt32 flags = -1;
    ViBoolean exists = VI_TRUE;
    EXPECT_EQ(vuDavuv3710_GetAttributeFlags(vi_, 1999999, &flags, &exists), VI_SUCCESS);
    EXPECT_EQ(exists, VI_FALSE);
    EXPECT_EQ(takeError(vi_).primary, 0);
    EXPECT_EQ(takeError(VI_NULL).primary, 0);

    EXPECT_EQ(vuDavuv3710_GetAttributeFlags(vi_, vuscopecommon::kDriverObjectAttribute, &flags, &exists), VI_SUCCESS);
    EXPECT_EQ(exists, VI_TRUE);
    // Only the hidden bit is compared, so the attribute may carry other flags without failing the
    // test.
    EXPECT_EQ(flags & IVI_VAL_HIDDEN, IVI_VAL_HIDDEN);
}

TEST_F(DeviationsTest, GetAttributeFlagsWithoutExistsAsksNoEngine) {
    ViInt32 flags = 0;
    // The count is taken beforehand and compared afterwards, so engine calls made earlier do not
    // matter.
    const int before = IviStandIn_CallCount("Ivi_GetAttributeFlags");
    EXPECT_EQ(vuDavuv3710_GetAttributeFlags(vi_, vuscopecommon::kDriverObjectAttribute, &flags, nullptr), kNullPointer);
    EXPECT_EQ(IviStandIn_CallCount("Ivi_GetAttributeFlags"), before);
    EXPECT_EQ(takeError(vi_).primary, kNullPointer);
}

TEST_F(DeviationsTest, AttributeWasSetByUserNeedsItsOutput) {
    EXPECT_EQ(vuDavuv3710_AttributeWasSetByUser(vi_, "", vuscopecommon::kDriverObjectAttribute, nullptr), kNullPointer);
    EXPECT_EQ(takeError(vi_).primary, kNullPointer);
    // 7 is neither VI_TRUE nor VI_FALSE, so an output that was never written cannot pass for an
    // answer.
    ViBoolean wasSet = 7;
    EXPECT_EQ(vuDavuv3710_AttributeWasSetByUser(vi_, "", vuscopecommon::kDriverObjectAttribute, &wasSet), VI_SUCCESS);
    EXPECT_EQ(wasSet, Ivi_AttributeWasSetByUser(vi_, "", vuscopecommon::kDriverObjectAttribute));
    // The same unknown id that GetAttributeFlags accepts is an error in this export.
    EXPECT_LT(vuDavuv3710_AttributeWasSetByUser(vi_, "", 1999999, &wasSet), 0);
}

// Write callback that refuses each value; it makes one chosen attribute fail while its neighbours
// work.
ViStatus failingWrite(ViSession, ViSession, ViConstString, ViAttr, ViReal64) { return kError; }

TEST_F(DeviationsTest, ConfigureRefLevelsStopsAtTheFirstFailingWrite) {
    // The middle level's write callback fails.
    for (ViAttr attribute : {ViAttr{1250608}, ViAttr{1250609}, ViAttr{1250607}}) {
        // The three levels are added to the session with the value 0.0, so a level that was never
        // written can be told from one that was.
        ASSERT_EQ(Ivi_AddAttributeViReal64(vi_, attribute, "level", 0.0, 0, nullptr,
                                           attribute == 1250609 ? failingWrite : nullptr, nullptr, 0),
                  VI_SUCCESS);
    }
    const ViStatus status = vuDavuv3710_ConfigureRefLevels(vi_, 10.0, 50.0, 90.0);
    EXPECT_EQ(status, kError);
    ViReal64 low = 0, high = 0;
    EXPECT_EQ(Ivi_GetAttributeViReal64(vi_, VI_NULL, 1250608, 0, &low), VI_SUCCESS);
    EXPECT_EQ(Ivi_GetAttributeViReal64(vi_, VI_NULL, 1250607, 0, &high), VI_SUCCESS);
    // Low was written before the middle level failed and is not rolled back; high still has its
    // initial 0, which shows that the writes stop there.
    EXPECT_EQ(low, 10.0);
    EXPECT_EQ(high, 0.0);
    const RecordedError error = takeError(vi_);
    EXPECT_EQ(error.primary, kError);
    // The position counts the session as the first parameter: vi is 1, low is 2 and the middle
    // level is 3.
    EXPECT_EQ(error.secondary, Ivi_ParamPositionError(3));
    EXPECT_EQ(error.elaboration, elaboration(3183));
}

TEST_F(DeviationsTest, ConfigureRefLevelsDropsWarnings) {
    for (ViAttr attribute : {ViAttr{1250608}, ViAttr{1250609}, ViAttr{1250607}}) {
        ASSERT_EQ(Ivi_AddAttributeViReal64(vi_, attribute, "level", 0.0, 0, nullptr, nullptr, nullptr, 0), VI_SUCCESS);
    }
    // The warning comes from taking the lock. The export must still write the levels and then
    // return plain success in place of the warning.
    IviStandIn_SetNextResult("Ivi_LockSession", kWarningA);
    EXPECT_EQ(vuDavuv3710_ConfigureRefLevels(vi_, 10.0, 50.0, 90.0), VI_SUCCESS);
    ViReal64 mid = 0;
    EXPECT_EQ(Ivi_GetAttributeViReal64(vi_, VI_NULL, 1250609, 0, &mid), VI_SUCCESS);
    EXPECT_EQ(mid, 50.0);
}

TEST_F(DeviationsTest, DisableAbortsResetsAndCommitsEvenWhenTheAbortFails) {
    driver_.results["abort"] = kError;
    EXPECT_EQ(vuDavuv3710_Disable(vi_), VI_SUCCESS);
    // Both aborts fail, yet the reset and the commit still run and the caller sees success. The
    // reset export on its own shows a single abort.
    EXPECT_EQ(driver_.operations(), (Ops{"abort", "abort", "reset", "commit"}));
}

TEST_F(DeviationsTest, DisableSkipsTheCommitAfterAFailingReset) {
    driver_.results["reset"] = kError;
    EXPECT_EQ(vuDavuv3710_Disable(vi_), kError);
    // Unlike a failing abort, a failing reset is returned to the caller and ends the sequence
    // before the commit.
    EXPECT_EQ(driver_.operations(), (Ops{"abort", "abort", "reset"}));
}

TEST_F(DeviationsTest, ResetAbortsFirstEvenWhenTheAbortFails) {
    driver_.results["abort"] = kError;
    EXPECT_EQ(vuDavuv3710_reset(vi_), VI_SUCCESS);
    // The abort's error is not returned either; only its place before the reset matters.
    EXPECT_EQ(driver_.operations(), (Ops{"abort", "reset"}));
}

TEST_F(DeviationsTest, ResetDeviceAndDisableRecordTheLocksWarning) {
    for (auto call : {&vuDavuv3710_ResetDevice, &vuDavuv3710_Disable}) {
        // Set again on each pass because it applies to the next lock only.
        IviStandIn_SetNextResult("Ivi_LockSession", kWarningA);
        EXPECT_EQ(call(vi_), kWarningA);
        EXPECT_EQ(takeError(vi_).primary, kWarningA);
    }
    // Commit serves as the contrast: it returns the same warning but records nothing, whereas the
    // two exports above do both.
    IviStandIn_SetNextResult("Ivi_LockSession", kWarningA);
    EXPECT_EQ(vuDavuv3710_Commit(vi_), kWarningA);
    EXPECT_EQ(takeError(vi_).primary, 0);
}

TEST_F(DeviationsTest, RequestPrivilegeRunsNoRemoteSessionCheck) {
    const int reads = IviStandIn_CallCount("Ivi_GetAttributeViAddr");
    EXPECT_EQ(vuDavuv3710_RequestPrivilege(vi_, 1), VI_SUCCESS);
    EXPECT_EQ(IviStandIn_CallCount("Ivi_GetAttributeViAddr"), reads + 1);  // the driver object only
    EXPECT_EQ(vuDavuv3710_Abort(vi_), VI_SUCCESS);
    // The count runs on from the start of the test, so Abort accounts for two reads, from +1 to
    // +3, where RequestPrivilege made just one. The extra read is what the plain gate adds.
    EXPECT_EQ(IviStandIn_CallCount("Ivi_GetAttributeViAddr"), reads + 3);
    EXPECT_EQ(driver_.calls[0].arguments, Ops{"1"});
}

TEST_F(DeviationsTest, AdjustSampleClockRelativeDelayCommitsUnlessItFailed) {
    EXPECT_EQ(vuDavuv3710_AdjustSampleClockRelativeDelay(vi_, 1e-9), VI_SUCCESS);
    driver_.results["adjustSampleClockRelativeDelay"] = kError;
    EXPECT_EQ(vuDavuv3710_AdjustSampleClockRelativeDelay(vi_, 1e-9), kError);
    // The list covers both calls: the first is followed by a commit, the second fails and is not.
    EXPECT_EQ(driver_.operations(),
              (Ops{"adjustSampleClockRelativeDelay", "commit", "adjustSampleClockRelativeDelay"}));
}

TEST_F(DeviationsTest, InitiateAndReadWaveformMeasurementRunTheInterchangeCheck) {
    ViReal64 measurement = 0;
    EXPECT_EQ(vuDavuv3710_InitiateAcquisition(vi_), VI_SUCCESS);
    EXPECT_EQ(vuDavuv3710_ReadWaveformMeasurement(vi_, "0", 1004, 100, &measurement), VI_SUCCESS);
    // One check for each of the two exports. The count is compared as an absolute number, so it
    // relies on no interchange check having run before this test's own calls.
    EXPECT_EQ(IviStandIn_CallCount("IviDavuv_InterchangeCheck"), 2);
    EXPECT_EQ(driver_.operations(), (Ops{"initiateAcquisition", "readWaveformMeasurement"}));
}

TEST_F(DeviationsTest, IsInvalidWfmElementClassifiesNotANumber) {
    ViBoolean invalid = 7;
    // Starting from 7, the output must be set to exactly VI_TRUE for a NaN and, further down, to
    // VI_FALSE for an ordinary number.
    EXPECT_EQ(vuDavuv3710_IsInvalidWfmElement(vi_, std::numeric_limits<double>::quiet_NaN(), &invalid), VI_SUCCESS);
    EXPECT_EQ(invalid, VI_TRUE);
    EXPECT_EQ(vuDavuv3710_IsInvalidWfmElement(vi_, 1.0, &invalid), VI_SUCCESS);
    EXPECT_EQ(invalid, VI_FALSE);
    EXPECT_EQ(vuDavuv3710_IsInvalidWfmElement(vi_, 1.0, nullptr), kNullPointer);
    EXPECT_EQ(takeError(vi_).primary, kNullPointer);
    // The classification is done without the driver object, in the null-output case as well.
    EXPECT_TRUE(driver_.calls.empty());
}

// Gives each test its own auxiliary library double, whose results are scripted by function name
// and whose calls are kept for checking.
class AttributeConfigurationTest : public DeviationsTest {
  protected:
    vufake::AuxiliaryLibraryDouble auxiliary_;
};

TEST_F(AttributeConfigurationTest, AnImportWhoseResetFailsImportsNothing) {
    driver_.results["resetAllAttributes"] = kError;
    ViInt8 document[4] = {'a', 'b', 'c', 0};
    EXPECT_EQ(vuDavuv3710_ImportAttributeConfigurationFile(vi_, "/tmp/x.json"), kError);
    EXPECT_EQ(vuDavuv3710_ImportAttributeConfigurationBuffer(vi_, 4, document), kError);
    // Both imports did reach the auxiliary library, so the reset happens within its work. An empty
    // imported buffer shows that the failed reset stopped it before anything was applied.
    EXPECT_EQ(auxiliary_.calls().size(), 2u);
    EXPECT_EQ(auxiliary_.importedBuffer(), "");
    EXPECT_EQ(driver_.operations(), (Ops{"resetAllAttributes", "resetAllAttributes"}));
    EXPECT_EQ(driver_.calls[0].arguments, Ops{"0"});  // VI_FALSE
}

// The auxiliary library reads and checks the document before the reset: one
// it cannot read or refuses resets nothing.
TEST_F(AttributeConfigurationTest, AnImportOfADocumentThatCannotBeReadResetsNothing) {
    // Here the auxiliary call itself fails, the opposite of the test above: its error is returned
    // and the driver sees no reset at all.
    auxiliary_.setResult("importAttributeConfigurationFile", kError);
    auxiliary_.setResult("importAttributeConfigurationBuffer", kError);
    ViInt8 document[4] = {'a', 'b', 'c', 0};
    EXPECT_EQ(vuDavuv3710_ImportAttributeConfigurationFile(vi_, "/tmp/x.json"), kError);
    EXPECT_EQ(vuDavuv3710_ImportAttributeConfigurationBuffer(vi_, 4, document), kError);
    EXPECT_EQ(auxiliary_.calls().size(), 2u);
    EXPECT_TRUE(driver_.calls.empty());
}

TEST_F(AttributeConfigurationTest, AnImportResetsEveryAttributeBeforeSettingAny) {
    ViInt8 document[4] = {'a', 'b', 'c', 0};
    EXPECT_EQ(vuDavuv3710_ImportAttributeConfigurationBuffer(vi_, 4, document), VI_SUCCESS);
    // Four bytes are expected, because the length passed in counts the terminating null and the
    // buffer is handed on in full.
    EXPECT_EQ(auxiliary_.importedBuffer(), std::string("abc", 4));
    EXPECT_EQ(driver_.operations(), Ops{"resetAllAttributes"});
}

TEST_F(AttributeConfigurationTest, ExportToABufferOfSizeZeroReturnsTheNeededSize) {
    auxiliary_.setDocument("{\"a\":1}");
    // The document has 7 characters, and the terminating null makes 8. The size comes back as a
    // positive status.
    EXPECT_EQ(vuDavuv3710_ExportAttributeConfigurationBuffer(vi_, 0, nullptr), 8);
    IviStandIn_SetNextResult("Ivi_LockSession", kWarningA);
    // A warning from the lock takes the place of the size, so a positive result is not always a
    // length.
    EXPECT_EQ(vuDavuv3710_ExportAttributeConfigurationBuffer(vi_, 0, nullptr), kWarningA);
    EXPECT_TRUE(driver_.calls.empty());  // no driver object is read
}

TEST_F(AttributeConfigurationTest, SaveRestoreAndFileExportReachTheAuxiliaryLibrary) {
    // Only the restore is made to fail. Save and file export around it must still succeed, which
    // shows that the results are kept apart by function.
    auxiliary_.setResult("restoreAttributes", kError);
    EXPECT_EQ(vuDavuv3710_SaveAttributes(vi_), VI_SUCCESS);
    EXPECT_EQ(vuDavuv3710_RestoreAttributes(vi_), kError);
    EXPECT_EQ(vuDavuv3710_ExportAttributeConfigurationFile(vi_, "/tmp/x.json"), VI_SUCCESS);
    // An assertion, not an expectation, because the next check indexes the third call and needs it
    // to exist.
    ASSERT_EQ(auxiliary_.calls().size(), 3u);
    EXPECT_EQ(auxiliary_.calls()[2].rfind("exportAttributeConfigurationFile", 0), 0u) << auxiliary_.calls()[2];
}

// Direct-DMA fetches.
TEST_F(DeviationsTest, DirectDMAFetchBinaryNeedsItsValues) {
    vu3710API_WaveformInfo info[1] = {};
    // The info array is valid and only the values pointer is null, so the elaboration checked
    // below belongs to that parameter. The driver must not be asked for anything.
    EXPECT_EQ(vuDavuv3710_DirectDMAFetchBinary(vi_, "0", 1.0, 1, 2, nullptr, info, nullptr), kNullPointer);
    const RecordedError error = takeError(vi_);
    EXPECT_EQ(error.primary, kNullPointer);
    EXPECT_EQ(error.elaboration, elaboration(3176));
    EXPECT_TRUE(driver_.calls.empty());
    ViInt32 values[1] = {};
    EXPECT_EQ(vuDavuv3710_DirectDMAFetchBinary(vi_, "0", 1.0, 1, 2, nullptr, info, values), VI_SUCCESS);
    EXPECT_EQ(driver_.operations(), Ops{"directDMAFetchBinary"});
}

TEST_F(DeviationsTest, WSDirectDMAFetchBinaryCopiesTheRecordIntoTheCluster) {
    vuscopews::HostWaveformInfo cluster{};
    ViInt32 values[1] = {};
    EXPECT_EQ(vuDavuv3710_WSDirectDMAFetchBinary(vi_, "0", 1.0, 1, 2, nullptr, &cluster, values), VI_SUCCESS);
    EXPECT_EQ(cluster.actualSamples, 1);
    EXPECT_EQ(cluster.xIncrement, 0.5);
    // The single-record form carries the driver's reserved values over, while the multi-record
    // form writes 0 into its reserved field.
    EXPECT_EQ(cluster.reserved2, 0.5);  // reserved fields copied too
    EXPECT_EQ(values[0], 10);

    // One cluster can hold one record only, so a channel list that yields two waveforms is refused
    // with its own status.
    driver_.waveforms = 2;
    EXPECT_EQ(vuDavuv3710_WSDirectDMAFetchBinary(vi_, "0,1", 1.0, 1, 2, nullptr, &cluster, values),
              static_cast<ViStatus>(0xBFFA402B));
    EXPECT_EQ(takeError(vi_).primary, static_cast<ViStatus>(0xBFFA402B));
    driver_.waveforms = 1;
    // A negative sample count returns the same status as a null pointer; the elaboration, 3175
    // here against 3176 for missing values, tells the two apart.
    EXPECT_EQ(vuDavuv3710_WSDirectDMAFetchBinary(vi_, "0", 1.0, -1, 2, nullptr, &cluster, values), kNullPointer);
    EXPECT_EQ(takeError(vi_).elaboration, elaboration(3175));
    EXPECT_EQ(vuDavuv3710_WSDirectDMAFetchBinary(vi_, "0", 1.0, 1, 2, nullptr, nullptr, values), kNullPointer);
    // Each of the four calls asks for the waveform count first, even those refused for their
    // arguments. Only the first goes on to fetch.
    EXPECT_EQ(driver_.operations(), (Ops{"actualNumWfms", "directDMAFetchBinary", "actualNumWfms", "actualNumWfms",
                                         "actualNumWfms"}));
}

// A host array handle over a block of the test's own (count first).
struct OwnedHostArray {
    // The count passed in is only a claim: the block holds the count and one more integer. It
    // suits calls that empty the array or leave it alone, not calls that read or fill elements.
    explicit OwnedHostArray(int32_t count) : block(new int32_t[2]{count, count}), pointer(reinterpret_cast<uint8_t*>(block)) {}
    ~OwnedHostArray() { delete[] block; }
    // Reads through the pointer that the export was given, so it shows what a host would see after
    // the call.
    int32_t count() const { return *reinterpret_cast<int32_t*>(pointer); }
    // Must stay declared before `pointer`, which is initialised from it; members are set up in
    // declaration order.
    int32_t* block;
    uint8_t* pointer;
};

TEST_F(DeviationsTest, WSDirectDMAMultiFetchBinaryWithoutWaveformsEmptiesBothArrays) {
    // Starting at 5 makes an emptied array differ from one that was never touched.
    OwnedHostArray infos(5), values(5);
    driver_.waveforms = 0;
    EXPECT_EQ(vuDavuv3710_WSDirectDMAMultiFetchBinary(vi_, "", 1.0, 1, 2, nullptr, &infos.pointer, &values.pointer),
              VI_SUCCESS);
    EXPECT_EQ(infos.count(), 0);
    EXPECT_EQ(values.count(), 0);
    // No waveforms is not an error: after asking for the count there is nothing to fetch, and the
    // call succeeds.
    EXPECT_EQ(driver_.operations(), Ops{"actualNumWfms"});
}

TEST_F(DeviationsTest, WSDirectDMAMultiFetchBinaryRefusesNullHandlesAndANegativeCount) {
    OwnedHostArray infos(5), values(5);
    EXPECT_EQ(vuDavuv3710_WSDirectDMAMultiFetchBinary(vi_, "0", 1.0, 1, 2, nullptr, nullptr, &values.pointer),
              kNullPointer);
    // The handle that is valid is emptied even though the other one is null, so a host never reads
    // old elements after the failure.
    EXPECT_EQ(values.count(), 0);
    EXPECT_EQ(takeError(vi_).primary, kNullPointer);
    EXPECT_EQ(vuDavuv3710_WSDirectDMAMultiFetchBinary(vi_, "0", 1.0, -1, 2, nullptr, &infos.pointer, &values.pointer),
              kNullPointer);
    EXPECT_EQ(infos.count(), 0);
    EXPECT_EQ(takeError(vi_).elaboration, elaboration(3175));
    // Both refusals come before the driver is asked for the waveform count, unlike the
    // single-cluster export.
    EXPECT_TRUE(driver_.calls.empty());
}

TEST_F(DeviationsTest, WSDirectDMAMultiFetchBinaryWithoutTheRuntimeFailsWithEmptyArrays) {
    OwnedHostArray infos(5), values(5);
    EXPECT_EQ(vuDavuv3710_WSDirectDMAMultiFetchBinary(vi_, "0", 1.0, 1, 2, nullptr, &infos.pointer, &values.pointer),
              -52005);
    // The arrays are emptied even though they cannot be resized without the runtime, so the
    // failure leaves no old count behind.
    EXPECT_EQ(infos.count(), 0);
    EXPECT_EQ(values.count(), 0);
}

TEST_F(DeviationsTest, WSDirectDMAMultiFetchBinaryFillsTheHostArrays) {
    // RTLD_LOCAL keeps the library's symbols out of the lookup of other libraries; the test
    // reaches it through this handle only.
    void* library = dlopen(WSRT_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    {
        // Lives in an inner block so that it is gone before dlclose unloads the library it was
        // built on.
        const vuscopews::HostRuntime runtime(library);
        // The handles start with room for the header only: 8 bytes for the clusters, whose
        // elements begin at offset 8, and 4 for the integers, which follow the count directly.
        WsHandle infos = runtime.newHandle(8);
        WsHandle values = runtime.newHandle(4);
        driver_.waveforms = 3;
        // Calls the inner function with the loaded runtime, as the export takes no runtime
        // argument.
        EXPECT_EQ(vuscopews::directDMAMultiFetchIntoHostArrays(runtime, vi_, "0-2", 1.0, 1, 2, nullptr, infos, values),
                  VI_SUCCESS);
        EXPECT_EQ(*reinterpret_cast<int32_t*>(*infos), 3);
        EXPECT_EQ(*reinterpret_cast<int32_t*>(*values), 3);
        // Both pointers are taken from the handles after the call, since growing a handle can move
        // its block.
        const auto* clusters = reinterpret_cast<const vuscopews::HostWaveformInfo*>(*infos + 8);
        const auto* elements = reinterpret_cast<const int32_t*>(*values + 4);
        for (int i = 0; i < 3; ++i) {
            // The three records differ so that a mixed-up order would show: samples 1, 2, 3, gains
            // 0.5, 1.5, 2.5 and values 10, 11, 12.
            EXPECT_EQ(clusters[i].actualSamples, i + 1);
            EXPECT_EQ(clusters[i].gain, i + 0.5);
            EXPECT_EQ(clusters[i].reserved1, 0.0);  // reserved fields written as 0
            EXPECT_EQ(elements[i], 10 + i);
        }
        // A failing operation leaves both arrays empty.
        driver_.results["directDMAFetchBinary"] = kError;
        EXPECT_EQ(vuscopews::directDMAMultiFetchIntoHostArrays(runtime, vi_, "0-2", 1.0, 1, 2, nullptr, infos, values),
                  kError);
        // The arrays still held 3 elements each from the successful fetch, so a 0 proves that the
        // failing call emptied them.
        EXPECT_EQ(*reinterpret_cast<int32_t*>(*infos), 0);
        EXPECT_EQ(*reinterpret_cast<int32_t*>(*values), 0);
        // Handles are released while the runtime that made them, and the library behind it, are
        // still there.
        runtime.disposeHandle(infos);
        runtime.disposeHandle(values);
    }
    dlclose(library);
}

}  // namespace
}  // namespace vutest
