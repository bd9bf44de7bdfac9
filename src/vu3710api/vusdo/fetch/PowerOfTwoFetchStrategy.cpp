/*
 * Turns one fetch request into contexts, one per record and channel group, that point into the
 * caller's tables and into storage owned by the strategy. prepare works in a fixed order: channel
 * groups, then the coefficients of each group, then the consumers, then the contexts. Each later
 * step takes addresses of what an earlier one stored, so the order cannot be changed. Preparing
 * again replaces the consumers and contexts of the previous fetch.
 */
#include "vusdo/fetch/PowerOfTwoFetchStrategy.h"

#include <bit>
#include <limits>
#include <span>
#include <type_traits>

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
        // A value ANDed with its two's complement keeps only the lowest set bit: 0b1100 gives
        // 0b0100.
        const uint32_t lowest = mask & (~mask + 1u);
        group |= lowest;
        mask &= ~lowest;
    }
    return group;
}

// Whether, in some record of the fetch, a channel of group has read further
// than the group's lowest channel.
bool readPointersDiffer(uint32_t group, const FetchParameters& parameters,
                        ReadPointerCache& cache) {
    // The group must not be 0, since countr_zero would then return 32; the caller passes only
    // groups of two or more channels.
    const auto lowest = static_cast<uint32_t>(std::countr_zero(group));
    for (uint64_t r = 0; r < parameters.numberOfRecords; ++r) {
        const uint64_t record = parameters.firstRecord + r;
        // Asks with create false, so that comparing positions adds no entries to the cache.
        const uint64_t position = cache.getPosition(lowest, record, false);
        for (uint32_t mask = group & (group - 1); mask != 0; mask &= mask - 1) {
            const auto channel = static_cast<uint32_t>(std::countr_zero(mask));
            if (cache.getPosition(channel, record, false) != position) return true;
        }
    }
    return false;
}

}  // namespace

ChannelGroups splitAtDifferentReadPointers(const ChannelGroups& groups,
                                           const FetchParameters& parameters,
                                           ReadPointerCache& cache) {
    ChannelGroups split;
    for (const uint32_t group : groups) {
        // One differing record is enough to split the group for all records of the fetch, because
        // the same groups are used for each of them. The groups share no channel, so the split
        // list still fits the 32 entries of ChannelGroups.
        if (std::popcount(group) < 2 || !readPointersDiffer(group, parameters, cache)) {
            split.push_back(group);
            continue;
        }
        for (uint32_t mask = group; mask != 0; mask &= mask - 1) split.push_back(mask & (~mask + 1u));
    }
    return split;
}

// Walks the bits of the channel count from high to low. Mask 0xEE has six channels, so it gives a
// group of four, 0x2E (channels 1, 2, 3 and 5), then a group of two, 0xC0 (channels 6 and 7). An
// empty mask gives no groups.
ChannelGroups powerOfTwoChannelGroups(uint32_t channelMask) {
    ChannelGroups groups;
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
    // The modifier is the same for every channel, so the consumers of all groups can point at one
    // list. It is a member because it has to outlive this call.
    list.assign(parameters.numberOfChannels, value);
    for (size_t g = 0; g < groupCount; ++g) {
        consumers_[g].template emplace<Consumer>(rawBytes, &list);
    }
    consumerCount_ = groupCount;
}

DataConsumerInterface& PowerOfTwoFetchStrategy::consumer(size_t group) {
    // A slot still holding monostate has no consumer and yields null, which is raised as an error
    // below.
    DataConsumerInterface* found = std::visit(
        [](auto& slot) -> DataConsumerInterface* {
            if constexpr (std::is_same_v<std::decay_t<decltype(slot)>, std::monostate>) {
                return nullptr;
            } else {
                return &slot;
            }
        },
        consumers_[group]);
    if (found == nullptr) {
        fetchErrors::raiseInvalidParameter("no consumer for a channel group", __LINE__);
    }
    return *found;
}

