// The consumer that converts a record's interleaved raw samples, block by
// block, straight into the caller's per-channel arrays of T, with one
// Modifier per channel position of the group. Six instances exist (see
// DataConsumer.cpp); the conversion itself lives in SampleConversion.h.
#pragma once

#include <cstdint>
#include <vector>

#include "vusdo/fetch/DataConsumerInterface.h"
#include "vusdo/fetch/FetchModifiers.h"

namespace vusdo {

template <typename T, typename Modifier>
class DataConsumer final : public DataConsumerInterface {
  public:
    // rawSampleBytes: 1 or 2 on this device (4 and 8 are understood too).
    // The modifier list is not owned and must not change while in use.
    DataConsumer(uint32_t rawSampleBytes, const std::vector<Modifier>* modifiers) noexcept
        : rawSampleBytes_(rawSampleBytes), modifiers_(modifiers) {}
    DataConsumer(const DataConsumer&) = delete;
    DataConsumer& operator=(const DataConsumer&) = delete;
    ~DataConsumer() override = default;

    uint64_t consume(const void* data, uint64_t length, uint64_t offset) override;
    void directTransferDone(uint32_t, uint64_t, uint64_t) override {}
    void reservedHook() override {}
    bool wantsDirectTransfer() override { return false; }

    void setDestination(void* const* buffers, uint64_t channelCount,
                        uint64_t samplesPerChannel) override;
    void getResult(uint64_t& lastChannelCount, uint64_t& samplesProduced) override;

    uint64_t writePosition() const noexcept { return writePosition_; }

  private:
    template <typename Source>
    uint64_t convertBlock(const Source* source, uint64_t rawCount);

    uint32_t rawSampleBytes_;
    T* const* buffers_ = nullptr;
    uint64_t channelCount_ = 0;
    uint64_t samplesPerChannel_ = 0;
    uint64_t writePosition_ = 0;
    uint64_t lastChannelCount_ = 0;
    uint64_t samplesProduced_ = 0;
    const std::vector<Modifier>* modifiers_;
};

using ScaledConsumer = DataConsumer<double, ScalingCoefficients>;
using Int8FromWideConsumer = DataConsumer<signed char, RightShiftModifier>;
using Int16FromWideConsumer = DataConsumer<short, vudatamanip::StaticCastModifier>;
using Int32Consumer = DataConsumer<int, LeftShiftModifier>;
using Int8FromNarrowConsumer = DataConsumer<signed char, vudatamanip::StaticCastModifier>;
using Int16FromNarrowConsumer = DataConsumer<short, LeftShiftModifier>;

extern template class DataConsumer<double, ScalingCoefficients>;
extern template class DataConsumer<signed char, RightShiftModifier>;
extern template class DataConsumer<short, vudatamanip::StaticCastModifier>;
extern template class DataConsumer<int, LeftShiftModifier>;
extern template class DataConsumer<signed char, vudatamanip::StaticCastModifier>;
extern template class DataConsumer<short, LeftShiftModifier>;

}  // namespace vusdo
