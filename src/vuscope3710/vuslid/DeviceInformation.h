// What the driver learns about the hardware behind a resource name, and the
// interface of whoever resolves names to it.
#pragma once

#include <cstdint>

#include "support/status/Status.h"

namespace vuslid {

// All zero when nothing was found.
struct DeviceInformation {
    uint8_t identifier[16] = {};
    int32_t productCode = 0;
    uint8_t isSimulated = 0;
    uint32_t serialNumber = 0;
};

class DeviceInformationRetrieverInterface {
  public:
    // The record of the device that name (UTF-8 resource name or alias) stands
    // for; the empty record, with the error in status, when there is none.
    virtual DeviceInformation retrieve(const char* name, vuerr::Status& status) = 0;
    virtual ~DeviceInformationRetrieverInterface() = default;
};

}  // namespace vuslid
