// Every exported function against bad input, in one table: null pointer
// arguments (refused with 0xBFFA000F naming the argument), null entries of the
// fetch arrays (refused before any sample is written), and closed, unknown
// and zero handles (0xBFFA1190). Nothing crashes and nothing is written.
#include <gtest/gtest.h>

#include "vu3710api_exports/ExportTesting.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vu3710API.h"

namespace {

using namespace export_test;

using Call = std::function<int32_t(unsigned long handle, vuStatus* status)>;

// A null argument of an export: its name as the error text gives it and the
// call with that argument null (every other one valid).
struct NullArgument {
    // The tests look for this name in double quotes in the refusal's text, so it must match the
    // reported parameter name exactly.
    const char* argument;
    Call call;
};

// One export: the call with valid arguments on a handle (empty for the
// exports that take no session handle), and each of its pointer arguments
// that must not be null.
struct Export {
    // Besides labelling failures, the name picks out CloseSession, whose refusal text differs from
    // that of the others.
    const char* name;
    // An empty function also tells the null-argument check to look in the global store, as such an
    // export has no session to keep the error.
    Call call;
    std::vector<NullArgument> nullArguments;
};

// Scratch outputs of the calls.
struct Outputs {
    bool boolean = false;
    double number = 0.0;
    int64_t int64 = 0;
    int32_t int32 = 0;
    uintptr_t pointer = 0;
    int32_t words[4] = {};
    double time = 0.0;
    // Serves as string output and as the sample buffer of the Fetch calls. Its 64 bytes are enough
    // there because those calls are refused before a sample is written.
    char text[64] = {};
};

// Each attribute goes with the accessors of its type: kRange with double, kWidth with int32,
// kPoints with int64 and kEnabled with boolean.
constexpr int32_t kRange = VUSCOPE_ATTR_VERTICAL_RANGE;
constexpr int32_t kWidth = VUSCOPE_ATTR_BINARY_SAMPLE_WIDTH;
constexpr int32_t kPoints = VUSCOPE_ATTR_HORZ_MIN_NUM_PTS;
constexpr int32_t kEnabled = VUSCOPE_ATTR_CHANNEL_ENABLED;

// Builds the table that the test walks through. The lambdas keep a reference to o, so the Outputs
// object must outlive the returned vector.
std::vector<Export> allExports(Outputs& o) {
    std::vector<Export> exports = {
        {"OpenSession", {},
         {{"handle",
           [](unsigned long, vuStatus* s) {
               // Only the handle pointer is null, so the refusal can be put down to it; no session
               // is opened and none has to be closed afterwards.
               return vu3710API_OpenSession("", "MatrixReal", "Dev", "", false, kProductCode,
                                            nullptr, 1, s);
           }},
          {"resourceName", [](unsigned long, vuStatus* s) {
               unsigned long h = 0;
               return vu3710API_OpenSession("", nullptr, "Dev", "", false, kProductCode, &h, 1, s);
           }}}},
        {"OpenSimulatedSession", {},
         {{"handle",
           [](unsigned long, vuStatus* s) {
               return vu3710API_OpenSimulatedSession("", "MatrixSim", kProductCode, nullptr, 1, s);
           }},
          {"resourceName", [](unsigned long, vuStatus* s) {
               unsigned long h = 0;
               return vu3710API_OpenSimulatedSession("", nullptr, kProductCode, &h, 1, s);
           }}}},
        {"CheckResourceNotOpen", {},
         {{"resourceName",
           [](unsigned long, vuStatus* s) { return vu3710API_CheckResourceNotOpen(nullptr, s); }}}},
        {"CloseSession", [](unsigned long h, vuStatus* s) { return vu3710API_CloseSession(h, s); },
         {}},
        {"GetAttributeWithOptionsString",
         [&o](unsigned long h, vuStatus* s) {
             // The two string getters have an empty null list, since the list holds only the
             // pointers that are refused when null.
             return vu3710API_GetAttributeWithOptionsString(h, "", VUSCOPE_ATTR_INPUT_CLOCK_SOURCE,
                                                            0, o.text, sizeof o.text, s);
         },
         {}},
        {"GetAttributeString",
         [&o](unsigned long h, vuStatus* s) {
             return vu3710API_GetAttributeString(h, "", VUSCOPE_ATTR_INPUT_CLOCK_SOURCE, o.text,
                                                 sizeof o.text, s);
         },
         {}},
        {"SetAttributeString",
         [](unsigned long h, vuStatus* s) {
             return vu3710API_SetAttributeString(h, "", VUSCOPE_ATTR_TRIGGER_SOURCE,
                                                 "VAL_IMMEDIATE", s);
         },
         {{"value",
           [](unsigned long h, vuStatus* s) {
               return vu3710API_SetAttributeString(h, "", VUSCOPE_ATTR_TRIGGER_SOURCE, nullptr, s);
           }}}},
        {"GetAttributeWithOptionsBoolean",
         [&o](unsigned long h, vuStatus* s) {
             return vu3710API_GetAttributeWithOptionsBoolean(h, "0", kEnabled, 0, &o.boolean, s);
         },
         {{"value",
           [](unsigned long h, vuStatus* s) {
               return vu3710API_GetAttributeWithOptionsBoolean(h, "0", kEnabled, 0, nullptr, s);
           }}}},
        {"GetAttributeBoolean",
         [&o](unsigned long h, vuStatus* s) {
             return vu3710API_GetAttributeBoolean(h, "0", kEnabled, &o.boolean, s);
         },
         {{"value",
           [](unsigned long h, vuStatus* s) {
               return vu3710API_GetAttributeBoolean(h, "0", kEnabled, nullptr, s);
           }}}},
        {"SetAttributeBoolean",
         [](unsigned long h, vuStatus* s) {
             return vu3710API_SetAttributeBoolean(h, "0", kEnabled, true, s);
         },
         {}},
        {"GetAttributeWithOptionsDouble",
         [&o](unsigned long h, vuStatus* s) {
             return vu3710API_GetAttributeWithOptionsDouble(h, "0", kRange, 1, &o.number, s);
         },
         {{"value",
           [](unsigned long h, vuStatus* s) {
               return vu3710API_GetAttributeWithOptionsDouble(h, "0", kRange, 1, nullptr, s);
           }}}},
        {"GetAttributeDouble",
         [&o](unsigned long h, vuStatus* s) {
             return vu3710API_GetAttributeDouble(h, "0", kRange, &o.number, s);
         },
         {{"value",
           [](unsigned long h, vuStatus* s) {
               return vu3710API_GetAttributeDouble(h, "0", kRange, nullptr, s);
           }}}},
        {"SetAttributeDouble",
         [](unsigned long h, vuStatus* s) {
             return vu3710API_SetAttributeDouble(h, "0", kRange, 10.0, s);
         },
         {}},
        {"GetAttributeWithOptionsInt64",
         [&o](unsigned long h, vuStatus* s) {
             return vu3710API_GetAttributeWithOptionsInt64(h, "", kPoints, 2, &o.int64, s);
         },
         {{"value",
           [](unsigned long h, vuStatus* s) {
               return vu3710API_GetAttributeWithOptionsInt64(h, "", kPoints, 2, nullptr, s);
           }}}},
        {"GetAttributeInt64",
         [&o](unsigned long h, vuStatus* s) {
             return vu3710API_GetAttributeInt64(h, "", kPoints, &o.int64, s);
         },
         {{"value",
           [](unsigned long h, vuStatus* s) {
               return vu3710API_GetAttributeInt64(h, "", kPoints, nullptr, s);
           }}}},
        {"SetAttributeInt64",
         [](unsigned long h, vuStatus* s) {
             return vu3710API_SetAttributeInt64(h, "", kPoints, 1000, s);
         },
         {}},
        {"GetAttributeWithOptionsInt32",
         [&o](unsigned long h, vuStatus* s) {
             return vu3710API_GetAttributeWithOptionsInt32(h, "", kWidth, 0, &o.int32, s);
         },
         {{"value",
           [](unsigned long h, vuStatus* s) {
               return vu3710API_GetAttributeWithOptionsInt32(h, "", kWidth, 0, nullptr, s);
           }}}},
        {"GetAttributeInt32",
         [&o](unsigned long h, vuStatus* s) {
             return vu3710API_GetAttributeInt32(h, "", kWidth, &o.int32, s);
         },
         {{"value",
           [](unsigned long h, vuStatus* s) {
               return vu3710API_GetAttributeInt32(h, "", kWidth, nullptr, s);
           }}}},
        {"SetAttributeInt32",
         [](unsigned long h, vuStatus* s) {
             return vu3710API_SetAttributeInt32(h, "", VUSCOPE_ATTR_FETCH_DATA_TYPE,
                                                VUSCOPE_VAL_FETCH_DATA_TYPE_SCALED, s);
         },
         {}},
        {"GetAttributeUIntPtr",
         [&o](unsigned long h, vuStatus* s) {
             return vu3710API_GetAttributeUIntPtr(h, "", VUSCOPE_ATTR_HORZ_NUM_RECORDS,
                                                  &o.pointer, s);
         },
         {{"value",
           [](unsigned long h, vuStatus* s) {
               return vu3710API_GetAttributeUIntPtr(h, "", VUSCOPE_ATTR_HORZ_NUM_RECORDS, nullptr,
                                                    s);
           }}}},
        {"SetAttributeUIntPtr",
         [](unsigned long h, vuStatus* s) {
             return vu3710API_SetAttributeUIntPtr(h, "", VUSCOPE_ATTR_HORZ_NUM_RECORDS, 1, s);
         },
         {}},
        {"ResetAttribute",
         [](unsigned long h, vuStatus* s) { return vu3710API_ResetAttribute(h, "0", kRange, s); },
         {}},
        {"GetSessionState",
         [&o](unsigned long h, vuStatus* s) { return vu3710API_GetSessionState(h, &o.int32, s); },
         {{"state",
           [](unsigned long h, vuStatus* s) { return vu3710API_GetSessionState(h, nullptr, s); }}}},
        {"Commit", [](unsigned long h, vuStatus* s) { return vu3710API_Commit(h, s); }, {}},
        {"Uncommit", [](unsigned long h, vuStatus* s) { return vu3710API_Uncommit(h, s); }, {}},
        {"Initiate", [](unsigned long h, vuStatus* s) { return vu3710API_Initiate(h, s); }, {}},
        {"Abort", [](unsigned long h, vuStatus* s) { return vu3710API_Abort(h, s); }, {}},
        {"Fetch",
         [&o](unsigned long h, vuStatus* s) {
             // One-entry arrays and a zero time-out are enough, since in this table the call meets
             // only bad handles.
             void* buffers[1] = {o.text};
             vu3710API_WaveformInfo info{};
             vu3710API_WaveformInfo* infos[1] = {&info};
             return vu3710API_Fetch(h, buffers, infos, 0.0, s);
         },
         {{"buffers",
           [](unsigned long h, vuStatus* s) {
               // Nulls the array itself; null entries within an array are the subject of
               // FetchEntriesTest. The open session has not been initiated when this runs, yet the
               // null argument must be what is reported.
               vu3710API_WaveformInfo info{};
               vu3710API_WaveformInfo* infos[1] = {&info};
               return vu3710API_Fetch(h, nullptr, infos, 0.0, s);
           }},
          {"infos", [&o](unsigned long h, vuStatus* s) {
               void* buffers[1] = {o.text};
               return vu3710API_Fetch(h, buffers, nullptr, 0.0, s);
           }}}},
        {"RestartSimulatedRandom",
         [](unsigned long h, vuStatus* s) { return vu3710API_RestartSimulatedRandom(h, 7, s); },
         {}},
        {"SendSoftwareTriggerEdge",
         [](unsigned long h, vuStatus* s) { return vu3710API_SendSoftwareTriggerEdge(h, 0, s); },
         {}},
        {"WriteCableSenseSignalEnable",
         [](unsigned long h, vuStatus* s) {
             return vu3710API_WriteCableSenseSignalEnable(h, false, s);
         },
         {}},
        {"GetStartTimestampInformation",
         [&o](unsigned long h, vuStatus* s) {
             return vu3710API_GetStartTimestampInformation(h, &o.words[0], &o.words[1],
                                                           &o.words[2], &o.words[3], &o.time, s);
         },
         {}},
        {"ReleaseAllRoutes",
         [](unsigned long h, vuStatus* s) { return vu3710API_ReleaseAllRoutes(h, s); }, {}},
    };
    // Each of the five timestamp outputs null in turn.
    Export& timestamps = exports[exports.size() - 2];
    // These are the names the refusals must carry. The entry they go to was taken by position,
    // second from the end, so with one more export at the end of the list ReleaseAllRoutes would
    // receive them instead.
    static const char* const kOutputs[] = {"out0", "out1", "out2", "out3", "out4"};
    for (int nulled = 0; nulled < 5; ++nulled) {
        // nulled is captured by value because the lambda runs after the loop has ended; o is still
        // taken by reference.
        timestamps.nullArguments.push_back(
            {kOutputs[nulled], [&o, nulled](unsigned long h, vuStatus* s) {
                 // Indexes 0 to 3 null one of the words and 4 nulls the time: nulled = 2 passes
                 // words[2] as null and the other four outputs valid.
                 int32_t* words[4] = {&o.words[0], &o.words[1], &o.words[2], &o.words[3]};
                 double* time = nulled == 4 ? nullptr : &o.time;
                 if (nulled < 4) words[nulled] = nullptr;
                 return vu3710API_GetStartTimestampInformation(h, words[0], words[1], words[2],
                                                               words[3], time, s);
             }});
    }
    return exports;
}

class BadInputMatrixTest : public ::testing::Test {
  protected:
    // Calls without a status can leave their error in the global store, handle 0; clearing it
    // keeps one test's text from the next.
    void TearDown() override { vu3710API_clearLastError(0); }
};

// The status-taking exports: a closed, an unknown and the zero handle are
// refused with 0xBFFA1190 and its context, in the caller's status or, without
// one, in the global store; a null argument is refused with 0xBFFA000F that
// names it, and the session's store gets the same text without a status.
TEST_F(BadInputMatrixTest, EveryExportRefusesBadHandlesAndNullArguments) {
    // Declared before the table, so it is destroyed after the lambdas that refer to it.
    Outputs outputs;
    const std::vector<Export> exports = allExports(outputs);
    // With the two store functions and the translator factory of the next
    // test, the table covers all 36 exports.
    ASSERT_EQ(exports.size(), 33u);
    unsigned long closed = 0;
    {
        // The inner block ends the life of gone, so the copied number names a session that did
        // exist and is closed now.
        Simulated gone("MatrixClosed");
        ASSERT_EQ(gone.code, 0) << gone.text;
        closed = gone.handle;
    }
    // Stays open through the loops as the valid handle of the null-argument calls. The closed
    // handle is a fair test only while this session has not been given the same number.
    Simulated session("MatrixOpen");
    ASSERT_EQ(session.code, 0) << session.text;
    for (const Export& e : exports) {
        SCOPED_TRACE(e.name);
        // Calling an empty std::function throws std::bad_function_call, so exports without a
        // session handle skip this part. The calls with valid arguments run on bad handles only,
        // so CloseSession does not close the open session here.
        if (e.call) {
            for (const unsigned long handle : {closed, 0ul, 0xDEADBEEFul}) {
                // The returned code is the same for all, but CloseSession's text holds it in hex
                // where the others hold the error's symbolic name.
                const std::string constant = std::string(e.name) == "CloseSession"
                                                 ? "\"0xBFFA1190\""
                                                 : "\"Errors::invalidSessionHandleError\"";
                TestStatus status;
                EXPECT_EQ(e.call(handle, &status), kInvalidHandle) << handle;
                EXPECT_NE(status.text().find(constant), std::string::npos) << status.text();
                // Empties the global store first, so the text found there next must come from the
                // call without a status.
                vu3710API_clearLastError(0);
                EXPECT_EQ(e.call(handle, nullptr), kInvalidHandle) << handle;
                EXPECT_NE(lastError(0).find(constant), std::string::npos) << lastError(0);
            }
        }
        for (const NullArgument& null : e.nullArguments) {
            SCOPED_TRACE(null.argument);
            TestStatus status;
            EXPECT_EQ(null.call(session.handle, &status), kInvalidParameter);
            EXPECT_NE(status.text().find("\"kUsageTypeParameterName\""), std::string::npos)
                << status.text();
            // The quotes make this a whole-name match: a longer word that merely contains "value"
            // does not satisfy it.
            EXPECT_NE(status.text().find('"' + std::string(null.argument) + '"'),
                      std::string::npos)
                << status.text();
            // Both stores are cleared, since which of them gets the text depends on the export.
            vu3710API_clearLastError(session.handle);
            vu3710API_clearLastError(0);
            EXPECT_EQ(null.call(session.handle, nullptr), kInvalidParameter);
            // An export with a session writes to that session's store, one without to the global
            // one: the text of SetAttributeString is read from session.handle, that of OpenSession
            // from 0.
            const std::string stored = e.call ? lastError(session.handle) : lastError(0);
            EXPECT_NE(stored.find('"' + std::string(null.argument) + '"'), std::string::npos)
                << stored;
        }
    }
    // The session survived every refusal.
    int32_t state = 0;
    EXPECT_EQ(vu3710API_GetSessionState(session.handle, &state, nullptr), 0);
}

// The three exports without a status: the store functions read and clear
// the global store for closed and unknown handles and take a null buffer;
// the translator factory refuses a null status and a null name.
TEST_F(BadInputMatrixTest, StoreFunctionsAndTheTranslatorFactoryTakeBadInput) {
    unsigned long closed = 0;
    {
        Simulated gone("MatrixStores");
        ASSERT_EQ(gone.code, 0) << gone.text;
        closed = gone.handle;
    }
    int32_t state = 0;
    // Handle 0 without a status leaves its refusal in the global store; that text is the reference
    // for the reads below.
    ASSERT_EQ(vu3710API_GetSessionState(0, &state, nullptr), kInvalidHandle);
    const std::string global = lastError(0);
    for (const unsigned long handle : {closed, 0xDEADBEEFul}) {
        // A null buffer asks for the room needed, the text plus its terminating zero, so a text of
        // 200 characters gives 201. The size argument does not change that: 0 and 100 give the
        // same answer.
        EXPECT_EQ(vu3710API_getLastErrorJSON(handle, nullptr, 0), global.size() + 1);
        EXPECT_EQ(vu3710API_getLastErrorJSON(handle, nullptr, 100), global.size() + 1);
        // Reading falls back to the global store for such a handle but clearing does not, so the
        // text must still be there afterwards.
        vu3710API_clearLastError(handle);  // clears nothing
        EXPECT_EQ(lastError(0), global);
    }
    // The name is a valid one here, so the null status alone causes the refusal, and the null
    // return is its only sign.
    EXPECT_EQ(vuxlator_exported_create("mxlator_vu3710API", "{}", nullptr), nullptr);
    TestStatus status;
    // With a status to write to, a null name is reported as -52005 besides the null return.
    EXPECT_EQ(vuxlator_exported_create(nullptr, nullptr, &status), nullptr);
    EXPECT_EQ(status.code, -52005);
}

// A null entry in either fetch array, anywhere, is refused before a sample
// or an information is written; the entries are fetch-selected channels x
// records.
class FetchEntriesTest : public BadInputMatrixTest {
  protected:
    // The session is a member and so is opened before SetUp runs, which lets its result be checked
    // here. A failed ASSERT in SetUp keeps the test body from running.
    void SetUp() override {
        ASSERT_EQ(session.code, 0) << session.text;
        const unsigned long h = session.handle;
        for (const char* channel : {"0", "1"}) {
            // A channel has to be enabled and also fetch-selected; the selection is what gives it
            // entries in the fetch arrays.
            ASSERT_EQ(vu3710API_SetAttributeBoolean(h, channel, kEnabled, true, nullptr), 0);
            ASSERT_EQ(vu3710API_SetAttributeBoolean(h, channel,
                                                    VUSCOPE_ATTR_FETCH_CHANNEL_SELECTED, true,
                                                    nullptr),
                      0);
        }
        ASSERT_EQ(vu3710API_SetAttributeInt64(h, nullptr, kPoints, kSamples, nullptr), 0);
        ASSERT_EQ(vu3710API_SetAttributeInt64(h, nullptr, VUSCOPE_ATTR_HORZ_NUM_RECORDS, kRecords,
                                              nullptr),
                  0);
        // Must match the int16_t buffers of the test: 100 samples take 200 bytes as int16_t but
        // would take 800 as double.
        ASSERT_EQ(vu3710API_SetAttributeInt32(h, nullptr, VUSCOPE_ATTR_FETCH_DATA_TYPE,
                                              VUSCOPE_VAL_FETCH_DATA_TYPE_INT16, nullptr),
                  0);
        ASSERT_EQ(vu3710API_Initiate(h, nullptr), 0) << lastError(h);
    }

