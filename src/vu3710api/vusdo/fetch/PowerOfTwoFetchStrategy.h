// The fetch strategy of this device: the enabled channels are split into
// groups by the binary decomposition of their count (largest group first,
// lowest channels first), a group whose channels have read a record of a
// read-pointer fetch to different positions is split into its channels, each
// group gets one data consumer, and every record gets one fetch context per
// group. A strategy kept from one fetch to the next
// reuses its storage: a repeated fetch allocates nothing here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include "vusdo/fetch/DataConsumer.h"
#include "vusdo/fetch/FetchStrategyInterface.h"

namespace vusdo {

// The group masks of a channel mask, in group order: one group per set bit of
// the channel count, which is at most 32, or after a split one per channel.
class ChannelGroups {
  public:
    static constexpr size_t kMaximum = 32;

    void push_back(uint32_t group) noexcept { masks_[count_++] = group; }
    size_t size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }
    uint32_t operator[](size_t i) const noexcept { return masks_[i]; }
    const uint32_t* begin() const noexcept { return masks_.data(); }
    const uint32_t* end() const noexcept { return masks_.data() + count_; }

  private:
    std::array<uint32_t, kMaximum> masks_{};
    size_t count_ = 0;
};

ChannelGroups powerOfTwoChannelGroups(uint32_t channelMask);
// groups, each group whose channels have read to different positions of a
// record of the fetch split into its channels (in channel order).
ChannelGroups splitAtDifferentReadPointers(const ChannelGroups& groups,
                                           const FetchParameters& parameters,
                                           ReadPointerCache& cache);

class PowerOfTwoFetchStrategy final : public FetchStrategyInterface {
  public:
    PowerOfTwoFetchStrategy() = default;
    PowerOfTwoFetchStrategy(const PowerOfTwoFetchStrategy&) = delete;
    PowerOfTwoFetchStrategy& operator=(const PowerOfTwoFetchStrategy&) = delete;
    ~PowerOfTwoFetchStrategy() = default;

    // A number of samples above 2147483647 (it would not fit the waveform
    // information), or a data type or raw width without a consumer, is refused.
    std::vector<FetchContext>& prepare(const FetchParameters& parameters, ReadPointerCache& cache,
                                       const std::vector<ScalingCoefficients>& coefficients,
                                       void* const* buffers, WaveformInfo* const* infos) override;
    void endFetch() override { releaseLargeContexts(); }

    // The consumers the last prepare created, one per channel group.
    size_t consumerCount() const noexcept { return consumerCount_; }

  private:
    // A consumer of any of the six kinds, held in place.
    using ConsumerSlot =
        std::variant<std::monostate, ScaledConsumer, Int8FromWideConsumer, Int16FromWideConsumer,
                     Int32Consumer, Int8FromNarrowConsumer, Int16FromNarrowConsumer>;

    void createConsumers(const FetchParameters& parameters, size_t groupCount);
    template <typename Consumer, typename Modifier>
    void createSharedConsumers(std::vector<Modifier>& list, Modifier value,
                               const FetchParameters& parameters, uint32_t rawBytes,
                               size_t groupCount);
    DataConsumerInterface& consumer(size_t group);
    // The storage of a fetch of more contexts than this is not kept.
    static constexpr size_t kKeptContexts = 1024;
    void releaseLargeContexts() noexcept;

    // Groups in use: the first groups' entries (the vector only grows, so
    // that the inner vectors keep their storage).
    std::vector<std::vector<ScalingCoefficients>> coefficientGroups_;
    std::vector<RightShiftModifier> rightShifts_;
    std::vector<vudatamanip::StaticCastModifier> staticCasts_;
    std::vector<LeftShiftModifier> leftShifts_;
    std::array<ConsumerSlot, ChannelGroups::kMaximum> consumers_;
    size_t consumerCount_ = 0;
    std::vector<FetchContext> contexts_;
};

}  // namespace vusdo
