/*
 * Checks UmbraCalData from the outside: each test builds it from factory, external and self blobs,
 * then compares query results or the status a query raises. Expected numbers come from the same
 * key formulas that filled the canonical records, so a lookup under a wrong key shows as a wrong
 * number. Queries that take channel settings first check those settings and then search a map; the
 * file named in the raised status tells which of the two steps refused. The later tests cover
 * absent blobs, read errors during construction, and the two calibration polynomials.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "vu3710api/vuUmbraCalData/ArchiveTesting.h"
#include "vu3710api/vuUmbraCalData/CanonicalCalRecords.h"
#include "vu3710api/vuUmbraCalData/WorkedExamples.h"
#include "vuUmbraCalData/UmbraCalData.h"

namespace vutest::cal {
namespace {

using hsaiKestrel::ChannelSettings;
using vuUmbraCalData::UmbraCalData;

// Raised both by the settings check and by a map without the key, so the code alone does not tell
// them apart; tests also compare the file and the entries.
constexpr uint32_t kNotFound = 0xBFFA8313;

// Argument order is not that of a calibration key: coupling comes second, which keys do not
// contain, and no stage is given because the query derives it from the range.
ChannelSettings settings(uint32_t channel, uint32_t coupling, uint32_t impedance,
                         uint32_t bandwidth, int32_t range, uint32_t extendedOffsetPath) {
    ChannelSettings s;
    s.channel = channel;
    s.coupling = coupling;
    s.impedance = impedance;
    s.bandwidthSetting = bandwidth;
    s.verticalRangeSetting = range;
    s.offsetBeyondRange = extendedOffsetPath;
    return s;
}

UmbraCalData canonicalCalData() {
    return UmbraCalData(canonicalFactoryBlob(), canonicalExternalBlob(), canonicalSelfBlob());
}

// Calibration data whose self record has the given polynomials.
std::unique_ptr<UmbraCalData> withPolynomials(const std::vector<double>& tdc,
                                              const std::vector<double>& phase) {
    // The valid flags of the canonical record stay set, so even an empty polynomial counts as
    // valid and can be evaluated.
    auto self = canonicalSelfRecord();
    self.tdcCalibration = tdc;
    self.phaseCalibration = phase;
    return std::make_unique<UmbraCalData>(canonicalFactoryBlob(), canonicalExternalBlob(),
                                          selfBlob(self));
}

// The six per-configuration queries, each with the file of its map.
struct Query {
    const char* name;
    // The file a status names when the key is absent from the map. A refusal by the settings check
    // names UmbraCalData instead.
    const char* mapFile;
    std::function<void(const UmbraCalData&, const ChannelSettings&)> call;
};

const std::vector<Query>& perConfigurationQueries() {
    // Built once and kept for the whole run, so the returned reference stays valid.
    static const std::vector<Query> queries{
        {"getVarnBandwidthCode", "vuUmbraCalData/types/VarnBwCalData",
         [](const UmbraCalData& d, const ChannelSettings& s) { d.getVarnBandwidthCode(s); }},
        {"getVarnAcDacCode", "vuUmbraCalData/types/VarnAcDacCode",
         [](const UmbraCalData& d, const ChannelSettings& s) { d.getVarnAcDacCode(s); }},
        {"getOffsetDacGainOffset", "vuUmbraCalData/types/OffsetDacCalData",
         [](const UmbraCalData& d, const ChannelSettings& s) { d.getOffsetDacGainOffset(s); }},
        {"getEqualizationFilter", "vuUmbraCalData/types/EqualizationFilter",
         [](const UmbraCalData& d, const ChannelSettings& s) { d.getEqualizationFilter(s); }},
        {"getSelfCalGainOffset", "vuUmbraCalData/types/GainAndOffset",
         [](const UmbraCalData& d, const ChannelSettings& s) { d.getSelfCalGainOffset(s); }},
        {"getAdcCoreOffsets", "vuUmbraCalData/types/AdcCalData",
         [](const UmbraCalData& d, const ChannelSettings& s) { d.getAdcCoreOffsets(s); }},
    };
    return queries;
}

// Entries are compared exactly: {""} means one empty text and {} means none, and the settings
// check and the maps differ in just this.
void expectRaised(const RaisedStatus& raised, uint32_t code, const char* constant, const char* file,
                  const std::vector<std::string>& entries) {
    EXPECT_EQ(static_cast<uint32_t>(raised.code), code);
    EXPECT_EQ(raised.errorConstant, constant);
    EXPECT_EQ(raised.file, file);
    EXPECT_EQ(raised.component, "vu3710api");
    EXPECT_EQ(raised.translator, "mxlator_vu3710API");
    EXPECT_EQ(raised.entries, entries);
}

class UmbraCalDataTest : public testing::Test {
  protected:
    // Test fixtures are constructed anew for each test, so every test parses its own copy of the
    // blobs.
    UmbraCalData data = canonicalCalData();
};

// Every setting the hardware can ask for on channels 0 and 1 is found, and
// the value is the one stored under the lookup's key.
TEST_F(UmbraCalDataTest, AnswersEveryValidChannelSetting) {
    // Guards against passing without testing anything, which would happen if validRange turned
    // down every combination.
    int checked = 0;
    for (uint32_t ch = 0; ch < 2; ++ch) {
        for (uint32_t coupling = 1; coupling <= 2; ++coupling) {
            for (uint32_t impedance = 1; impedance <= 2; ++impedance) {
                for (uint32_t bandwidth = 0; bandwidth < 2; ++bandwidth) {
                    for (uint32_t range = 1; range <= 9; ++range) {
                        for (uint32_t path = 0; path < 2; ++path) {
                            // Leaves 5 combinations of range and path at 50 Ohm and 15 at 1 MOhm.
                            // With two channels, two couplings and two bandwidths that makes 160
                            // settings.
                            if (!validRange(impedance, range, path)) continue;
                            SCOPED_TRACE(testing::Message() << ch << coupling << impedance
                                                            << bandwidth << range << path);
                            const auto s = settings(ch, coupling, impedance, bandwidth,
                                                    static_cast<int32_t>(range), path);
                            // Integer division puts ranges 1 to 3 in stage 0, 4 to 6 in stage 1
                            // and 7 to 9 in stage 2.
                            const uint32_t stage = (range - 1) / 3;
                            EXPECT_EQ(data.getVarnBandwidthCode(s), bandwidthCode(ch, stage));
                            EXPECT_EQ(data.getVarnAcDacCode(s), acDacCode(ch, stage));
                            // The key has bandwidth 1 whatever bandwidth the settings ask for, and
                            // always stage 2.
                            const double selfKey = keyValue({ch, impedance, 1, range, path, 2});
                            const auto gainOffset = data.getSelfCalGainOffset(s);
                            EXPECT_EQ(gainOffset.gain, 1.0 + selfKey / 1e6);
                            EXPECT_EQ(gainOffset.offset, coupling == 1 ? selfKey : -selfKey);
                            // Here the bandwidth does count, but the path does not: the expected
                            // key has path 0 even when the settings ask for the extended one.
                            EXPECT_EQ(data.getEqualizationFilter(s).coefficients.front(),
                                      keyValue({ch, impedance, bandwidth, range, 0, 2}));
                            EXPECT_EQ(data.getAdcCoreOffsets(s).coreOffset1, 2 + ch);
                            // Compared at 1 MOhm only, although the expected key itself has
                            // impedance 0.
                            if (impedance == 2) {
                                EXPECT_EQ(data.getOffsetDacGainOffset(s).offset,
                                          32768.0 + keyValue({ch, 0, 1, range, path, 2}) / 1000.0);
                            }
                            ++checked;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(checked, 0);
}

TEST_F(UmbraCalDataTest, LooksUpUnderTheKeysOfEachQuery) {
    // The bandwidth code of channel 1 at range 7 is stored under {1,0,1,0,0,2}.
    EXPECT_EQ(data.getVarnBandwidthCode(settings(1, 1, 2, 0, 7, 0)), bandwidthCode(1, 2));
    // Range 3 is the last of stage 0, and range 4 in the next check is the first of stage 1, so
    // the two sit on either side of a stage boundary.
    EXPECT_EQ(data.getVarnBandwidthCode(settings(0, 1, 1, 1, 3, 0)), bandwidthCode(0, 0));
    EXPECT_EQ(data.getVarnAcDacCode(settings(1, 2, 2, 1, 4, 1)), acDacCode(1, 1));
    const auto offsets = data.getAdcCoreOffsets(settings(0, 1, 1, 0, 5, 0));
    EXPECT_EQ(offsets.coreOffset0, -1);
    EXPECT_EQ(offsets.coreOffset2, -300);
    EXPECT_EQ(offsets.coreOffset3, 300);
    // Asks for the extended path, yet finds the filter stored under path 0, whose first
    // coefficient is 120902.
    const auto filter = data.getEqualizationFilter(settings(1, 1, 2, 0, 9, 1));
    EXPECT_EQ(filter.coefficients, (std::vector<double>{keyValue({1, 2, 0, 9, 0, 2}), 0.5, -0.25}));
    EXPECT_EQ(filter.auxiliaryValue, 1.5f);
    const auto dac = data.getOffsetDacGainOffset(settings(1, 1, 2, 1, 5, 1));
    EXPECT_EQ(dac.gain, 6553.6 / 5);
}

TEST_F(UmbraCalDataTest, SelfCalOffsetFollowsTheCoupling) {
    const auto dc = data.getSelfCalGainOffset(settings(0, 1, 2, 1, 2, 0));
    const auto ac = data.getSelfCalGainOffset(settings(0, 2, 2, 1, 2, 0));
    // Coupling 3 passes the settings check and is treated like coupling 2; only coupling 1 selects
    // the DC offset.
    const auto other = data.getSelfCalGainOffset(settings(0, 3, 2, 1, 2, 0));
    // Works out to 21202, so the expected offsets are 21202 for coupling 1 and -21202 for the
    // others.
    const double key = keyValue({0, 2, 1, 2, 0, 2});
    EXPECT_EQ(dc.offset, key);
    EXPECT_EQ(ac.offset, -key);
    EXPECT_EQ(other.offset, -key);
    EXPECT_EQ(dc.gain, ac.gain);
}

TEST_F(UmbraCalDataTest, ChannelSettingsCheckRefusesBeforeAnyLookup) {
    // The last row is refused for the extended path at range 1, not for its impedance: impedance 3
    // at range 4 on the normal path gets as far as the map in the next test.
    const ChannelSettings refused[] = {
        settings(2, 1, 1, 1, 1, 0),           // channel above 1
        settings(0xFFFFFFFF, 1, 1, 1, 1, 0),  // compared unsigned
        settings(0, 1, 0, 1, 1, 0),           // impedance 0
        settings(0, 0, 1, 1, 1, 0),           // coupling 0
        settings(0, 1, 2, 1, 0, 0),           // range 0
        settings(0, 1, 1, 1, 6, 0),           // 50 Ohm above range 5
        settings(0, 1, 1, 1, -1, 0),          // a negative range is a huge one
        settings(0, 1, 1, 1, 4, 1),           // 50 Ohm with the extended path
        settings(0, 1, 2, 1, 3, 1),           // extended path at 1 MOhm ranges 1-3
        settings(1, 2, 3, 1, 1, 1),
    };
    for (const ChannelSettings& s : refused) {
        // All six queries must refuse alike, including those whose key ignores the offending
        // field.
        for (const Query& query : perConfigurationQueries()) {
            SCOPED_TRACE(testing::Message() << query.name << " channel " << s.channel << " range "
                                            << s.verticalRangeSetting);
            expectRaised(raisedBy([&] { query.call(data, s); }), kNotFound,
                         "hsaiCalDataErrors::kErrorChannelConfigurationNotFound",
                         "vuUmbraCalData/UmbraCalData", {""});
        }
    }
}

TEST_F(UmbraCalDataTest, AbsentKeysNameTheMapsFile) {
    // Impedance 3 passes the check, so do unknown bandwidths; no map holds them.
    UmbraCalData empty(kMinimalFactoryBlob, externalBlob(vuUmbraCalData::ExternalCalData()),
                       kMinimalSelfBlob);
    // Uses channel 1 because the minimal factory blob does hold a bandwidth code for channel 0, as
    // FallbackRecordsFailEveryQuery shows.
    for (const Query& query : perConfigurationQueries()) {
        SCOPED_TRACE(query.name);
        expectRaised(raisedBy([&] { query.call(empty, settings(1, 1, 2, 1, 4, 0)); }), kNotFound,
                     "hsaiCalDataErrors::kErrorChannelConfigurationNotFound", query.mapFile, {});
    }
    expectRaised(raisedBy([&] { data.getSelfCalGainOffset(settings(0, 1, 3, 1, 4, 0)); }),
                 kNotFound, "hsaiCalDataErrors::kErrorChannelConfigurationNotFound",
                 "vuUmbraCalData/types/GainAndOffset", {});
    // The canonical filters cover bandwidths 0 and 1, so 7 passes the check and fails in the map.
    expectRaised(raisedBy([&] { data.getEqualizationFilter(settings(0, 1, 2, 7, 4, 0)); }),
                 kNotFound, "hsaiCalDataErrors::kErrorChannelConfigurationNotFound",
                 "vuUmbraCalData/types/EqualizationFilter", {});
    // A 50 Ohm channel at range 5 passes, and so does the extended path at 1 MOhm range 4.
    EXPECT_NO_THROW(data.getSelfCalGainOffset(settings(0, 1, 1, 1, 5, 0)));
    EXPECT_NO_THROW(data.getSelfCalGainOffset(settings(0, 1, 2, 1, 4, 1)));
}

// Range 10 passes the check at 1 MOhm. The front-end codes fail to find its
// stage; the range-keyed maps hold no such range; the ADC core offsets do not
// depend on the range and are found.
TEST_F(UmbraCalDataTest, RangeTenAtOneMegohm) {
    // The stage formula gives (10 - 1) / 3 = 3, one past the last stage.
    const auto s = settings(0, 1, 2, 1, 10, 0);
    EXPECT_EQ(data.getAdcCoreOffsets(s).coreOffset0, -1);
    for (const Query& query : perConfigurationQueries()) {
        SCOPED_TRACE(query.name);
        if (std::string(query.name) == "getAdcCoreOffsets") continue;
        const RaisedStatus raised = raisedBy([&] { query.call(data, s); });
        // Both front-end code queries need a stage before they can form a key, so they fail
        // earlier, with a different code and a text entry.
        if (std::string(query.name).starts_with("getVarn")) {
            expectRaised(raised, 0xBFFA8306, "hsaiConfigErrors::kErrorInvalidValue",
                         "vuUmbraCalData/UmbraCalData", {"Invalid Vertical Range Setting"});
        } else {
            EXPECT_EQ(static_cast<uint32_t>(raised.code), kNotFound);
            EXPECT_EQ(raised.file, query.mapFile);
        }
    }
}

TEST_F(UmbraCalDataTest, WholeDeviceValues) {
    EXPECT_EQ(data.getTimebaseCalCode(), kTimebaseCode);
    const auto ioc = data.getInterleavingOffsetCorrection();
    EXPECT_EQ(ioc.controlWord, 7u);
    EXPECT_EQ(ioc.fineCoefficient1, -0.25);
    EXPECT_EQ(ioc.coefficient2, -3.5);
    EXPECT_EQ(data.getFactoryCalMapRevision(), 3u);
    EXPECT_EQ(data.getExternalCalMapRevision(), 5u);
    EXPECT_EQ(data.getSelfCalMapRevision(), 3u);
}

TEST(UmbraCalData, InvalidInterleavingOffsetCorrection) {
    auto factory = canonicalFactoryRecord();
    // Only the flag is cleared and the coefficients stay in the record, so the refusal depends on
    // the flag alone.
    factory.iocValid = false;
    const UmbraCalData data(factoryBlob(factory));
    expectRaised(raisedBy([&] { data.getInterleavingOffsetCorrection(); }), 0xBFFA8314,
                 "hsaiCalDataErrors::kErrorIocDataInvalid", "vuUmbraCalData/UmbraCalData",
                 {"IOC cal data invalid"});
    // The minimal factory blob has the flag set with a zero control word, so zeros are a valid
    // answer and not an error.
    EXPECT_EQ(UmbraCalData(kMinimalFactoryBlob).getInterleavingOffsetCorrection().controlWord, 0u);
}

TEST(UmbraCalData, FallbackRecordsFailEveryQuery) {
    // With only a factory blob, the external and self records are fallbacks: they carry proper map
    // ids and revisions but no valid calibration.
    const UmbraCalData factoryOnly(kMinimalFactoryBlob);
    EXPECT_EQ(factoryOnly.getFactoryCalMapRevision(), 3u);
    EXPECT_EQ(factoryOnly.getExternalCalMapRevision(), 5u);
    EXPECT_EQ(factoryOnly.getSelfCalMapRevision(), 3u);
    EXPECT_EQ(factoryOnly.externalRecord().header.revisionInfo.calMapId, 102u);
    EXPECT_EQ(factoryOnly.selfRecord().header.revisionInfo.calMapId, 103u);
    // This query succeeds because its map belongs to the factory record, which was supplied.
    EXPECT_EQ(factoryOnly.getVarnBandwidthCode(settings(0, 1, 1, 1, 4, 0)), 10);
    const char* const source = "vuUmbraCalData/UmbraCalData";
    // Whole-device values have their own status codes, one each for timebase, TDC and phase, and
    // are refused by their valid flags rather than by a missing key.
    expectRaised(raisedBy([&] { factoryOnly.getTimebaseCalCode(); }), 0xBFFA8311,
                 "hsaiCalDataErrors::kErrorTimebaseCalibrationInvalid", source, {});
    expectRaised(raisedBy([&] { factoryOnly.evaluateTdcCalibration(1, 1.0); }), 0xBFFA830F,
                 "hsaiCalDataErrors::kErrorTdcCalibrationInvalid", source, {});
    double applied = 99.0;
    expectRaised(raisedBy([&] { factoryOnly.computePhaseDacCode(&applied, 0, 7, 10); }), 0xBFFA8310,
                 "hsaiCalDataErrors::kErrorPhaseCalibrationInvalid", source, {});
    for (const Query& query : perConfigurationQueries()) {
        // Left out because its data come from the factory blob; the other five read the fallback
        // records.
        if (std::string(query.name) == "getVarnBandwidthCode") continue;
        EXPECT_EQ(static_cast<uint32_t>(
                      raisedBy([&] { query.call(factoryOnly, settings(0, 1, 2, 1, 4, 0)); }).code),
                  kNotFound)
            << query.name;
    }

    // Supplying the external blob makes the timebase valid while the self record remains a
    // fallback, so the records are replaced independently.
    const UmbraCalData withExternal(kMinimalFactoryBlob, canonicalExternalBlob());
    EXPECT_EQ(withExternal.getTimebaseCalCode(), kTimebaseCode);
    EXPECT_EQ(withExternal.getSelfCalMapRevision(), 3u);
    EXPECT_EQ(
        static_cast<uint32_t>(raisedBy([&] { withExternal.evaluateTdcCalibration(1, 1.0); }).code),
        0xBFFA830Fu);
}

TEST(UmbraCalData, ConstructionPassesReadErrorsOn) {
    auto self = canonicalSelfRecord();
    // The canonical self record has revision 3; with 2 the constructor itself raises, before any
    // query is made.
    self.header.revisionInfo.revision = 2;
    EXPECT_EQ(static_cast<uint32_t>(raisedBy([&] {
                                        UmbraCalData(canonicalFactoryBlob(),
                                                     canonicalExternalBlob(), selfBlob(self));
                                    }).code),
              0xBFFA9028u);
    // A malformed stream surfaces as the archive's own exception, not as a raised status, so it is
    // caught with archiveErrorOf.
    EXPECT_EQ(archiveErrorOf([] { UmbraCalData(Bytes{}); }).code, kInputStreamError);
    Bytes badSignature = kMinimalFactoryBlob;
    // Bytes 0 and 1 hold the size and the length, so index 3 is the second letter of the
    // signature.
    badSignature[3] = 'E';
    EXPECT_EQ(archiveErrorOf([&] { UmbraCalData(kMinimalFactoryBlob, badSignature); }).code,
              kInvalidSignature);
}

TEST(UmbraCalData, EvaluatesTheTdcPolynomial) {
    // The variable is the product of the two arguments: x = 3 * 0.5 = 1.5, and 1 + 2 * 1.5 = 4.
    EXPECT_EQ(withPolynomials({1.0, 2.0}, {})->evaluateTdcCalibration(3, 0.5), 4.0);
    // Here x = 2 * 1.5 = 3, and 1 + 0 * 3 + 2 * 9 = 19.
    EXPECT_EQ(withPolynomials({1.0, 0.0, 2.0}, {})->evaluateTdcCalibration(2, 1.5), 19.0);
    // A polynomial without coefficients evaluates to 0 and raises nothing.
    EXPECT_EQ(withPolynomials({}, {})->evaluateTdcCalibration(3, 0.5), 0.0);
}

TEST(UmbraCalData, WrapsThePhaseIntoHalfAPeriod) {
    // Code = 100 + w, so the code shows the wrapped position.
    const auto data = withPolynomials({}, {100.0, 1.0});
    struct Case {
        double current, requested, wrapped;
    };
    // With a period of 10, current plus requested is brought into -5 to 5. Both ends are kept with
    // the sign of the sum, so 15 gives 5 and -15 gives -5. For 4 + 4 the sum 8 becomes -2.
    for (const Case& c :
         {Case{0, 7, -3}, Case{0, 5, 5}, Case{0, -5, -5}, Case{0, 15, 5}, Case{0, -15, -5},
          Case{0, 3, 3}, Case{2, 1, 3}, Case{4, 4, -2}, Case{-2, -9, -1}}) {
        SCOPED_TRACE(testing::Message() << c.current << " + " << c.requested);
        double applied = 0;
        EXPECT_EQ(data->computePhaseDacCode(&applied, c.current, c.requested, 10),
                  static_cast<uint32_t>(100 + c.wrapped));
        // The applied value is the step from the current position to the wrapped one, not the
        // requested step: for 4 + 4 it is -2 - 4 = -6.
        EXPECT_EQ(applied, c.wrapped - c.current);
    }
    // The output pointer may be null when the caller wants only the code; 7 wraps to -3, giving
    // 97.
    EXPECT_EQ(data->computePhaseDacCode(nullptr, 0, 7, 10), 97u);
}

TEST(UmbraCalData, PhaseCodeMustBeAnUnsigned32BitNumber) {
    struct Case {
        double value;
        uint32_t code;  // 0 with raised true: refused
        // Kept apart from the code because 0 is also a legitimate result, as the row for 0.0
        // shows.
        bool raised;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Accepted values are truncated, so 2.9 gives 2, and the largest is 2^32 - 1. The range check
    // has to come before the conversion: -0.5 would truncate to 0 but is refused, and NaN, which
    // fails every ordered comparison, must be refused too.
    for (const Case& c :
         {Case{2.9, 2, false}, Case{0.0, 0, false}, Case{4294967295.0, 4294967295u, false},
          Case{-0.5, 0, true}, Case{4294967296.0, 0, true}, Case{nan, 0, true}, Case{inf, 0, true},
          Case{-inf, 0, true}}) {
        SCOPED_TRACE(c.value);
        // With a single coefficient the polynomial is constant, so the code under test is the
        // row's value whatever the phase.
        const auto data = withPolynomials({}, {c.value});
        if (!c.raised) {
            EXPECT_EQ(data->computePhaseDacCode(nullptr, 0, 1, 10), c.code);
            continue;
        }
        expectRaised(raisedBy([&] { data->computePhaseDacCode(nullptr, 0, 1, 10); }), 0xBFFA9178,
                     "vumxl::kErrorSoftwareFault", "vuUmbraCalData/UmbraCalData", {});
    }
}

TEST(UmbraCalData, ServesTheSynchronisationInterface) {
    // Held through the interface pointer, so these calls show that the overrides are reached and
    // give the same results as direct calls.
    const std::shared_ptr<hsaiCommon::iHsaiSyncCalData> sync = std::make_shared<UmbraCalData>(
        canonicalFactoryBlob(), canonicalExternalBlob(), canonicalSelfBlob());
    EXPECT_EQ(sync->evaluateTdcCalibration(3, 0.5), 4.0);
    EXPECT_EQ(sync->getTimebaseCalCode(), kTimebaseCode);
    // The phase 0 + 1 needs no wrapping, so the code is 100 + 10 * 1 = 110.
    EXPECT_EQ(sync->computePhaseDacCode(nullptr, 0, 1, 10), 110u);
}

}  // namespace
}  // namespace vutest::cal
