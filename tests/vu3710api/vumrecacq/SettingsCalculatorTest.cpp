/*
 * Tests how requested acquisition settings become values for the hardware. The tests start from
 * shared traits and a bounded request, change the fields they are about, and look at two outputs:
 * the settings reported back to the caller and the hardware settings. With validation on, a
 * request that breaks a rule raises an error; with it off, unsupported flags are cleared and large
 * values go through, though zero bounded records still fail. Slot sizes count units of 64 bytes,
 * 16 samples here.
 */
#include "vumrecacq/SettingsCalculator.h"

#include <gtest/gtest.h>

#include "RaisedEngineError.h"

namespace {

using vumrecacq::AcquisitionSettings;
using vumrecacq::HWSettings;
using vumrecacq::HWSettingsExtended;
using vumrecacq::HWTraits;
using vumrecacq::SettingsCalculator;
using vumrecacq_test::debugMember;
using vumrecacq_test::raisedBy;

HWTraits traits128MiB() {
    HWTraits traits;
    // 2^24 words of 64 bits make 128 MiB. At 4 bytes a point that is 33554432 samples, or 2097152
    // units of 16 samples, the figure behind the slot sizes expected below.
    traits.memorySize = uint64_t{1} << 24;
    traits.memoryWordSize = 64;
    traits.pointSize = 4;
    traits.samplesPerClock = 4;
    // With these capabilities on, a request fails on its own values; the test of missing
    // capabilities switches them off.
    traits.variableSizedRecordsCapable = true;
    traits.immediateTriggerCapable = true;
    traits.immediateAdvanceTriggerCapable = true;
    traits.immediateReferenceTriggerCapable = true;
    return traits;
}

// Record and sample counts are both finite, and the grant times of 100 lie well under the limit of
// 65535, so a test alters just the fields it is about.
AcquisitionSettings bounded(uint64_t records, uint64_t samples, uint64_t pretrigger = 0) {
    AcquisitionSettings in;
    in.numberOfRecords = records;
    in.numberOfSamples = samples;
    in.pretriggerSamples = pretrigger;
    in.finiteSamples = true;
    in.finiteRecords = true;
    in.readGrantTime = 100;
    in.writeGrantTime = 100;
    return in;
}

struct Result {
    AcquisitionSettings out;
    HWSettings hw;
};

Result calculate(const HWTraits& traits, const AcquisitionSettings& in, bool validate = true) {
    Result result;
    SettingsCalculator(traits).calculate(in, validate, result.out, result.hw);
    return result;
}

TEST(SettingsCalculatorTest, RoundsPretriggerAndPosttriggerToWholeClocks) {
    // Pretrigger 3 and posttrigger 998 are rounded up separately to clocks of 4 samples, giving 4
    // and 1000 and so a total of 1004. The hardware counts keep the unrounded 3 and 998.
    const Result r = calculate(traits128MiB(), bounded(1, 1001, 3));
    EXPECT_EQ(r.out.pretriggerSamples, 4u);
    EXPECT_EQ(r.out.numberOfSamples, 1004u);
    EXPECT_EQ(r.hw.sampleCounts.pretriggerSamples, 3u);
    EXPECT_EQ(r.hw.sampleCounts.posttriggerSamples, 998u);
    EXPECT_EQ(r.hw.sampleCounts.posttriggerRemainder, 2u * 4u);
}

TEST(SettingsCalculatorTest, OneSamplePerClockIsNotRounded) {
    HWTraits traits = traits128MiB();
    traits.samplesPerClock = 1;
    const Result r = calculate(traits, bounded(1, 1001, 3));
    EXPECT_EQ(r.out.pretriggerSamples, 3u);
    EXPECT_EQ(r.out.numberOfSamples, 1001u);
    EXPECT_EQ(r.hw.sampleCounts.posttriggerRemainder, 0u);
}

TEST(SettingsCalculatorTest, FitsRecordsIntoTheMemory) {
    struct Case {
        uint64_t records;
        bool finiteRecords;
        uint64_t slots;
        uint64_t slotSize;
        uint64_t maxSamples;
    };
    // 1000 samples plus 52 are 1052, which take 66 units of 16 samples, and 2097152 / 66 gives the
    // 31775 slots that fit. Ten records share the whole memory at 209715 units each; 100000 do not
    // fit, so they get 31775 slots. The longest possible record follows from the requested count
    // instead: 2097152 / 100000 is 20 units, and 20 * 16 - 52 = 268. Unbounded records count as
    // one there.
    for (const Case c : {Case{10, true, 10, 209715, 3355388}, Case{100000, true, 31775, 66, 268},
                         Case{1, false, 31775, 2097152 / 31775, 2097152 * 16 - 52}}) {
        AcquisitionSettings in = bounded(c.records, 1000);
        in.finiteRecords = c.finiteRecords;
        const Result r = calculate(traits128MiB(), in);
        EXPECT_EQ(r.out.recordSlotsThatFit, 31775u) << c.records;
        EXPECT_EQ(r.hw.recordSettings.recordSlots, c.slots) << c.records;
        EXPECT_EQ(r.hw.recordSettings.recordSlotSize, c.slotSize) << c.records;
        EXPECT_EQ(r.out.maxSamplesPerRecord, c.maxSamples) << c.records;
        EXPECT_EQ(r.hw.recordSettings.numberOfRecords, c.finiteRecords ? c.records : 0u);
    }
}

TEST(SettingsCalculatorTest, RecordsThatMustFitButDoNot) {
    AcquisitionSettings in = bounded(100000, 1000);
    // Turns the shortage into an error instead of a smaller number of slots: 100000 records of 66
    // units need 6600000, and the memory has 2097152.
    in.recordsMustFit = true;
    const auto raised = raisedBy([&] { calculate(traits128MiB(), in); });
    EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA8128u));
    EXPECT_TRUE(raised.has(debugMember("requested number of samples/records don't fit in memory")))
        << raised.json;
    EXPECT_TRUE(raised.has("vumrecacq_errors::kErrorRequestedSamplesAndRecordsTooLarge"));
    // Without validation every record gets its slot of the size it needs.
    const Result r = calculate(traits128MiB(), in, false);
    EXPECT_EQ(r.hw.recordSettings.recordSlots, 100000u);
    EXPECT_EQ(r.hw.recordSettings.recordSlotSize, 66u);
}

