// The fetch strategy of this device: the enabled channels are split into
// groups by the binary decomposition of their count (largest group first,
// lowest channels first), each group gets one data consumer, and every record
// gets one fetch context per group.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vusdo/fetch/DataConsumerInterface.h"
#include "vusdo/fetch/FetchStrategyInterface.h"

namespace vusdo {

// The group masks of the enabled channels, in group order.
std::vector<uint32_t> powerOfTwoChannelGroups(uint32_t channelMask);

class PowerOfTwoFetchStrategy final : public FetchStrategyInterface {
  public:
    PowerOfTwoFetchStrategy() = default;
    PowerOfTwoFetchStrategy(const PowerOfTwoFetchStrategy&) = delete;
    PowerOfTwoFetchStrategy& operator=(const PowerOfTwoFetchStrategy&) = delete;
    ~PowerOfTwoFetchStrategy() = default;

    // A number of samples above 2147483647 (it would not fit the waveform
    // information), or a data type or raw width without a consumer, is refused.
    std::vector<FetchContext> prepare(const FetchParameters& parameters, ReadPointerCache& cache,
                                      const std::vector<ScalingCoefficients>& coefficients,
                                      void* const* buffers, WaveformInfo* const* infos) override;
    void endFetch() override {}

    const std::vector<std::unique_ptr<DataConsumerInterface>>& consumers() const noexcept {
        return consumers_;
    }

  private:
    void createConsumers(const FetchParameters& parameters, size_t groupCount);
    template <typename Consumer, typename Modifier>
    void createSharedConsumers(std::vector<Modifier>& list, Modifier value,
                               const FetchParameters& parameters, uint32_t rawBytes,
                               size_t groupCount);

    std::vector<std::vector<ScalingCoefficients>> coefficientGroups_;
    std::vector<RightShiftModifier> rightShifts_;
    std::vector<vudatamanip::StaticCastModifier> staticCasts_;
    std::vector<LeftShiftModifier> leftShifts_;
    std::vector<std::unique_ptr<DataConsumerInterface>> consumers_;
};

}  // namespace vusdo
