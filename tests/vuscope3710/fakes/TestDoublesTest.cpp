// The auxiliary and measurement libraries as the driver reaches them: the
// shipped seam reaches the auxiliary library, and the test doubles answer what a
// test chose.
#include <gtest/gtest.h>

#include <vector>

#include "auxiliary/AuxiliaryLibraryDouble.h"
#include "measurements/MeasurementLibraryDouble.h"
#include "ivi.h"
#include "vuDavuvCommon/AuxiliaryLibrary.h"

namespace {

using vuscopecommon::auxiliaryLibrary;

// The shipped seam calls the auxiliary library's exports: a session it never
// initialised is unknown to it (reported on session 0, cleared again here).
TEST(AuxiliaryLibrarySeam, ShippedSeamReachesTheAuxiliaryLibrary) {
    constexpr ViSession kUnknown = 0x7FFF1234;
    EXPECT_EQ(auxiliaryLibrary().close(kUnknown), static_cast<ViStatus>(0xBFFA1190u));
    Ivi_ClearErrorInfo(VI_NULL);
}

TEST(AuxiliaryLibrarySeam, DoubleIsInstalledForItsLifetime) {
    // Kept to show that the end of the inner scope puts back the very object that was in place
    // before, not just an equivalent one.
    vuscopecommon::iAuxiliaryLibrary* before = &auxiliaryLibrary();
    {
        vufake::AuxiliaryLibraryDouble library;
        EXPECT_EQ(&auxiliaryLibrary(), &library);
        // Results are chosen by method name: initialize returns this code, while close, for which
        // nothing was chosen, returns 0. Both calls are logged with their session, whatever they
        // return.
        library.setResult("initialize", static_cast<ViStatus>(0xBFFA4001u));
        EXPECT_EQ(auxiliaryLibrary().initialize(7), static_cast<ViStatus>(0xBFFA4001u));
        EXPECT_EQ(auxiliaryLibrary().close(7), 0);
        EXPECT_EQ(library.calls(), (std::vector<std::string>{"initialize 7", "close 7"}));
    }
    EXPECT_EQ(&auxiliaryLibrary(), before);
}

TEST(AuxiliaryLibrarySeam, DoubleBufferExportAndImport) {
    vufake::AuxiliaryLibraryDouble library;
    library.setDocument("{\"a\":1}");
    // Without a buffer the call returns the size needed: seven characters and the terminator.
    EXPECT_EQ(auxiliaryLibrary().exportAttributeConfigurationBuffer(3, 0, nullptr), 8);
    ViInt8 small[4] = {};
    // A buffer that is too short gives an error code here, unlike the device library fake, which
    // cuts the string and returns its size.
    EXPECT_EQ(auxiliaryLibrary().exportAttributeConfigurationBuffer(3, 4, small),
              static_cast<ViInt32>(0xBFFA87B5u));
    ViInt8 whole[16] = {};
    // On success the result is again the size, 8, and not 0.
    EXPECT_EQ(auxiliaryLibrary().exportAttributeConfigurationBuffer(3, 16, whole), 8);
    EXPECT_STREQ(reinterpret_cast<const char*>(whole), "{\"a\":1}");
    EXPECT_EQ(auxiliaryLibrary().exportAttributeConfigurationBuffer(3, -1, whole),
              static_cast<ViInt32>(0xBFFA0010u));
    // The size decides how much is taken: three bytes of the seven. The step relies on the refused
    // export just above having left the buffer as it was.
    EXPECT_EQ(auxiliaryLibrary().importAttributeConfigurationBuffer(3, 3, whole, nullptr, nullptr), 0);
    EXPECT_EQ(library.importedBuffer(), "{\"a");
    // The same 32 bits as 0xBFFA0010, written as a signed number.
    library.setResult("importAttributeConfigurationBuffer", -1074135024);
    EXPECT_EQ(auxiliaryLibrary().importAttributeConfigurationBuffer(3, 3, whole, nullptr, nullptr),
              -1074135024);
}

TEST(MeasurementLibraryDouble, ChosenValuesComeBackUnchanged) {
    vufake::MeasurementLibraryDouble library;
    vuscopecommon::iMeasurementLibrary& measurements = library;
    EXPECT_TRUE(measurements.isNewWaveform());
    // The last argument is the status the computation returns, stored separately from the value.
    library.setScalar(1003, 0.123456789, 0);
    library.setScalar(1014, 0.0, 46);
    double value = -1.0;
    EXPECT_EQ(measurements.computeScalar(1003, &value), 0);
    EXPECT_EQ(value, 0.123456789);
    // The computation cleared the flag that marks a waveform as new; markNewWaveform sets it
    // again.
    EXPECT_FALSE(measurements.isNewWaveform());
    EXPECT_EQ(measurements.computeScalar(1014, &value), 46);
    // A null result pointer gives 40, although the status chosen for 1003 is 0.
    EXPECT_EQ(measurements.computeScalar(1003, nullptr), 40);
    measurements.markNewWaveform();
    EXPECT_TRUE(measurements.isNewWaveform());

    // The values are in the order of computeStatistics' outputs, so 2.0 is the mean and 4 the
    // count. They are delivered even though the status is 48.
    library.setStatistics(1003, {1.0, 2.0, 0.5, 0.0, 3.0, 4}, 48);
    double r, mean, stdev, min, max;
    int32_t count = 0;
    EXPECT_EQ(measurements.computeStatistics(1003, &r, &mean, &stdev, &min, &max, &count), 48);
    EXPECT_EQ(mean, 2.0);
    EXPECT_EQ(count, 4);

    library.setArray(2000, {{1.0, 2.0, 3.0}, 0.5, 1e-3});
    double initialX = 0.0, dx = 0.0;
    measurements.markNewWaveform();
    // Size 0 with no buffer asks for the length alone.
    EXPECT_EQ(measurements.computeArray(2000, 0, nullptr, &count, &initialX, &dx), 0);
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(measurements.isNewWaveform());  // a count query computes nothing
    std::vector<double> out(2);
    // Room for two of the three values: the first two are written and the call still succeeds.
    EXPECT_EQ(measurements.computeArray(2000, 2, out.data(), &count, &initialX, &dx), 0);
    EXPECT_EQ(out, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(dx, 1e-3);
}

TEST(MeasurementLibraryDouble, ProcessingStepsAndLog) {
    vufake::MeasurementLibraryDouble library;
    vuscopecommon::iMeasurementLibrary& measurements = library;
    EXPECT_EQ(measurements.addProcessingStep(4000), 0);
    EXPECT_EQ(measurements.addProcessingStep(4012), 0);
    EXPECT_TRUE(measurements.hasTwoChannelProcessing());
    // Both steps were accepted, but the list holds 4012 alone.
    EXPECT_EQ(library.processingSteps(), std::vector<int32_t>{4012});
    // This status answers the later addProcessingStep and also clearStats at the end.
    library.setStepStatus(30);
    EXPECT_EQ(measurements.addProcessingStep(4001), 30);
    measurements.clearProcessingSteps();
    EXPECT_FALSE(measurements.hasTwoChannelProcessing());
    EXPECT_EQ(measurements.clearStats(10000), 30);
    EXPECT_EQ(library.calls().back(), "clearStats 10000");
}

}  // namespace