TEST(SettingsCalculatorTest, ASingleRecordLongerThanTheMemory) {
    // More than the 33554432 samples the memory holds. The one slot is then cut to the whole
    // memory, unless the record must fit.
    const uint64_t tooLong = 40000000;
    Result r = calculate(traits128MiB(), bounded(1, tooLong));
    EXPECT_EQ(r.hw.recordSettings.recordSlots, 1u);
    EXPECT_EQ(r.hw.recordSettings.recordSlotSize, 2097152u);
    AcquisitionSettings in = bounded(1, tooLong);
    // A lone record raises 0xBFFA8108, not the 0xBFFA8128 of the many records above; with
    // validation off the same flag does not stop the calculation.
    in.recordsMustFit = true;
    EXPECT_EQ(raisedBy([&] { calculate(traits128MiB(), in); }).code,
              static_cast<int32_t>(0xBFFA8108u));
    r = calculate(traits128MiB(), in, false);
    EXPECT_EQ(r.hw.recordSettings.recordSlots, 1u);
    EXPECT_EQ(r.hw.recordSettings.recordSlotSize, 2097152u);
}

TEST(SettingsCalculatorTest, UnboundedSamplesGiveEachRecordTheWholeMemory) {
    AcquisitionSettings in = bounded(1, 0);
    in.finiteSamples = false;
    const Result r = calculate(traits128MiB(), in);
    EXPECT_EQ(r.out.numberOfSamples, 0u);
    EXPECT_EQ(r.hw.recordSettings.recordSlots, 1u);
    EXPECT_EQ(r.hw.recordSettings.recordSlotSize, 2097152u);
}

