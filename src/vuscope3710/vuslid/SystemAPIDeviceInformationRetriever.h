// Resolves a resource name or alias through the system-configuration library
// and reads the found device's identifier, product code, simulation flag and
// serial number.
#pragma once

#include "vuslid/DeviceInformation.h"

namespace vusys {
class IResource;
}

namespace vuslid {

class SystemAPIDeviceInformationRetriever final : public DeviceInformationRetrieverInterface {
  public:
    // expertList: comma-separated drivers whose hardware the framework is to
    // know; errorCodeIfAliasNotFound: what a failed lookup reports (not 0).
    SystemAPIDeviceInformationRetriever(const char* expertList,
                                        int32_t errorCodeIfAliasNotFound) noexcept
        : expertList_(expertList), errorCodeIfAliasNotFound_(errorCodeIfAliasNotFound) {}

    // A name that stands for no device, or for several, gives the empty record
    // with errorCodeIfAliasNotFound and the comment "Original error: <code>".
    DeviceInformation retrieve(const char* name, vuerr::Status& status) override;

  private:
    vusys::IResource* findDevice(const char* name, vuerr::Status& status);

    const char* expertList_;
    int32_t errorCodeIfAliasNotFound_;
};

// The driver's retriever: every driver of the family, 0xBFFA0060 when not found.
SystemAPIDeviceInformationRetriever& deviceInformationRetriever() noexcept;

}  // namespace vuslid