    static constexpr int64_t kSamples = 100;
    static constexpr int64_t kRecords = 2;
    // Sizes both pointer arrays, so it must change with kRecords and with the channels selected in
    // SetUp; with too few entries a fetch would read past their end.
    static constexpr size_t kEntries = 4;  // two channels, two records
    Simulated session{"FetchEntriesDev"};
};

TEST_F(FetchEntriesTest, ANullEntryIsRefusedBeforeAnythingIsWritten) {
    const unsigned long h = session.handle;
    int64_t entries = 0;
    // Despite the attribute's name, the value expected is the number of array entries, 2 channels
    // x 2 records = 4, and not the 100 samples.
    ASSERT_EQ(vu3710API_GetAttributeInt64(h, nullptr, VUSCOPE_ATTR_ACTUAL_FETCH_NUMBER_OF_SAMPLES,
                                          &entries, nullptr),
              0);
    EXPECT_EQ(entries, static_cast<int64_t>(kEntries));
    // Eight cases: each of the four entries is nulled once in each array, while the others stay
    // valid.
    for (const bool inBuffers : {true, false}) {
        for (size_t nulled = 0; nulled < kEntries; ++nulled) {
            // The refusal must name the entry as well as the array, such as buffers[2] for the
            // third buffer.
            const std::string argument =
                std::string(inBuffers ? "buffers[" : "infos[") + std::to_string(nulled) + "]";
            SCOPED_TRACE(argument);
            // 0x5A5A marks a sample as untouched; new vectors in each case keep an earlier one
            // from showing through.
            std::vector<std::vector<int16_t>> data(kEntries,
                                                   std::vector<int16_t>(kSamples, 0x5A5A));
            std::vector<vu3710API_WaveformInfo> info(kEntries);
            // A delivered count is not negative, so -7 tells an untouched record from one the
            // fetch has set to 0.
            for (auto& i : info) i.sampleCount = -7;
            void* buffers[kEntries];
            vu3710API_WaveformInfo* infos[kEntries];
            for (size_t i = 0; i < kEntries; ++i) {
                buffers[i] = data[i].data();
                infos[i] = &info[i];
            }
            if (inBuffers) {
                buffers[nulled] = nullptr;
            } else {
                infos[nulled] = nullptr;
            }
            TestStatus status;
            EXPECT_EQ(vu3710API_Fetch(h, buffers, infos, 5.0, &status), kInvalidParameter);
            EXPECT_NE(status.text().find('"' + argument + '"'), std::string::npos)
                << status.text();
            // No sample written; the failed fetch delivers no waveform: the
            // information records before a null one read 0, the rest are
            // not the fetch's to touch.
            for (size_t i = 0; i < kEntries; ++i) {
                // With infos[2] null, records 0 and 1 read 0 while 2 and 3 keep -7, as the zeroing
                // stops at the null. With a null buffer all four info pointers are valid and all
                // four records read 0.
                const bool zeroed = inBuffers || i < nulled;
                EXPECT_EQ(info[i].sampleCount, zeroed ? 0 : -7) << i;
                for (const int16_t sample : data[i]) ASSERT_EQ(sample, 0x5A5A) << i;
            }
        }
    }
    // With every entry there the same fetch succeeds.
    std::vector<std::vector<int16_t>> data(kEntries, std::vector<int16_t>(kSamples));
    std::vector<vu3710API_WaveformInfo> info(kEntries);
    void* buffers[kEntries];
    vu3710API_WaveformInfo* infos[kEntries];
    for (size_t i = 0; i < kEntries; ++i) {
        buffers[i] = data[i].data();
        infos[i] = &info[i];
    }
    // The refused fetches left the acquisition usable: no new initiate is needed before this one.
    EXPECT_EQ(vu3710API_Fetch(h, buffers, infos, 5.0, nullptr), 0) << lastError(h);
    for (const auto& i : info) EXPECT_EQ(i.sampleCount, kSamples);
}

// Without a fetch-selected channel (the default) a fetch succeeds and writes
// nothing, and it reads no entry of the arrays.
TEST_F(BadInputMatrixTest, AFetchWithoutSelectedChannelsWritesNothing) {
    Simulated session("NoSelectionDev");
    ASSERT_EQ(session.code, 0) << session.text;
    const unsigned long h = session.handle;
    // The channel is enabled but not selected for fetching, which leaves the fetch with zero
    // entries.
    ASSERT_EQ(vu3710API_SetAttributeBoolean(h, "0", kEnabled, true, nullptr), 0);
    ASSERT_EQ(vu3710API_Initiate(h, nullptr), 0) << lastError(h);
    // Starts as true, so the false checked below must have come from the getter.
    bool selected = true;
    ASSERT_EQ(vu3710API_GetAttributeBoolean(h, "0", VUSCOPE_ATTR_FETCH_CHANNEL_SELECTED,
                                            &selected, nullptr),
              0);
    EXPECT_FALSE(selected);
    // Zero selected channels make zero entries, so these nulls pass here although a null entry is
    // refused in FetchEntriesTest.
    void* buffers[1] = {nullptr};
    vu3710API_WaveformInfo* infos[1] = {nullptr};
    EXPECT_EQ(vu3710API_Fetch(h, buffers, infos, 5.0, nullptr), 0) << lastError(h);
}

}  // namespace