TEST(SettingsCalculatorTest, InvalidSampleCountsFailWithTheirCodes) {
    struct Case {
        uint64_t records, samples, pretrigger;
        bool finiteSamples, finiteRecords;
        uint32_t code;
        const char* message;
    };
    // The rows go through finite requests, unbounded samples and unbounded records. 0x100000000 is
    // the first value past 32 bits. A pretrigger count equal to the sample count fails, so at
    // least one posttrigger sample is needed. Three rows share 0xBFFA8105 and two share
    // 0xBFFA8107, so the message is what tells them apart.
    const Case cases[] = {
        {1, 0x100000000u, 0, true, true, 0xBFFA811Au, "configured # of samples too large"},
        {1, 10, 0x100000000u, true, true, 0xBFFA8105u,
         "pretriggerSamples must be less than numberOfSamples"},
        {0, 10, 0, true, true, 0xBFFA8102u, "numberOfRecords must be >0 for finite acqisition"},
        {1, 0, 0, true, true, 0xBFFA8104u, "numberOfSamples must be >0 for finite acquisition"},
        {1, 8, 8, true, true, 0xBFFA8105u, "numberOfSamples must be >= pretriggerSamples"},
        {2, 8, 0, false, true, 0xBFFA8107u,
         "numberOfRecords must be set to 1 for infinite acquisition"},
        {1, 8, 4, false, true, 0xBFFA8103u,
         "pretriggerSamples must be set to 0 for infinite samples"},
        {2, 8, 0, true, false, 0xBFFA8107u,
         "numberOfRecords must be set to 1 for infinite acquisition"},
        {1, 8, 0, false, false, 0xBFFA8100u,
         "one of numberOfSamples or numberOfRecords must be finite"},
        {1, 0, 0, true, false, 0xBFFA8106u,
         "numberOfSamples must be >0 when acquiring infinite records"},
        {1, 8, 8, true, false, 0xBFFA8105u, "pretriggerSamples must be < numberOfSamples"},
    };
    for (const Case& c : cases) {
        AcquisitionSettings in = bounded(c.records, c.samples, c.pretrigger);
        in.finiteSamples = c.finiteSamples;
        in.finiteRecords = c.finiteRecords;
        const auto raised = raisedBy([&] { calculate(traits128MiB(), in); });
        EXPECT_EQ(raised.code, static_cast<int32_t>(c.code)) << c.message;
        EXPECT_TRUE(raised.has(debugMember(c.message))) << raised.json;
        EXPECT_TRUE(raised.has("vumrecacq/SettingsCalculator")) << raised.json;
    }
}

TEST(SettingsCalculatorTest, ZeroBoundedRecordsFailAlsoWithoutValidation) {
    // Zero finite records is an error that switching validation off does not suppress, unlike a
    // request that merely does not fit.
    const auto raised = raisedBy([&] { calculate(traits128MiB(), bounded(0, 1000), false); });
    EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA8102u));
}

TEST(SettingsCalculatorTest, CapabilitiesAndImmediateTriggers) {
    HWTraits incapable = traits128MiB();
    incapable.variableSizedRecordsCapable = false;
    incapable.immediateTriggerCapable = false;
    incapable.immediateAdvanceTriggerCapable = false;
    incapable.immediateReferenceTriggerCapable = false;
    AcquisitionSettings in = bounded(1, 1000);
    in.variableSizedRecords = true;
    auto raised = raisedBy([&] { calculate(incapable, in); });
    EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA812Eu));
    EXPECT_TRUE(raised.has(debugMember("Variable sized records capability is disabled")));
    in.variableSizedRecords = false;
    in.immediateAdvanceTrigger = true;
    raised = raisedBy([&] { calculate(incapable, in); });
    EXPECT_TRUE(raised.has(debugMember("Specified immediate trigger(s) are disabled")));

    // Without validation the flags are cleared silently.
    in.variableSizedRecords = true;
    in.immediateTrigger = in.immediateReferenceTrigger = true;
    const Result r = calculate(incapable, in, false);
    EXPECT_FALSE(r.out.variableSizedRecords || r.out.immediateTrigger ||
                 r.out.immediateReferenceTrigger || r.out.immediateAdvanceTrigger);
    EXPECT_FALSE(r.hw.recordSettings.variableSizedRecords || r.hw.immediateTriggers.immediateTrigger);

    // Capable hardware from here on: the trigger is refused for its combination with 8 pretrigger
    // samples.
    AcquisitionSettings reference = bounded(1, 1000, 8);
    reference.immediateReferenceTrigger = true;
    EXPECT_EQ(raisedBy([&] { calculate(traits128MiB(), reference); }).code,
              static_cast<int32_t>(0xBFFA8122u));
    // 11 samples less 8 pretrigger leave 3 posttrigger samples, too few for an immediate advance
    // trigger; with 7 pretrigger samples the 4 that remain are accepted.
    AcquisitionSettings advance = bounded(1, 11, 8);
    advance.immediateAdvanceTrigger = true;
    EXPECT_EQ(raisedBy([&] { calculate(traits128MiB(), advance); }).code,
              static_cast<int32_t>(0xBFFA8123u));
    advance.pretriggerSamples = 7;
    EXPECT_TRUE(calculate(traits128MiB(), advance).hw.immediateTriggers.immediateAdvanceTrigger);
}

