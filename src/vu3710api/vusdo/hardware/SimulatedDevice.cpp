/*
 * Computes waveform samples on request instead of acquiring them. The configuration calls store
 * the record shape, input scaling, trigger and noise; starting an acquisition then clears the
 * per-run state and decides from the stored trigger whether its level lies within the waveform's
 * reach. A fetch turns its context into a span of record samples and has the generator fill one
 * buffer per channel in the mask. Phase, trigger offset and noise come from a single random
 * stream, so the values depend on the order of calls as well as on the settings.
 */
#include "vusdo/hardware/SimulatedDevice.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <span>
#include <stdexcept>

#include "vusdo/builders/CoercionError.h"
#include "support/status/Exception.h"
#include "vusdo/fetch/FetchContext.h"
#include "vusdo/session/FetchParameters.h"

namespace vusdo {

namespace {

constexpr const char* kSource = "vusdo/hardware/SimulatedDevice";
// This is 0.85 of INT32_MAX, which leaves room above channel 0's peak for some noise before
// samples saturate.
constexpr double kFullScale = 1825361099.95;
// The divisor of the generator's numbers (its modulus).
constexpr double kRandomDivisor = 2147483647.0;

// The amplitude of channel's waveform in 32-bit codes.
double amplitudeOf(uint32_t channel) {
    // Channel 0 gets the full amplitude, channel 1 half of it and channel 3 a quarter.
    return kFullScale / (channel + 1);
}

// The context's k-th output buffer (out of range: std::out_of_range).
void* outputBuffer(std::span<void* const> buffers, size_t k) {
    if (k >= buffers.size()) {
        throw std::out_of_range("fetch context has no buffer for a channel");
    }
    return buffers[k];
}

// v as int32, saturated; NaN (a record of no length) gives 0.
int32_t saturateToInt32(double v) noexcept {
    // NaN fails both comparisons below and would reach the cast, where converting it is undefined.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Keeps the top `bits` bits of a sample; 0 (and 32) keeps all.
uint32_t resolutionMask(int32_t bits) noexcept {
    // 14 bits give a shift of 18. The outer remainder turns 32 into 0, since shifting a 32-bit
    // value by 32 is undefined, and adding 32 brings a negative remainder (bits above 32) back
    // into range.
    const int64_t shift = ((32 - static_cast<int64_t>(bits)) % 32 + 32) % 32;
    return ~uint32_t{0} << shift;
}

// The caller passes its own line, so the error points at the check that failed and not at this
// helper.
[[noreturn]] void refuseZeroDivisor(uint32_t line, const char* what, int64_t value) {
    raiseInvalidValue(kSource, line, [&](vuerr::ElaborationList& list) {
        list.addUsageInt64("kUsageTypeInvalidValue", value).addComment(what);
    });
}

}  // namespace

// The fixed seed makes a newly built generator repeat the same sequence for the same calls.
SimulatedDevice::WaveformGenerator::WaveformGenerator(uint32_t channelCount)
    : channelCount_(channelCount),
      scaling_(channelCount),
      positions_(channelCount, 0.0),
      random_(kRandomSeed) {}

void SimulatedDevice::WaveformGenerator::setSignal(int32_t resolutionBits,
                                                   double noiseLevel) noexcept {
    resolutionBits_ = resolutionBits;
    noiseLevel_ = noiseLevel;
}

void SimulatedDevice::WaveformGenerator::setRecordShape(uint64_t recordLength,
                                                        uint64_t pretriggerSamples) noexcept {
    recordLength_ = recordLength;
    pretriggerSamples_ = pretriggerSamples;
}

void SimulatedDevice::WaveformGenerator::setChannelScaling(int32_t channel, double range,
                                                           double offset) {
    // Going through uint32_t turns a negative channel into a huge index, which at() rejects with
    // std::out_of_range.
    scaling_.at(static_cast<size_t>(static_cast<uint32_t>(channel))) = {range, offset};
}

bool SimulatedDevice::WaveformGenerator::crosses(uint32_t channel, int64_t level,
                                                 bool rising) const noexcept {
    if (channel >= channelCount_) return false;
    // The sine's or the square wave's peaks, the noise added on top.
    const double amplitude = amplitudeOf(channel);
    // Odd channels are square waves at 0.96 of the amplitude; the factor and the odd-channel test
    // must stay in step with generate().
    const double peak = (channel & 1u) != 0 ? 0.96 * amplitude : amplitude;
    const double lowest = -peak;
    const double highest = peak + noiseLevel_ * 2.0 * amplitude;
    const auto code = static_cast<double>(level);
    // A crossing needs samples on both sides. A rising signal must first be below the level, so a
    // level equal to the lowest value does not count; for a falling signal the same holds at the
    // highest.
    return rising ? lowest < code && code <= highest : lowest <= code && code < highest;
}

void SimulatedDevice::WaveformGenerator::resetPositions() noexcept {
    // All ones stands for no record, so even record 0 draws a new phase at its next fetch.
    lastRecord_ = ~uint64_t{0};
    for (double& position : positions_) position = 0.0;
}

void SimulatedDevice::WaveformGenerator::restartRandom(uint32_t seed) noexcept {
    // The offsets of the record last drawn survive a reseed; they change with another record or
    // after resetPositions().
    random_.seed(seed);
}

double SimulatedDevice::WaveformGenerator::draw() noexcept {
    return static_cast<double>(random_()) / kRandomDivisor;
}

SimulatedDevice::WaveformGenerator::RecordDraws
SimulatedDevice::WaveformGenerator::drawRecordOffsets(uint64_t record) {
    // Drawing once per record gives all channels of a record, and repeated fetches of it, the same
    // phase. Just the latest record is remembered: fetching records 0, 1, 0 draws three times.
    if (record != lastRecord_) {
        lastRecord_ = record;
        // The phase stays within one sample interval, at most 1 us at 1 MHz.
        phase_ = draw() / sampleRate_;
        triggerOffset_ = randomTriggerOffset_ ? draw() * static_cast<double>(recordLength_) : 0.0;
    }
    return {phase_, triggerOffset_};
}

SimulatedDevice::WaveformGenerator::InitialX SimulatedDevice::WaveformGenerator::generate(
    uint32_t channel, uint64_t record, uint64_t count, int64_t start, FetchRelativeTo relativeTo,
    FetchDataType dataType, void* destination) {
    const double dt = 1.0 / sampleRate_;
    // Ten periods fill a record whatever its length: 1000 samples at 1 MHz give 10 kHz, or 100
    // samples per period.
    const double frequency = 10.0 / (static_cast<double>(recordLength_) * dt);
    const RecordDraws draws = drawRecordOffsets(record);

    double base = draws.phase;
    // Chooses the time in seconds from which start is counted, with the trigger near 0. With 500
    // pretrigger samples at 1 us, the record's first sample lies at -500 us plus the phase.
    switch (relativeTo) {
        case FetchRelativeTo::ReadPointer: base = positions_.at(channel); break;
        case FetchRelativeTo::Pretrigger:
        case FetchRelativeTo::Now:
        case FetchRelativeTo::Start:
            base = draws.phase - static_cast<double>(pretriggerSamples_) * dt;
            break;
        default: break;
    }
    InitialX x;
    x.relative = static_cast<double>(start) * dt + base;
    // Stores the time just past the last sample, so a read-pointer fetch with start 0 continues
    // without a gap.
    positions_.at(channel) = x.relative + static_cast<double>(count) * dt;

    const double amplitude = amplitudeOf(channel);
    const double noiseSpan = noiseLevel_ * 2.0 * amplitude;
    const uint32_t mask = resolutionMask(resolutionBits_);
    const bool square = (channel & 1u) != 0;
    const double radiansPerSecond = 2.0 * std::numbers::pi * frequency;
    const ChannelScaling scaling = scaling_.at(channel);
    // Spreads the range over the 32-bit codes: with a 2 V range the largest code comes out just
    // under 1 V before the offset.
    const double voltsPerCode = scaling.range / 4294967295.0;

    for (uint64_t j = 0; j < count; ++j) {
        // Computing the time from j, rather than adding dt repeatedly, keeps rounding errors from
        // building up over long fetches.
        const double t = static_cast<double>(j) * dt + x.relative - draws.triggerOffset;
        double s = std::sin(t * radiansPerSecond) * amplitude;
        if (square) s = s > 0 ? 0.96 * amplitude : -0.96 * amplitude;
        // A number is drawn even when the noise span is 0, so the noise level does not shift the
        // random values later records get.
        const double v = draw() * noiseSpan + s;
        // Saturation comes first because noise can push v past the int32 range. Masking the two's
        // complement bits rounds downwards: at 14 bits, -1 becomes -262144.
        const int32_t q =
            static_cast<int32_t>(static_cast<uint32_t>(saturateToInt32(v)) & mask);
        // The narrow types keep the top bits, so 0x12345678 is stored as 0x12 or 0x1234. Scaled
        // output starts from the same masked code and so shows the same resolution steps.
        switch (dataType) {
            case FetchDataType::Int8: static_cast<int8_t*>(destination)[j] = static_cast<int8_t>(q >> 24); break;
            case FetchDataType::Int16: static_cast<int16_t*>(destination)[j] = static_cast<int16_t>(q >> 16); break;
            case FetchDataType::Int32: static_cast<int32_t*>(destination)[j] = q; break;
            case FetchDataType::Scaled:
                static_cast<double*>(destination)[j] = q * voltsPerCode + scaling.offset;
                break;
            default: break;
        }
    }
    return x;
}

SimulatedDevice::SimulatedDevice(uint32_t channelCount) : generator_(channelCount) {}

void SimulatedDevice::configureChannel(int32_t channel, int32_t, int32_t, double, double range,
                                       double offset) {
    generator_.setChannelScaling(channel, range, offset);
}

void SimulatedDevice::getSupportedTriggerSourceKinds(std::vector<int32_t>& kinds) {
    kinds.insert(kinds.end(), {6, 1, 1002, 1001, 1004, 1003});
}

void SimulatedDevice::configureAnalogTrigger(uint8_t channel, int32_t triggerType,
                                             uint64_t highLevelWord, uint64_t lowLevelWord,
                                             uint8_t, int32_t slopeOrWindowMode,
                                             int32_t autoTrigger, uint32_t, uint32_t, int32_t) {
    generator_.setRandomTriggerOffset(triggerType == static_cast<int32_t>(TriggerType::Immediate));
    // A level word is the level's code times 2^32 - 1.
    constexpr int64_t kLevelWordScale = INT64_C(4294967295);
    constexpr int32_t kAutoTriggerModifier = 2;
    trigger_.type = triggerType;
    trigger_.channel = channel;
    // The cast to signed must come before the division: a code of -1000 arrives as a huge unsigned
    // word and is recovered only through its sign.
    trigger_.highCode = static_cast<int64_t>(highLevelWord) / kLevelWordScale;
    trigger_.lowCode = static_cast<int64_t>(lowLevelWord) / kLevelWordScale;
    trigger_.rising = slopeOrWindowMode != 0;
    trigger_.autoTrigger = autoTrigger == kAutoTriggerModifier;
}

void SimulatedDevice::initiateAcquisition() {
    generator_.resetPositions();
    // Software triggers sent before the start do not count towards this acquisition.
    softwareTriggers_ = 0;
    // Decided once per start; a later change of level or noise has no effect on it until the next
    // one.
    neverTriggered_ = levelNeverCrossed();
}

bool SimulatedDevice::levelNeverCrossed() const noexcept {
    const bool level = trigger_.type == static_cast<int32_t>(TriggerType::Edge) ||
                       trigger_.type == static_cast<int32_t>(TriggerType::Hysteresis);
    // Other trigger types do not depend on a level here, and an auto trigger fires without a
    // crossing.
    if (!level || trigger_.autoTrigger) return false;
    // A rising trigger fires at its high level, a falling one at its low one.
    const int64_t code = trigger_.rising ? trigger_.highCode : trigger_.lowCode;
    return !generator_.crosses(trigger_.channel, code, trigger_.rising);
}

void SimulatedDevice::sendSoftwareTrigger(int32_t kind) {
    constexpr int32_t kReferenceTrigger = 2;
    // One call triggers one record, and calls beyond the configured number are ignored: with 3
    // records a fourth changes nothing.
    if (kind == kReferenceTrigger && softwareTriggers_ < records_) ++softwareTriggers_;
}

uint64_t SimulatedDevice::triggeredRecords() const noexcept {
    // Tested before the type, so auto trigger completes the records even with a software trigger
    // configured.
    if (trigger_.autoTrigger) return records_;
    if (trigger_.type == static_cast<int32_t>(TriggerType::Software)) {
        // The minimum matters when the acquisition is reconfigured to fewer records after triggers
        // were counted.
        return std::min(softwareTriggers_, records_);
    }
    return neverTriggered_ ? 0 : records_;
}

void SimulatedDevice::setSimulationParameters(uint32_t resolution, intptr_t onboardMemorySize,
                                              double noiseLevel) {
    simulationValue_ = onboardMemorySize;
    generator_.setSignal(static_cast<int32_t>(resolution), noiseLevel);
}

void SimulatedDevice::getDeviceStatusFlags(bool& flag0, bool& flag1, bool& flag2, bool& flag3,
                                           bool& flag4, bool& flag5) {
    flag0 = flag1 = flag2 = flag3 = flag4 = flag5 = false;
}

// The offset is the channel's vertical offset, which the generated scaled
// samples carry: integer samples scaled with these coefficients give the
// same volts as a scaled fetch.
void SimulatedDevice::getScalingCoefficients(uint32_t, int32_t, uint32_t, bool digitalCorrection,
                                             double& gain, double& offset, double, double range,
                                             double verticalOffset, double, double) {
    // A 2 V range gives a gain of 1.0, or 1.25 without digital correction.
    gain = range * 0.5;
    if (!digitalCorrection) gain *= 1.25;
    offset = verticalOffset;
}

SimulatedDevice::FetchSpan SimulatedDevice::resolveFetchSpan(const FetchRequest& request,
                                                             const RecordShape& shape) {
    // The start counted from the record's first sample (none before it).
    int64_t base = 0;
    // With 500 pretrigger samples, a start of -100 from the trigger becomes sample 400; in a
    // record of 1000, a start of -200 from Now becomes sample 800.
    switch (request.relativeTo) {
        case FetchRelativeTo::Trigger:
            base = static_cast<int64_t>(shape.pretriggerSamples);
            break;
        case FetchRelativeTo::Now:
            base = static_cast<int64_t>(shape.recordLength);
            break;
        default:
            break;
    }
    const int64_t start = base + request.startPosition;
    return {start > 0 ? static_cast<uint64_t>(start) : 0, request.sampleCount};
}

// The size query, the checks and the fetch itself all take their span from here, so they cannot
// disagree about the window.
SimulatedDevice::FetchSpan SimulatedDevice::spanOf(FetchContext& context) {
    return resolveFetchSpan(
        FetchRequest{context.getRecordNumber(), context.getEffectiveRelativeTo(),
                     context.getStartPosition(), context.getSampleCount(),
                     context.getRecordLength()},
        RecordShape{records_, recordLength_, pretriggerSamples_});
}

uint64_t SimulatedDevice::fetchWindowSize(FetchContext& context) {
    return spanOf(context).sampleCount;
}

bool SimulatedDevice::settleFetch(FetchContext& context, int32_t) {
    spanOf(context);
    return false;
}

void SimulatedDevice::checkFetchWindow(FetchContext& context) { spanOf(context); }

void SimulatedDevice::fetch(FetchContext& context, int32_t) {
    // Must precede generate(), which derives the sample interval and the phase from this rate.
    generator_.setSampleRate(1.0 / context.getXIncrement());
    const FetchSpan span = spanOf(context);
    // The samples of the span, counted from the record's first sample.
    const auto start = static_cast<int64_t>(span.firstSample);
    const std::span<void* const> buffers = context.getOutputBuffers();
    WaveformGenerator::InitialX x;
    size_t k = 0;
    // Takes the set bits from the lowest up, clearing one per pass. Buffers are numbered by
    // enabled channel, not by channel number: mask 0b1010 puts channel 1 in buffer 0 and channel 3
    // in buffer 1.
    for (uint64_t mask = context.getChannelMask(); mask != 0; mask &= mask - 1, ++k) {
        x = generator_.generate(static_cast<uint32_t>(std::countr_zero(mask)),
                                context.getRecordNumber(), span.sampleCount, start,
                                FetchRelativeTo::Start, context.getDataType(),
                                outputBuffer(buffers, k));
    }
    context.completeFetch(span.firstSample, span.sampleCount);
    // x is the last channel's, but it fits them all, since they share the record, start and phase.
    context.setWaveformTiming(x.absolute, x.relative);
}

void SimulatedDevice::configureAcquisition(uint64_t records, uint64_t recordLength,
                                           uint64_t pretriggerSamples, bool, uint32_t, uint64_t) {
    records_ = records;
    recordLength_ = recordLength;
    pretriggerSamples_ = pretriggerSamples;
    // The generator keeps its own copy for the frequency and pretrigger time; it must match the
    // shape used to resolve spans.
    generator_.setRecordShape(recordLength, pretriggerSamples);
}

uint64_t SimulatedDevice::getAvailableSamples(uint64_t record, int32_t relativeTo, int64_t offset,
                                              const FetchParameters& parameters, bool& valid) {
    // Asked anew on each call, before the remembered answer is considered, because a trigger can
    // arrive between two otherwise equal queries.
    valid = !awaitsTrigger(record);
    if (!valid) return 0;
    // Every sample from the start to the record's last: the count a fetch
    // of the largest request would deliver.
    constexpr uint64_t kEverySample = 0xFFFFFFFFu;
    const FetchRequest request{
        record, static_cast<FetchRelativeTo>(relativeTo), offset, kEverySample,
        parameters.recordLength > 0 ? static_cast<uint64_t>(parameters.recordLength) : 0};
    const RecordShape shape{records_, recordLength_, pretriggerSamples_};
    // The shape is part of the comparison, so reconfiguring the acquisition outdates the
    // remembered answer without an explicit reset.
    if (lastAvailable_.known && lastAvailable_.request == request && lastAvailable_.shape == shape)
        return lastAvailable_.samples;
    uint64_t samples = 0;
    try {
        samples = resolveFetchSpan(request, shape).sampleCount;
    } catch (const vuerr::Exception&) {
        // A start the fetch refuses: no sample to deliver.
    }
    lastAvailable_ = {true, request, shape, samples};
    return samples;
}

void SimulatedDevice::calculateSettings(uint64_t records, uint64_t pretriggerSamples,
                                        uint64_t recordLength, uint32_t channelCount,
                                        uint64_t recordPadding, int32_t sampleWidthBits,
                                        uint64_t& maxSamplesPerChannel, uint64_t& maxRecords,
                                        uint64_t& samplesPerRecord, uint64_t& acquiredPretrigger) {
    const int32_t sampleBytes = sampleWidthBits / 8;
    // The divisors are checked before any output is written, so a refusal leaves the caller's
    // values as they were. A width below 8 bits gives 0 bytes and is refused here.
    if (sampleBytes <= 0) refuseZeroDivisor(__LINE__, "sample width in bits", sampleWidthBits);
    // A channel count of 0 asks for all of the device's channels.
    const uint32_t channels = channelCount != 0 ? channelCount : getNumberOfChannels();
    if (channels == 0) refuseZeroDivisor(__LINE__, "channel count", 0);
    if (records == 0) refuseZeroDivisor(__LINE__, "number of records", 0);
    const uint64_t recordSize = recordLength + recordPadding;
    if (recordSize == 0) refuseZeroDivisor(__LINE__, "record length plus padding", 0);

    // A memory smaller than the reserved 160 samples holds nothing.
    const uint64_t memoryWords = getHardwareTraits() / static_cast<uint64_t>(sampleBytes);
    // Comparing first keeps the unsigned subtraction from wrapping to a huge size.
    const uint64_t memorySamples = memoryWords > 160 ? memoryWords - 160 : 0;
    // For example, 1000320 bytes of 16-bit samples are 500160 words, 500000 after the reserve and
    // 250000 for each of two channels. Ten records of 1000 samples without padding then give 25000
    // samples per channel and at most 250 records.
    const uint64_t perChannel = memorySamples / channels;
    maxSamplesPerChannel = perChannel / records;
    maxRecords = perChannel / recordSize;
    // The requested lengths are returned unrounded.
    samplesPerRecord = recordLength;
    acquiredPretrigger = pretriggerSamples;
}

}  // namespace vusdo