void PowerOfTwoFetchStrategy::createConsumers(const FetchParameters& parameters,
                                              size_t groupCount) {
    // Empties the slots of the previous fetch first: it may have had more groups, and if this call
    // raises, no old consumer stays reachable.
    for (ConsumerSlot& slot : consumers_) slot.emplace<std::monostate>();
    consumerCount_ = 0;
    const uint32_t rawBytes = parameters.binarySampleWidth == 8 ? 1 : 2;
    if (parameters.dataType == FetchDataType::Scaled) {
        for (size_t g = 0; g < groupCount; ++g) {
            consumers_[g].emplace<ScaledConsumer>(rawBytes, &coefficientGroups_[g]);
        }
        consumerCount_ = groupCount;
        return;
    }
    const bool wide = parameters.binarySampleWidth == 16;
    const bool narrow = parameters.binarySampleWidth == 8;
    switch (parameters.dataType) {
        case FetchDataType::Int8:
            if (wide) {
                // Keeps the upper byte of the 16-bit sample: 0x1234 becomes 0x12.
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
                // Moves the byte to the top of the 16-bit result, 0x12 becoming 0x1200, so full
                // scale stays full scale.
                return createSharedConsumers<Int16FromNarrowConsumer>(
                    leftShifts_, LeftShiftModifier{8}, parameters, rawBytes, groupCount);
            }
            break;
        case FetchDataType::Int32:
            if (wide || narrow) {
                // The shift fills the upper end of the 32-bit result: 0x1234 becomes 0x12340000,
                // and the 8-bit 0x12 becomes 0x12000000.
                return createSharedConsumers<Int32Consumer>(
                    leftShifts_, LeftShiftModifier{wide ? 16 : 24}, parameters, rawBytes,
                    groupCount);
            }
            break;
        default: break;
    }
    // Reached by a break above, that is, for a data type without a case or a raw width other than
    // 8 and 16.
    fetchErrors::raiseInvalidParameter("no sample conversion for this data type and sample width",
                                       __LINE__);
}

std::vector<FetchContext>& PowerOfTwoFetchStrategy::prepare(
    const FetchParameters& parameters, ReadPointerCache& cache,
    const std::vector<ScalingCoefficients>& coefficients, void* const* buffers,
    WaveformInfo* const* infos) {
    // Also done here, not only in endFetch, so that a large fetch that was never ended does not
    // keep its storage. It must precede reserve, which would otherwise reuse the old capacity.
    releaseLargeContexts();
    contexts_.clear();
    if (parameters.samplesPerRecord > kMaximumSamples) {
        raiseInvalidValue(kSource, __LINE__, [&](vuerr::ElaborationList& list) {
            list.addUsageUInt64("kUsageTypeInvalidValue", parameters.samplesPerRecord)
                .addUsageUInt64("kUsageTypeMaxValue", kMaximumSamples);
        });
    }
    ChannelGroups groups =
        powerOfTwoChannelGroups(static_cast<uint32_t>(parameters.channels.to_ulong()));
    // A group starts and ends at one position: channels that have read to
    // different positions are fetched one by one.
    if (parameters.relativeTo == FetchRelativeTo::ReadPointer) {
        groups = splitAtDifferentReadPointers(groups, parameters, cache);
    }

    // Must be finished before createConsumers, which passes out the addresses of the elements;
    // growing the vector afterwards would move them.
    if (coefficientGroups_.size() < groups.size()) coefficientGroups_.resize(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) {
        std::vector<ScalingCoefficients>& entry = coefficientGroups_[g];
        entry.clear();
        for (uint32_t mask = groups[g]; mask != 0; mask &= mask - 1) {
            // The source is indexed by channel number, the entry by position within the group: for
            // group 0xC0, entry 0 holds the coefficients of channel 6.
            entry.push_back(coefficients.at(static_cast<size_t>(std::countr_zero(mask))));
        }
    }

    createConsumers(parameters, groups.size());

    if (groups.empty()) return contexts_;
    contexts_.reserve(parameters.numberOfRecords * groups.size());
    // Runs through the caller's tables without looking up channels. This works because the groups,
    // taken in order, cover the channels in ascending order, also after a split. With groups of
    // four and two, record 0 takes entries 0 to 3 and 4 to 5, and record 1 takes 6 to 9 and 10 to
    // 11.
    size_t next = 0;
    for (uint64_t r = 0; r < parameters.numberOfRecords; ++r) {
        for (size_t g = 0; g < groups.size(); ++g) {
            const size_t n = static_cast<size_t>(std::popcount(groups[g]));
            contexts_.emplace_back(parameters.firstRecord + r, parameters, cache, groups[g],
                                   std::span<void* const>(buffers + next, n),
                                   std::span<WaveformInfo* const>(infos + next, n),
                                   coefficientGroups_[g], consumer(g));
            next += n;
        }
    }
    return contexts_;
}

void PowerOfTwoFetchStrategy::releaseLargeContexts() noexcept {
    // Swapping with an empty vector gives the memory back, whereas clear would keep the capacity.
    if (contexts_.capacity() > kKeptContexts) std::vector<FetchContext>().swap(contexts_);
}

}  // namespace vusdo
