/*
 * Carries one record through a fetch: where to start, which arrays the consumer fills, and what is
 * reported in each WaveformInfo. Samples go straight to the caller's buffers, or to staged arrays
 * when there are some. completeFetch records the count and the next read position;
 * deliverStagedSamples and commitReadPointers then act on those values, so they must come after
 * it.
 */
#include "vusdo/fetch/FetchContext.h"

#include <bit>
#include <cstring>

#include <boost/numeric/conversion/cast.hpp>

namespace vusdo {

namespace {

// The bytes of one sample of the type (the type's value; at least 1).
size_t bytesPerSample(FetchDataType type) noexcept {
    const auto bytes = static_cast<size_t>(type);
    return bytes != 0 ? bytes : 1;
}

}  // namespace

// The parameters, coefficients, consumer and cache are kept as pointers and the buffers and infos
// as spans, so all of them must outlive the context.
FetchContext::FetchContext(uint64_t record, const FetchParameters& parameters,
                           ReadPointerCache& cache, uint64_t channelMask,
                           std::span<void* const> buffers, std::span<WaveformInfo* const> infos,
                           const std::vector<ScalingCoefficients>& coefficients,
                           DataConsumerInterface& consumer)
    : record_(record),
      sampleCount_(parameters.samplesPerRecord),
      buffers_(buffers),
      infos_(infos),
      coefficients_(&coefficients),
      consumer_(&consumer),
      channelMask_(channelMask),
      parameters_(&parameters),
      cache_(&cache) {
    const bool scaled = parameters.dataType == FetchDataType::Scaled;
    for (size_t i = 0; i < infos_.size(); ++i) {
        WaveformInfo& info = *infos_[i];
        std::memset(&info, 0, sizeof info);
        // Scaled samples are already converted, so they report the identity, gain 1 and offset 0.
        // Other types report the coefficients for the caller to apply, which requires one
        // coefficient entry per info.
        if (scaled) {
            info.gain = 1.0;
            info.offset = 0.0;
        } else {
            info.gain = coefficients[i].gain;
            info.offset = coefficients[i].offset;
        }
    }
}

void FetchContext::limitSampleCount(uint64_t count) noexcept {
    sampleCount_ = count < parameters_->samplesPerRecord ? count : parameters_->samplesPerRecord;
}

DataConsumerInterface& FetchContext::prepareConsumer() {
    if (staged_.empty()) {
        consumer_->setDestination(buffers_.data(), buffers_.size(), sampleCount_);
    } else {
        // Never more than the staged arrays hold.
        const uint64_t room =
            getStagedBytesPerChannel() / bytesPerSample(parameters_->dataType);
        consumer_->setDestination(staged_.data(), staged_.size(), room);
    }
    return *consumer_;
}

int64_t FetchContext::getStartPosition() {
    if (parameters_->relativeTo != FetchRelativeTo::ReadPointer) return parameters_->offset;
    // The lowest channel in the mask speaks for all: mask 0b1100 reads the position of channel 2.
    const auto lowest = static_cast<uint32_t>(std::countr_zero(channelMask_));
    const uint64_t position =
        cache_->getPosition(lowest, record_, !asksOnly_ && !keepsReadPointers_);
    // numeric_cast throws if the position does not fit a signed 64-bit value. Position 1000 with
    // offset -200 starts at 800.
    return boost::numeric_cast<int64_t>(position) + parameters_->offset;
}

// getStartPosition has already added the read pointer, so its result counts from the record's
// start.
FetchRelativeTo FetchContext::getEffectiveRelativeTo() const noexcept {
    return parameters_->relativeTo == FetchRelativeTo::ReadPointer ? FetchRelativeTo::Start
                                                                   : parameters_->relativeTo;
}

void FetchContext::setWaveformTiming(double absoluteStart, double relativeStart) noexcept {
    const double interval = getXIncrement();
    for (WaveformInfo* info : infos_) {
        info->absoluteStartTime = absoluteStart;
        info->relativeStartTime = relativeStart;
        info->sampleInterval = interval;
    }
}

void FetchContext::completeFetch(uint64_t start, uint64_t count) {
    for (WaveformInfo* info : infos_) info->sampleCount = static_cast<int32_t>(count);
    completedCount_ = count;
    // Zero means nothing to commit. A fetch of 500 samples from 1000 stages 1500.
    stagedPosition_ = count == 0 || keepsReadPointers_ ? 0 : start + count;
}

void FetchContext::commitReadPointers() {
    if (stagedPosition_ == 0) return;
    // mask &= mask - 1 clears the lowest set bit, so 0b1010 visits channels 1 and 3.
    for (uint64_t mask = channelMask_; mask != 0; mask &= mask - 1) {
        cache_->setPosition(static_cast<uint32_t>(std::countr_zero(mask)), record_,
                            stagedPosition_);
    }
}

size_t FetchContext::getStagedBytesPerChannel() const noexcept {
    const uint64_t length = getRecordLength();
    // A record length of 0 sets no limit. With length 800, a count of 1000 and 2-byte samples, the
    // result is 1600 bytes, which prepareConsumer turns back into room for 800.
    const uint64_t samples = length != 0 && length < sampleCount_ ? length : sampleCount_;
    return static_cast<size_t>(samples) * bytesPerSample(parameters_->dataType);
}

void FetchContext::deliverStagedSamples() const noexcept {
    if (staged_.empty() || completedCount_ == 0) return;
    // Copies only the completed samples; the rest of the caller's buffers stays as it was.
    const size_t bytes =
        static_cast<size_t>(completedCount_) * bytesPerSample(parameters_->dataType);
    for (size_t k = 0; k < buffers_.size() && k < staged_.size(); ++k) {
        std::memcpy(buffers_[k], staged_[k], bytes);
    }
}

}  // namespace vusdo
