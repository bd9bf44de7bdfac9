// The fetch, read and measurement exports whose gate shapes its arguments:
// the complex fetches insert their sample type, the generic fetch and read
// exports zero their reserved outputs and pass gain before offset.
#include "vuscope3710/entrypoints/ExportTesting.h"

namespace vutest {
namespace {

using Arguments = std::vector<std::string>;

class FetchExportsTest : public RecordingSessionTest {};

TEST_F(FetchExportsTest, ComplexFetchesInsertTheirSampleType) {
    ViReal64 scaled[4] = {};
    ViInt16 binary[4] = {};
    WaveformInfoRecord info[1] = {};
    EXPECT_EQ(vuDavuv3710_FetchComplex(vi_, "0", 2.5, 2, scaled, info), VI_SUCCESS);
    EXPECT_EQ(vuDavuv3710_FetchComplexBinary16(vi_, "1", -1.0, 2, binary, info), VI_SUCCESS);
    ASSERT_EQ(driver_.calls.size(), 2u);
    EXPECT_EQ(driver_.calls[0].operation, "fetchComplex");
    EXPECT_EQ(driver_.calls[0].arguments, (Arguments{"\"0\"", "2.5", "2", "1003", "set", "set"}));
    EXPECT_EQ(driver_.calls[1].operation, "fetchComplex");
    EXPECT_EQ(driver_.calls[1].arguments, (Arguments{"\"1\"", "-1", "2", "1001", "set", "set"}));
}

// The six generic exports of the graphical environment, called alike (the
// samples or the measurement waveform last).
struct GenericRow {
    const char* operation;
    ViStatus (*call)(ViSession, ViInt32*, ViReal64*, ViReal64*, ViReal64*, ViReal64*, ViReal64*,
                     ViReal64*, ViReal64*, ViReal64*);
    bool multiFetch;  // gets a final null argument
};

#define VU_GENERIC(exportName)                                                                     \
    [](ViSession vi, ViInt32* actual, ViReal64* absolute, ViReal64* relative, ViReal64* increment, \
       ViReal64* offset, ViReal64* gain, ViReal64* reserved1, ViReal64* reserved2,                 \
       ViReal64* samples) {                                                                        \
        return exportName(vi, "0", 1.5, 7, 8, actual, absolute, relative, increment, offset, gain, \
                          reserved1, reserved2, samples);                                          \
    }

const GenericRow kGenericRows[] = {
    {"wsGenericFetch", VU_GENERIC(vuDavuv3710_WSGenericFetch), false},
    {"wsGenericMultiFetch", VU_GENERIC(vuDavuv3710_WSGenericMultiFetch), true},
    {"wsGenericRead", VU_GENERIC(vuDavuv3710_WSGenericRead), false},
    {"wsGenericMultiRead", VU_GENERIC(vuDavuv3710_WSGenericMultiRead), false},
    {"wsGenericFetchArrayMeasurement", VU_GENERIC(vuDavuv3710_WSGenericFetchArrayMeasurement),
     false},
    {"wsGenericMultiFetchArrayMeasurement",
     VU_GENERIC(vuDavuv3710_WSGenericMultiFetchArrayMeasurement), false},
};
#undef VU_GENERIC

// The recording shows pointers as set or null: gain is passed (set) and offset
// null, so the order of the two shows in the recording.
TEST_F(FetchExportsTest, GenericExportsPassGainBeforeOffsetAndNoReservedOutput) {
    for (const GenericRow& row : kGenericRows) {
        SCOPED_TRACE(row.operation);
        driver_.calls.clear();
        ViInt32 actual = 0;
        ViReal64 absolute = 0, relative = 0, increment = 0, gain = 0, samples[8] = {};
        EXPECT_EQ(row.call(vi_, &actual, &absolute, &relative, &increment, nullptr, &gain, nullptr,
                           nullptr, samples),
                  VI_SUCCESS);
        ASSERT_EQ(driver_.calls.size(), 1u);
        EXPECT_EQ(driver_.calls[0].operation, row.operation);
        Arguments expected{"\"0\"", "1.5", "7",   "8",    "set", "set",
                           "set",   "set", "set", "null", "set"};
        if (row.multiFetch) expected.push_back("null");
        EXPECT_EQ(driver_.calls[0].arguments, expected);
    }
}

TEST_F(FetchExportsTest, GenericExportsZeroTheirReservedOutputsWhateverTheOperationDoes) {
    for (const GenericRow& row : kGenericRows) {
        SCOPED_TRACE(row.operation);
        for (ViStatus answer : {VI_SUCCESS, kError, kWarningA}) {
            driver_.results[row.operation] = answer;
            ViReal64 reserved1 = 7.0, reserved2 = 8.0;
            EXPECT_EQ(row.call(vi_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               &reserved1, &reserved2, nullptr),
                      answer);
            EXPECT_EQ(reserved1, 0.0);
            EXPECT_EQ(reserved2, 0.0);
        }
        // Without a driver object too; one reserved output may be null.
        install(vi_, nullptr);
        ViReal64 reserved2 = 8.0;
        EXPECT_EQ(row.call(vi_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           &reserved2, nullptr),
                  kNoDriverObject);
        EXPECT_EQ(reserved2, 0.0);
        install(vi_, &driver_);
    }
}

}  // namespace
}  // namespace vutest