TEST(SettingsCalculatorTest, GrantTimesAreCheckedWithUsages) {
    AcquisitionSettings in = bounded(1, 1000);
    in.readGrantTime = 65535;
    in.writeGrantTime = 65535;
    EXPECT_NO_THROW(calculate(traits128MiB(), in));
    in.writeGrantTime = 65536;
    in.memoryArbitrationFlag = true;  // does not spare a validating extended call
    AcquisitionSettings out;
    HWSettingsExtended hw;
    SettingsCalculator calculator(traits128MiB());
    const auto raised = raisedBy([&] { calculator.calculateExtended(in, true, out, hw); });
    EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA9126u));
    EXPECT_TRUE(raised.has("vumxl::kErrorInvalidAttributeValue")) << raised.json;
    EXPECT_TRUE(raised.has("\"usage\":\"kUsageTypeParameterName\",\"value\":\"Memory Write Grant "
                           "Time (Clocks)\""))
        << raised.json;
    EXPECT_TRUE(raised.has("\"usage\":\"kUsageTypeValMustBeLessThanOrEqualTo\",\"value\":\"65535\""))
        << raised.json;
    // This error carries its parameter name and limit as usages, so the debug text of the other
    // failures must be absent.
    EXPECT_FALSE(raised.has("vumrecacq_debug"));
    // Without validation the value goes through, and the flag is handed on.
    EXPECT_TRUE(calculator.calculateExtended(in, false, out, hw));
    EXPECT_TRUE(out.memoryArbitrationFlag);
    EXPECT_TRUE(hw.memoryArbitrationFlag);
    EXPECT_EQ(hw.writeGrantTime, 65536u);
}

TEST(SettingsCalculatorTest, PassThroughFields) {
    AcquisitionSettings in = bounded(1, 1000);
    in.statusFifoRecordCapacity = 12345;
    // The high half is set to show the difference: the caller gets all 64 bits back, while the
    // hardware settings keep the low 32, here 4.
    in.timestampWordsPerRecord = (uint64_t{7} << 32) | 4;
    const Result r = calculate(traits128MiB(), in);
    EXPECT_EQ(r.out.statusFifoRecordCapacity, 12345u);
    EXPECT_EQ(r.out.timestampWordsPerRecord, in.timestampWordsPerRecord);
    EXPECT_EQ(r.hw.recordSettings.timestampWordsPerRecord, 4u);
}

TEST(SettingsCalculatorTest, FailuresLeaveTheOutputsUntouched) {
    AcquisitionSettings out;
    // 77 marks both outputs and must survive the throw, so results may be written only once the
    // checks have passed.
    out.numberOfRecords = 77;
    HWSettings hw;
    hw.readGrantTime = 77;
    AcquisitionSettings in = bounded(1, 1000);
    in.readGrantTime = 70000;
    EXPECT_ANY_THROW(SettingsCalculator(traits128MiB()).calculate(in, true, out, hw));
    EXPECT_EQ(out.numberOfRecords, 77u);
    EXPECT_EQ(hw.readGrantTime, 77u);
}

TEST(SettingsCalculatorTest, HugeCountsWithoutValidationDoNotWrap) {
    HWTraits traits = traits128MiB();
    traits.memorySize = ~uint64_t{0};
    // The sample count is 2^64 - 2, so adding 3 to round up to clocks of 4 would wrap to 1 in 64
    // bits. Such a count must still end in at least one slot.
    AcquisitionSettings in = bounded(1, ~uint64_t{0} - 1);
    const Result r = calculate(traits, in, false);
    EXPECT_GE(r.hw.recordSettings.recordSlots, 1u);
    // Default-constructed traits raise -52005 even with validation off.
    EXPECT_EQ(raisedBy([&] { calculate(HWTraits{}, in, false); }).code, -52005);
}

}  // namespace
