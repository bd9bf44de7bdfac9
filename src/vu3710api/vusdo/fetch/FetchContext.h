// One unit of fetch work: one record of the acquisition for one channel group.
// The fetch strategy creates it, the session's fetch orders and trims it, and
// the hardware's fetch executes it: it reads where to start, how many samples
// to take and into which consumer, and writes back the timing and the sample
// count (a device that settles the fetch first keeps the window it found
// here); the read pointers it moves, and the samples of a staged context,
// are kept until the whole fetch commits them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "vusdo/fetch/DataConsumerInterface.h"
#include "vusdo/fetch/FetchModifiers.h"
#include "vusdo/fetch/ReadPointerCache.h"
#include "vusdo/fetch/SettledWindow.h"
#include "vusdo/fetch/WaveformInfo.h"
#include "vusdo/session/FetchParameters.h"

namespace vusdo {

class FetchContext {
  public:
    // Clears every channel's waveform information and writes its gain and
    // offset: 1.0 and 0 for scaled output, else the channel's coefficients.
    // Parameters, cache, the two tables (one entry per channel of the group),
    // coefficients and consumer are not owned.
    FetchContext(uint64_t record, const FetchParameters& parameters, ReadPointerCache& cache,
                 uint64_t channelMask, std::span<void* const> buffers,
                 std::span<WaveformInfo* const> infos,
                 const std::vector<ScalingCoefficients>& coefficients,
                 DataConsumerInterface& consumer);

    uint64_t getRecordNumber() const noexcept { return record_; }
    // The arrays the samples go to: the staging's while the context is
    // staged, else the caller's.
    std::span<void* const> getOutputBuffers() const noexcept {
        return staged_.empty() ? buffers_ : staged_;
    }
    uint64_t getChannelCount() const noexcept { return buffers_.size(); }
    uint64_t getChannelMask() const noexcept { return channelMask_; }
    // Sample count = min(count, the parameters' number of samples).
    void limitSampleCount(uint64_t count) noexcept;
    uint64_t getSampleCount() const noexcept { return sampleCount_; }
    // The samples of the record the fetch serves: its window never leaves them.
    uint64_t getRecordLength() const noexcept {
        return parameters_->recordLength > 0 ? static_cast<uint64_t>(parameters_->recordLength) : 0;
    }
    // The record's samples before its reference trigger.
    uint64_t getPretriggerSamples() const noexcept { return parameters_->pretriggerSamples; }
    // Binds the consumer to this context's buffers and returns it.
    DataConsumerInterface& prepareConsumer();
    FetchDataType getDataType() const noexcept { return parameters_->dataType; }
    void setTimeOffset(double seconds) noexcept {
        timeOffset_ = seconds;
        hasTimeOffset_ = true;
    }
    double getTimeOffset() const noexcept { return timeOffset_; }
    bool hasTimeOffset() const noexcept { return hasTimeOffset_; }
    // The first sample to fetch: the fetch offset, moved by the group's read
    // pointer for a read-pointer fetch (a group without a read pointer of the
    // record gets one at the record's start, unless the context only asks).
    int64_t getStartPosition();
    // The context computes a window and fetches nothing: it leaves every
    // read pointer as it is.
    void askOnly() noexcept { asksOnly_ = true; }
    // The context fetches as any other and leaves every read pointer as it
    // is (a fetch that does not read relative to them, a driver
    // measurement's).
    void keepReadPointers() noexcept { keepsReadPointers_ = true; }
    // The reference code, with the read pointer read as the record's start.
    FetchRelativeTo getEffectiveRelativeTo() const noexcept;
    double getXIncrement() const noexcept { return 1.0 / parameters_->decimatedSampleRate; }
    double getResidualDelay() const noexcept { return parameters_->residualDelay; }
    void setWaveformTiming(double absoluteStart, double relativeStart) noexcept;
    // Writes count into every channel's sampleCount; when count is not 0 the
    // group's read pointers are to move to just after the last sample
    // delivered, once the whole fetch has succeeded (commitReadPointers),
    // unless the context keeps them.
    void completeFetch(uint64_t start, uint64_t count);
    // Moves the group's read pointers as the completed fetch staged them.
    void commitReadPointers();
    // The bytes one channel's samples can take: the sample count, bounded by
    // the record's samples where the record has a length.
    size_t getStagedBytesPerChannel() const noexcept;
    // The context writes its samples into arrays (one per channel, each
    // getStagedBytesPerChannel long; not owned) instead of the caller's.
    void stageInto(std::span<void* const> arrays) noexcept { staged_ = arrays; }
    // Copies the samples the completed fetch wrote into the staged arrays to
    // the caller's (nothing for a context that is not staged).
    void deliverStagedSamples() const noexcept;
    // The window the device's settleFetch found for the context, which its
    // fetch then transfers (none until it was settled).
    void settle(const SettledWindow& window) noexcept {
        settledWindow_ = window;
        settled_ = true;
    }
    const SettledWindow* getSettledWindow() const noexcept {
        return settled_ ? &settledWindow_ : nullptr;
    }

  private:
    uint64_t record_;
    uint64_t sampleCount_;
    std::span<void* const> buffers_;
    std::span<WaveformInfo* const> infos_;
    std::span<void* const> staged_;
    const std::vector<ScalingCoefficients>* coefficients_;
    DataConsumerInterface* consumer_;
    uint64_t channelMask_;
    const FetchParameters* parameters_;
    ReadPointerCache* cache_;
    double timeOffset_ = 0.0;
    bool hasTimeOffset_ = false;
    bool asksOnly_ = false;
    bool keepsReadPointers_ = false;
    // The read position the completed fetch leaves, 0 for none.
    uint64_t stagedPosition_ = 0;
    // The samples per channel the completed fetch wrote.
    uint64_t completedCount_ = 0;
    SettledWindow settledWindow_;
    bool settled_ = false;
};

}  // namespace vusdo
