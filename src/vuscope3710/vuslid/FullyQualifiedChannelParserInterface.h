// Abstract parser of channel lists whose items may be qualified by a device
// name ("Dev1/0,Dev1/2-3"), with questions about the last selection.
#pragma once

#include <cstdint>

#include "support/status/Status.h"
#include "support/vuhtl/String.h"
#include "support/vuhtl/Vector.h"

namespace vuslid {

class FullyQualifiedChannelParserInterface {
  public:
    virtual ~FullyQualifiedChannelParserInterface() = default;

    // Replaces the selection by that of text; null or empty text selects every
    // channel of every device when emptyMeansAll.
    virtual void parse(const char* text, bool emptyMeansAll, vuerr::Status& status) = 0;
    // Devices of the selection, each once, in order of first occurrence.
    virtual void getDeviceNames(vuhtl::Vector<vuhtl::String>& names, vuerr::Status& status) = 0;
    // Channel names of the device's selected channels, in selection order.
    virtual void getChannelNames(const char* deviceName, vuhtl::Vector<vuhtl::String>& names,
                                 vuerr::Status& status) = 0;
    // The same names joined by ','.
    virtual void getChannelList(const char* deviceName, vuhtl::String& list,
                                vuerr::Status& status) = 0;
    // "device/channel" for every selected channel.
    virtual void getQualifiedChannelNames(vuhtl::Vector<vuhtl::String>& names,
                                          vuerr::Status& status) = 0;
    virtual void getQualifiedChannelList(vuhtl::String& list, vuerr::Status& status) = 0;
    // Channel indices of the device's selected channels, in selection order.
    virtual void getChannelIndices(const char* deviceName, vuhtl::Vector<uint32_t>& indices,
                                   vuerr::Status& status) = 0;
};

}  // namespace vuslid
