/*
 * Works out which slots of the acquired data are selected for fetching and writes the result to
 * the hardware. The settings constructor checks its arguments first, then builds the slot mask
 * group by group. selectChannels stages the three results in the shadow and sends them with a
 * single register write, which it skips when nothing is pending.
 */
#include "vuDavuvFPGA_cpp/FetchChannelSelectSubsystem.h"

#include <bit>
#include <bitset>

#include "support/status/Exception.h"
#include "vuDavuvFPGA_cpp/DatapathControlSubsystem.h"

namespace vuDavuvFPGA {

namespace {

[[noreturn]] void argumentFault(uint32_t line) {
    vuerr::throwError(vuerr::kSoftwareFault,
                      vuerr::ErrorContext{"vuDavuvFPGA_cpp/FetchChannelSelectSettings", line,
                                          vuerr::libraryComponentName(),
                                          "nVUAPALS100_tStatus_kSoftwareFault"});
}

}  // namespace

uint8_t FetchChannelSelectSettings::checkArguments(uint32_t slotCount, uint32_t enabledMask,
                                                   uint32_t fetchMask) {
    const uint8_t group = channelGroupSize(enabledMask);
    // Without an enabled channel the group size is 0 and the slot walk could
    // never advance.
    if (group == 0) argumentFault(__LINE__);
    // Only the low 8 bits of the slot count are compared: 256 counts as 0 and is refused, while
    // 264 counts as 8.
    if (static_cast<uint8_t>(slotCount) < group) argumentFault(__LINE__);
    if (enabledMask > 0xFFFFu) argumentFault(__LINE__);
    if (fetchMask > 0xFFFFu) argumentFault(__LINE__);
    return group;
}

FetchChannelSelectSettings::FetchChannelSelectSettings(uint32_t slotCount, uint32_t enabledMask,
                                                       uint32_t fetchMask) {
    const uint8_t group = checkArguments(slotCount, enabledMask, fetchMask);
    const std::bitset<16> enabled(enabledMask);
    const std::bitset<16> fetched(fetchMask);
    std::bitset<16> selected;
    // Each pass fills one group. With 8 slots, enabled mask 0b0101, fetch mask 0b0100 and a group
    // size of 2, channel 0 leaves slots 0, 2, 4 and 6 clear and channel 2 sets slots 1, 3, 5 and
    // 7, giving mask 0xAA and 4 selected slots.
    for (uint64_t base = 0; base < slotCount; base += group) {
        size_t position = static_cast<size_t>(base);
        for (size_t channel = 0; channel < slotCount; ++channel) {
            // test and set throw std::out_of_range at index 16.
            if (enabled.test(channel)) selected.set(position++, fetched.test(channel));
        }
    }
    fetchedChannelCount = static_cast<uint8_t>(fetched.count());
    selectedSlotCount = static_cast<uint8_t>(selected.count());
    slotSelectMask = static_cast<uint16_t>(selected.to_ulong());
}

bool FetchChannelSelectSubsystem::selectChannels(uint32_t slotCount, uint32_t enabledMask,
                                                 uint32_t fetchMask) {
    using Map = FetchChannelSelectSubsystem_regmap::tFetchChannelSelectSubsystem;
    const FetchChannelSelectSettings settings(slotCount, enabledMask, fetchMask);
    Status status;
    map_.set(Map::kSelection_FetchedChannelCount, settings.fetchedChannelCount, status);
    map_.set(Map::kSelection_SelectedSlotCount, settings.selectedSlotCount, status);
    map_.set(Map::kSelection_SlotSelectMask, settings.slotSelectMask, status);
    throwAlways(status);
    // The dirty flag is read before the write because it decides both whether the bus is used and
    // what the caller is told.
    if (!map_.record(Map::kSelection.reg).dirty) return false;
    map_.write(Map::kSelection, false, status);
    throwAlways(status);
    return true;
}

}  // namespace vuDavuvFPGA
