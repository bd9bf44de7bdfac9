/*
 * Turns requested acquisition settings into coerced settings, a division of the memory into record
 * slots, and engine settings. calculate rounds the sample counts to whole clocks, validates if
 * asked, has computeMemoryLayout fit the records, then fills both outputs. These are written only
 * after the last check, so a refused request leaves them untouched. With validate off, unsupported
 * features are dropped and oversized requests get a fallback layout instead of an error.
 * calculateExtended wraps calculate and carries the memory arbitration flag around it.
 */
#include "vumrecacq/SettingsCalculator.h"

#include <cmath>
#include <limits>

#include "codes/DeviceStatusCodes.h"
#include "support/status/Exception.h"
#include "vumrecacq/EngineErrors.h"
#include "vusdo/builders/ElaborationList.h"

namespace vumrecacq {

namespace {

constexpr const char* kSource = "vumrecacq/SettingsCalculator";
constexpr uint64_t kMaxCount32 = 0xFFFFFFFFu;
constexpr uint32_t kMaxGrantTime = 65535;
// Added to every record's slot. The maxSamplesPerRecord calculation takes off the same three words
// as 3.0 * samplesPerWord, so the two must change together.
constexpr uint64_t kSlotOverheadWords = 3;

#define RAISE(name, message) \
    ::vumrecacq_errors::raise(VUMRECACQ_CODE(name), kSource, __LINE__, message)

// multiple must not be 0; calculate calls this only with more than one sample per clock. For value
// 10 and multiple 4 the rest is 2, so 2 is added to give 12; 12 itself comes back unchanged.
uint64_t roundUp(uint64_t value, uint64_t multiple) {
    const uint64_t rest = value % multiple;
    return rest == 0 ? value : value + (multiple - rest);
}

// A non-negative double as an unsigned count over the whole 64-bit range,
// saturated where it does not fit.
uint64_t toCount(double value) {
    // Written as a negated comparison so that NaN, for which value > 0.0 is false, gives 0 too.
    if (!(value > 0.0)) return 0;
    // The constant is 2^64; converting it or anything larger to uint64_t would be undefined
    // behaviour.
    if (value >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(value);
}

uint64_t saturatingAdd(uint64_t a, uint64_t b) {
    uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<uint64_t>::max() : sum;
}

// Takes the line from the caller so that the error context points at the failed check, not at this
// helper.
[[noreturn]] void raiseGrantTime(const char* parameter, uint32_t line) {
    vuerr::throwError(
        vucodes::kInvalidAttributeValue.code,
        vucodes::contextOf(vucodes::kInvalidAttributeValue, kSource, line),
        [parameter](vuerr::StatusContextWriter& writer) {
            vuerr::ElaborationList(writer)
                .addUsageString("kUsageTypeParameterName", parameter)
                .addUsageUInt64("kUsageTypeValMustBeLessThanOrEqualTo", kMaxGrantTime);
        });
}

}  // namespace

void SettingsCalculator::checkCapabilities(const AcquisitionSettings& in) const {
    if (in.variableSizedRecords && !traits_.variableSizedRecordsCapable)
        RAISE(kErrorFeatureDisabledOnFpga, "Variable sized records capability is disabled");
    if ((in.immediateTrigger && !traits_.immediateTriggerCapable) ||
        (in.immediateAdvanceTrigger && !traits_.immediateAdvanceTriggerCapable) ||
        (in.immediateReferenceTrigger && !traits_.immediateReferenceTriggerCapable))
        RAISE(kErrorFeatureDisabledOnFpga, "Specified immediate trigger(s) are disabled");
}

// Three modes pass: finite records of finite samples, one record of unbounded samples, and
// unbounded records of finite samples. With finite samples n must exceed p, so at least one
// posttrigger sample remains: n = 100 with p = 100 is refused, p = 99 leaves one.
void SettingsCalculator::validateSampleCounts(const AcquisitionSettings& in) const {
    const uint64_t n = in.numberOfSamples;
    const uint64_t p = in.pretriggerSamples;
    const uint64_t r = in.numberOfRecords;
    if (n > kMaxCount32) RAISE(kErrorTooManyRecordSamples, "configured # of samples too large");
    if (p > kMaxCount32)
        RAISE(kErrorTooManyPretriggerSamples, "pretriggerSamples must be less than numberOfSamples");
    if (in.finiteRecords) {
        if (r == 0) RAISE(kErrorTooFewRecords, "numberOfRecords must be >0 for finite acqisition");
        if (in.finiteSamples) {
            if (n == 0)
                RAISE(kErrorInvalidSamplesInFiniteAcquisition,
                      "numberOfSamples must be >0 for finite acquisition");
            if (n <= p)
                RAISE(kErrorTooManyPretriggerSamples, "numberOfSamples must be >= pretriggerSamples");
        } else {
            if (r != 1)
                RAISE(kErrorRecordsInInfiniteRecordAcquisition,
                      "numberOfRecords must be set to 1 for infinite acquisition");
            if (p != 0)
                RAISE(kErrorPretriggerSamplesInContinuousAcquisition,
                      "pretriggerSamples must be set to 0 for infinite samples");
        }
        return;
    }
    // Unbounded records are requested with a count of 1, which calculate turns into 0 in its
    // results.
    if (r != 1)
        RAISE(kErrorRecordsInInfiniteRecordAcquisition,
              "numberOfRecords must be set to 1 for infinite acquisition");
    if (!in.finiteSamples)
        RAISE(kErrorBothSamplesAndRecordsAreUnbounded,
              "one of numberOfSamples or numberOfRecords must be finite");
    if (n == 0)
        RAISE(kErrorTooFewSamplesInInfiniteRecordAcquisition,
              "numberOfSamples must be >0 when acquiring infinite records");
    if (n <= p) RAISE(kErrorTooManyPretriggerSamples, "pretriggerSamples must be < numberOfSamples");
}

void SettingsCalculator::validateImmediateTriggers(const AcquisitionSettings& in,
                                                   uint64_t post) const {
    if (in.immediateReferenceTrigger && in.pretriggerSamples != 0)
        RAISE(kErrorNoPretriggerSamplesAllowed,
              "pretrigger samples not allowed for immediate reference triggering");
    if (in.immediateAdvanceTrigger && post < traits_.samplesPerClock)
        RAISE(kErrorTooFewPosttriggerSamples,
              "posttrigger samples must be greater or equal to input samples per clock for "
              "immediate advance triggering");
}

void SettingsCalculator::validateGrantTimes(const AcquisitionSettings& in) {
    if (in.memoryArbitrationFlag) return;
    if (in.readGrantTime > kMaxGrantTime) raiseGrantTime("Memory Read Grant Time (Clocks)", __LINE__);
    if (in.writeGrantTime > kMaxGrantTime)
        raiseGrantTime("Memory Write Grant Time (Clocks)", __LINE__);
}

MemoryLayout SettingsCalculator::computeMemoryLayout(const AcquisitionSettings& in,
                                                     uint64_t records, uint64_t samples,
                                                     uint64_t roundedPretrigger,
                                                     bool validate) const {
    const uint32_t spc = traits_.samplesPerClock;
    // The memory capacity in words.
    const uint64_t memoryWords = memoryBytes(traits_) / traits_.memoryWordSize;
    const double samplesPerWord =
        static_cast<double>(traits_.memoryWordSize) / static_cast<double>(traits_.pointSize);

    // Above one sample per clock, one further clock is reserved. With 1000 samples, none
    // additional, 4 per clock and 4 per word, need is 1004, which takes 251 words and makes a
    // 254-word slot.
    double need = static_cast<double>(samples) + static_cast<double>(in.additionalSamples);
    if (spc > 1) need += static_cast<double>(spc);
    const uint64_t wordsPerRecord = toCount(std::ceil(need / samplesPerWord));
    const uint64_t slotWords = saturatingAdd(wordsPerRecord, kSlotOverheadWords);

    MemoryLayout layout;
    layout.numberOfRecords = records;
    // slotWords is at least 3, so this never divides by zero. 1024 words hold 4 slots of 254.
    layout.recordSlotsThatFit = memoryWords / slotWords;

    // Works backwards from an equal share of the memory to the longest record that fits it;
    // calculate has already refused 0 bounded records. 1024 words over 4 records give 256 words,
    // or 1024 samples at 4 per word.
    const uint64_t share = memoryWords / (in.finiteRecords ? records : 1);
    const uint64_t fitSamples = toCount(static_cast<double>(share) * samplesPerWord);
    // Counts, in samples, the slot overhead, the extra clock, the pretrigger padding and the
    // additional samples. With 4 samples per word and per clock, p = 10 rounded to 12 and none
    // additional, that is 12 + 4 + 2 = 18, leaving 1006 of 1024.
    const uint64_t overhead =
        saturatingAdd(saturatingAdd(toCount(3.0 * samplesPerWord), spc >= 2 ? spc : 0),
                      roundedPretrigger + in.additionalSamples - in.pretriggerSamples);
    layout.maxSamplesPerRecord = fitSamples > overhead ? fitSamples - overhead : 0;

    auto setSlots = [&layout](uint64_t slots, uint64_t size) {
        layout.recordSlots = slots;
        layout.recordSlotSize = size;
    };
    constexpr const char* kNotEvenOne = "amount of mem available not enough to store single record";

    if (!in.finiteRecords) {
        if (layout.recordSlotsThatFit > 0) {
            setSlots(layout.recordSlotsThatFit, memoryWords / layout.recordSlotsThatFit);
        } else {
            if (validate) RAISE(kErrorRequestedAllocationTooLarge, kNotEvenOne);
            setSlots(1, memoryWords);
        }
    } else if (!in.finiteSamples) {
        setSlots(records, memoryWords);
    } else if (memoryWords >= slotWords) {
        // memoryWords >= slotWords x records, without the product overflowing.
        if (memoryWords / slotWords >= records) {
            setSlots(records, memoryWords / records);
        } else if (in.recordsMustFit) {
            if (validate)
                RAISE(kErrorRequestedSamplesAndRecordsTooLarge,
                      "requested number of samples/records don't fit in memory");
            setSlots(records, slotWords);
        } else {
            // Fewer slots than records: 5 records of 254 words in 1024 get 4 slots, widened to 256
            // to share out the spare words. At least one slot fits in this branch, so the divisor
            // is not 0.
            setSlots(layout.recordSlotsThatFit, memoryWords / layout.recordSlotsThatFit);
        }
    } else if (records == 1 && !in.recordsMustFit) {
        // A single record larger than the memory is accepted even with validate, unless
        // recordsMustFit is set.
        setSlots(1, memoryWords);
    } else {
        if (validate) RAISE(kErrorRequestedAllocationTooLarge, kNotEvenOne);
        setSlots(records, memoryWords);
    }
    return layout;
}

void SettingsCalculator::calculate(const AcquisitionSettings& in, bool validate,
                                   AcquisitionSettings& out, HWSettings& hw) {
    const uint64_t n = in.numberOfSamples;
    const uint64_t p = in.pretriggerSamples;
    const uint64_t post = n - p;
    const uint32_t spc = traits_.samplesPerClock;

    // The layout divides by these; a traits record that was never validated
    // must not bring the calculation down.
    if (traits_.memoryWordSize == 0 || traits_.pointSize == 0 || spc == 0)
        ::vumrecacq_errors::raise(
            ::vumrecacq_errors::Code{vuerr::kInvalidParameter, "vuapalerr_invalidParameter"},
            kSource, __LINE__, "hardware traits not valid");

    // Pretrigger and posttrigger are rounded apart, so each fills whole clocks. With 4 samples per
    // clock, p = 10 and n = 103, p becomes 12 and the 93 posttrigger samples 96: 108 in total,
    // where rounding n alone would give 104.
    uint64_t roundedP = p;
    uint64_t roundedN = n;
    if (spc > 1) {
        roundedP = roundUp(p, spc);
        roundedN = roundedP + roundUp(post, spc);
    }

    if (validate) {
        checkCapabilities(in);
        validateSampleCounts(in);
        // Must follow validateSampleCounts: post wraps around when p exceeds n, and that check
        // refuses such input.
        validateImmediateTriggers(in, post);
        validateGrantTimes(in);
    } else if (in.finiteRecords && in.numberOfRecords == 0) {
        // The memory share of a bounded acquisition divides by its record
        // count: refuse 0 records on this path as well.
        RAISE(kErrorTooFewRecords, "numberOfRecords must be >0 for finite acqisition");
    }

    // In the layout call and in the results, 0 stands for unbounded.
    const uint64_t records = in.finiteRecords ? in.numberOfRecords : 0;
    const uint64_t samples = in.finiteSamples ? roundedN : 0;
    const MemoryLayout layout = computeMemoryLayout(in, records, samples, roundedP, validate);

    // Copied whole first so that fields not replaced below keep their requested values.
    out = in;
    out.numberOfRecords = records;
    out.numberOfSamples = samples;
    out.pretriggerSamples = roundedP;
    // With validate, a request for a missing feature has already been refused; without it, these
    // conjunctions drop the feature.
    out.variableSizedRecords = in.variableSizedRecords && traits_.variableSizedRecordsCapable;
    out.immediateTrigger = in.immediateTrigger && traits_.immediateTriggerCapable;
    out.immediateReferenceTrigger =
        in.immediateReferenceTrigger && traits_.immediateReferenceTriggerCapable;
    out.immediateAdvanceTrigger =
        in.immediateAdvanceTrigger && traits_.immediateAdvanceTriggerCapable;
    out.recordSlotsThatFit = layout.recordSlotsThatFit;
    out.maxSamplesPerRecord = layout.maxSamplesPerRecord;

    RecordSettings& record = hw.recordSettings;
    record.recordSlots = layout.recordSlots;
    record.recordSlotSize = layout.recordSlotSize;
    record.numberOfRecords = records;
    record.finiteSamples = in.finiteSamples;
    record.finiteRecords = in.finiteRecords;
    record.variableSizedRecords = out.variableSizedRecords;
    record.timestampWordsPerRecord = static_cast<uint32_t>(in.timestampWordsPerRecord);
    // The engine gets the exact counts, while out carries the rounded ones. The remainder is the
    // size of the last, partly filled clock: 93 % 4 = 1 sample of 2 bytes gives 2, and whole
    // clocks give 0.
    hw.sampleCounts.pretriggerSamples = p;
    hw.sampleCounts.posttriggerSamples = post;
    hw.sampleCounts.posttriggerRemainder =
        static_cast<uint32_t>((post % spc) * traits_.pointSize);
    hw.immediateTriggers.immediateTrigger = out.immediateTrigger;
    hw.immediateTriggers.immediateReferenceTrigger = out.immediateReferenceTrigger;
    hw.immediateTriggers.immediateAdvanceTrigger = out.immediateAdvanceTrigger;
    hw.readGrantTime = in.readGrantTime;
    hw.writeGrantTime = in.writeGrantTime;
}

bool SettingsCalculator::calculateExtended(const AcquisitionSettings& in, bool validate,
                                           AcquisitionSettings& out, HWSettingsExtended& hw) {
    // calculate works on a copy with the flag cleared and fills local results; the requested flag
    // is put into out and hw afterwards. in and out must be different objects, since in is read
    // again after out is overwritten.
    AcquisitionSettings cleared = in;
    cleared.memoryArbitrationFlag = false;
    AcquisitionSettings result;
    HWSettings settings;
    calculate(cleared, validate, result, settings);
    if (validate) validateGrantTimes(in);
    out = result;
    static_cast<HWSettings&>(hw) = settings;
    out.memoryArbitrationFlag = in.memoryArbitrationFlag;
    hw.memoryArbitrationFlag = in.memoryArbitrationFlag;
    return in.memoryArbitrationFlag;
}

}  // namespace vumrecacq
