#include "vusdo/fetch/PowerOfTwoFetchStrategy.h"

#include <bit>
#include <limits>

#include "vusdo/builders/CoercionError.h"
#include "vusdo/fetch/DataConsumer.h"
#include "vusdo/fetch/FetchErrors.h"

namespace vusdo {

namespace {

constexpr const char* kSource = "vusdo/fetch/PowerOfTwoFetchStrategy";
constexpr uint64_t kMaximumSamples = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

// The lowest `count` channels of mask.
uint32_t lowestChannels(uint32_t mask, unsigned count) {
    uint32_t group = 0;
    for (unsigned i = 0; i < count; ++i) {
        const uint32_t lowest = mask & (~mask + 1u);
        group |= lowest;
        mask &= ~lowest;
    }
    return group;
}

}  // namespace

std::vector<uint32_t> powerOfTwoChannelGroups(uint32_t channelMask) {
    std::vector<uint32_t> groups;
    const unsigned total = static_cast<unsigned>(std::popcount(channelMask));
    uint32_t remaining = channelMask;
    for (int bit = 31; bit >= 0; --bit) {
        const unsigned size = 1u << bit;
        if ((total & size) == 0) continue;
        const uint32_t group = lowestChannels(remaining, size);
        groups.push_back(group);
        remaining &= ~group;
    }
    return groups;
}

template <typename Consumer, typename Modifier>
void PowerOfTwoFetchStrategy::createSharedConsumers(std::vector<Modifier>& list, Modifier value,
                                                    const FetchParameters& parameters,
                                                    uint32_t rawBytes, size_t groupCount) {
    list.resize(parameters.numberOfChannels, value);
    for (size_t g = 0; g < groupCount; ++g) {
        consumers_.push_back(std::make_unique<Consumer>(rawBytes, &list));
    }
}

void PowerOfTwoFetchStrategy::createConsumers(const FetchParameters& parameters,
                                              size_t groupCount) {
    const uint32_t rawBytes = parameters.binarySampleWidth == 8 ? 1 : 2;
    if (parameters.dataType == FetchDataType::Scaled) {
        for (size_t g = 0; g < groupCount; ++g) {
            consumers_.push_back(std::make_unique<ScaledConsumer>(rawBytes, &coefficientGroups_[g]));
        }
        return;
    }
    const bool wide = parameters.binarySampleWidth == 16;
    const bool narrow = parameters.binarySampleWidth == 8;
    switch (parameters.dataType) {
        case FetchDataType::Int8:
            if (wide) {
                return createSharedConsumers<Int8FromWideConsumer>(
                    rightShifts_, RightShiftModifier{8}, parameters, rawBytes, groupCount);
            }
            if (narrow) {
                return createSharedConsumers<Int8FromNarrowConsumer>(
                    staticCasts_, vudatamanip::StaticCastModifier{}, parameters, rawBytes,
                    groupCount);
            }
            break;
        case FetchDataType::Int16:
            if (wide) {
                return createSharedConsumers<Int16FromWideConsumer>(
                    staticCasts_, vudatamanip::StaticCastModifier{}, parameters, rawBytes,
                    groupCount);
            }
            if (narrow) {
                return createSharedConsumers<Int16FromNarrowConsumer>(
                    leftShifts_, LeftShiftModifier{8}, parameters, rawBytes, groupCount);
            }
            break;
        case FetchDataType::Int32:
            if (wide || narrow) {
                return createSharedConsumers<Int32Consumer>(
                    leftShifts_, LeftShiftModifier{wide ? 16 : 24}, parameters, rawBytes,
                    groupCount);
            }
            break;
        default: break;
    }
    fetchErrors::raiseInvalidParameter("no sample conversion for this data type and sample width",
                                       __LINE__);
}

std::vector<FetchContext> PowerOfTwoFetchStrategy::prepare(
    const FetchParameters& parameters, ReadPointerCache& cache,
    const std::vector<ScalingCoefficients>& coefficients, void* const* buffers,
    WaveformInfo* const* infos) {
    if (parameters.samplesPerRecord > kMaximumSamples) {
        raiseInvalidValue(kSource, __LINE__, [&](vuerr::ElaborationList& list) {
            list.addUsageUInt64("kUsageTypeInvalidValue", parameters.samplesPerRecord)
                .addUsageUInt64("kUsageTypeMaxValue", kMaximumSamples);
        });
    }
    const std::vector<uint32_t> groups =
        powerOfTwoChannelGroups(static_cast<uint32_t>(parameters.channels.to_ulong()));

    coefficientGroups_.clear();
    coefficientGroups_.reserve(groups.size());
    for (uint32_t group : groups) {
        std::vector<ScalingCoefficients>& entry = coefficientGroups_.emplace_back();
        for (uint32_t mask = group; mask != 0; mask &= mask - 1) {
            entry.push_back(coefficients.at(static_cast<size_t>(std::countr_zero(mask))));
        }
    }

    createConsumers(parameters, groups.size());

    std::vector<FetchContext> contexts;
    if (groups.empty()) return contexts;
    contexts.reserve(parameters.numberOfRecords * groups.size());
    size_t next = 0;
    for (uint64_t r = 0; r < parameters.numberOfRecords; ++r) {
        for (size_t g = 0; g < groups.size(); ++g) {
            const size_t n = static_cast<size_t>(std::popcount(groups[g]));
            contexts.emplace_back(parameters.firstRecord + r, parameters, cache, groups[g],
                                  std::vector<void*>(buffers + next, buffers + next + n),
                                  std::vector<WaveformInfo*>(infos + next, infos + next + n),
                                  coefficientGroups_[g], *consumers_[g]);
            next += n;
        }
    }
    return contexts;
}

}  // namespace vusdo
