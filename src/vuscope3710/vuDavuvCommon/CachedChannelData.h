// Copy of the last waveform fetched per channel, served again by a cached
// fetch in any of the four real sample types (converted when the requested
// type differs from the stored one). One sample type is held at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "entrypoints/FetchDestination.h"

namespace vuscopecommon {

// 1 int8, 2 int16, 3 int32, 4 ViReal64; 0 (neither stored nor served) for any
// other sample type code, the complex ones included.
int32_t cacheSampleCategory(int32_t sampleType) noexcept;

class tCachedChannelData {
  public:
    static constexpr int32_t kMaxStoredSamples = 300000;

    // Raw storage for sample blocks (freed with ::operator delete): null when
    // out of memory.
    using BlockAllocator = void* (*)(size_t bytes) noexcept;

    explicit tCachedChannelData(BlockAllocator allocate = nullptr) noexcept;
    virtual ~tCachedChannelData();
    tCachedChannelData(const tCachedChannelData&) = delete;
    tCachedChannelData& operator=(const tCachedChannelData&) = delete;

    void setEnabled(bool on) noexcept { enabled_ = on; }
    bool enabled() const noexcept { return enabled_; }
    // Drops every entry and forgets the stored type and a failed store.
    void clear() noexcept;

    // Keeps waveform k (k below both channels.size() and numWaveforms) for
    // channels[k]: at most min(actual samples, numSamples, 300000) samples read
    // from samplePointers[k], replacing that channel's entry. Nothing while
    // disabled, for a category-0 type or one other than the stored type.
    // Out of memory: 0xBFFF003C blocks every retrieve until clear.
    void store(std::span<const uint32_t> channels, uint64_t numSamples, int32_t numWaveforms,
               int32_t sampleType, void* const* samplePointers,
               const WaveformInfoRecord* records) noexcept;

    // Writes channel k's samples at buffer + k * numSamples * element size and
    // its record into records[k]. A channel without an entry gets a zero record
    // (actual samples 0) and no samples. Returns the first error of the call
    // (0xBFFA000F: null buffer or records; 0xBFFA4027: stored type unknown), the
    // failed store's 0xBFFF003C, or 0; while disabled or for a category-0 type,
    // the failed store's status or 0 with nothing written.
    ViStatus retrieve(std::span<const uint32_t> channels, uint64_t numSamples,
                      int32_t sampleType, void* buffer, WaveformInfoRecord* records) const noexcept;

    int32_t storedCategory() const noexcept { return storedCategory_; }
    ViStatus status() const noexcept { return status_; }
    // Number of samples kept for channel, -1 without an entry.
    int32_t storedSamples(uint32_t channel) const noexcept;

  private:
    struct Entry {
        uint32_t channel = 0;
        double absoluteInitialX = 0.0;
        double relativeInitialX = 0.0;
        double xIncrement = 0.0;
        int32_t count = 0;
        double offset = 0.0;
        double gain = 0.0;
        double reserved1 = 0.0;
        double reserved2 = 0.0;
        void* samples = nullptr;
    };

    // Index of channel's entry, or of the place it would be inserted.
    size_t lowerBound(uint32_t channel) const noexcept;
    const Entry* find(uint32_t channel) const noexcept;
    void freeEntry(Entry& entry) noexcept;

    vuhtl::Vector<Entry> entries_;  // ascending channel index, one per channel
    int32_t storedCategory_ = 0;
    bool enabled_ = false;
    ViStatus status_ = 0;
    BlockAllocator allocate_;
};

}  // namespace vuscopecommon
