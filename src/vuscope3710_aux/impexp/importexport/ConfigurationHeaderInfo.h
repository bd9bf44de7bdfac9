// What an import/export session says about itself in a document's header: its
// resource, channels, option string, devices and format versions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace impexp {

struct DeviceInfo {
    std::string alias;
    int32_t modelNumber = 0;
};

struct ConfigurationHeaderInfo {
    ConfigurationHeaderInfo(const char* resourceName, const char* channels,
                            const char* optionString, const std::vector<DeviceInfo>& devices,
                            int32_t formatVersion, int32_t oldestCompatibleFormatVersion)
        : resourceName(resourceName != nullptr ? resourceName : ""),
          channels(channels != nullptr ? channels : ""),
          optionString(optionString != nullptr ? optionString : ""),
          devices(devices),
          formatVersion(formatVersion),
          oldestCompatibleFormatVersion(oldestCompatibleFormatVersion) {}

    const std::string resourceName;
    // Comma-separated; empty for every session of this driver.
    const std::string channels;
    const std::string optionString;
    const std::vector<DeviceInfo> devices;
    const int32_t formatVersion;
    const int32_t oldestCompatibleFormatVersion;
};

}  // namespace impexp
