// Channel lists over named devices: each item is "[device/]channel[-channel]",
// the selection is kept as (device, channel) pairs and a channel may be named
// only once in a list.
#pragma once

#include <memory>
#include <string_view>

#include "vuslid/ChannelParser.h"
#include "vuslid/FullyQualifiedChannelParserInterface.h"

namespace vuslid {

class FullyQualifiedChannelParser final : public FullyQualifiedChannelParserInterface {
  public:
    // One device entry over info (not owned); lack of memory goes to status.
    FullyQualifiedChannelParser(const char* deviceName, const iRepCapInfo* info,
                                vuerr::Status& status);
    FullyQualifiedChannelParser(const FullyQualifiedChannelParser&) = delete;
    FullyQualifiedChannelParser& operator=(const FullyQualifiedChannelParser&) = delete;

    void parse(const char* text, bool emptyMeansAll, vuerr::Status& status) override;
    void getDeviceNames(vuhtl::Vector<vuhtl::String>& names, vuerr::Status& status) override;
    void getChannelNames(const char* deviceName, vuhtl::Vector<vuhtl::String>& names,
                         vuerr::Status& status) override;
    void getChannelList(const char* deviceName, vuhtl::String& list,
                        vuerr::Status& status) override;
    void getQualifiedChannelNames(vuhtl::Vector<vuhtl::String>& names,
                                  vuerr::Status& status) override;
    void getQualifiedChannelList(vuhtl::String& list, vuerr::Status& status) override;
    void getChannelIndices(const char* deviceName, vuhtl::Vector<uint32_t>& indices,
                           vuerr::Status& status) override;
    // Number of channels of the selection, over every device.
    size_t selectedCount() const noexcept { return selection_.size(); }

  private:
    struct Device {
        vuhtl::String name;
        const iRepCapInfo* info = nullptr;
        std::unique_ptr<ChannelParser> parser;
    };
    struct Selected {
        uint64_t device;
        uint32_t channel;
    };

    // Channels of a device's capability (an information that failed to load has none).
    static uint32_t channelCount(const Device& device) noexcept;
    // Index of the device entry called name (Unicode case-insensitive); raises
    // 0xBFFA917F when there is none.
    bool findDevice(std::string_view name, size_t& index, vuerr::Status& status) const;
    // Parses the item starting at position; returns the position of the ',' or
    // end that closes it, or npos after an error.
    size_t parseItem(std::string_view text, size_t position, vuerr::Status& status);
    // Every qualified or plain name of the selection, joined or as a list.
    template <typename Visit>
    void forEachSelected(const char* deviceName, Visit visit, vuerr::Status& status);

    vuhtl::Vector<Device> devices_;
    vuhtl::Vector<Selected> selection_;
    vuhtl::Vector<vuhtl::Vector<uint8_t>> seen_;
};

}  // namespace vuslid
