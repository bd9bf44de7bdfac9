// Opening of a real device's board: the FPGA session with its bitfile
// (downloaded inside a device reset unless the running image is current),
// the device path and the calibration data the hardware object is built on.
#pragma once

#include <memory>
#include <string>

#include "rocout/session/RoCoSessionInterface.h"
#include "vu3710API/hardware/AutoFPGASessionHandler.h"
#include "vu3710API/hardware/UmbraHardware.h"
#include "vuUmbraCalData/UmbraCalData.h"

namespace vu3710API {

// The calibration data of the board at devicePath: factory data, with the
// external and self calibration as asked (self only together with external).
// Corruption is reported before any blob is read.
std::shared_ptr<vuUmbraCalData::UmbraCalData> loadCalibrationData(const std::string& devicePath,
                                                                  bool useExternal, bool useSelf);

// What an opened board hands to its hardware object.
struct OpenedUmbraBoard {
    std::shared_ptr<AutoFPGASessionHandler> session;
    std::string devicePath;
    std::shared_ptr<vuUmbraCalData::UmbraCalData> calibration;
};

// Opens the FPGA session on resourceName with the installed bitfile
// bitfilePath names, brackets a download and run with a device reset (no
// download when the running image is configured, unless forced), completes
// the reset in every case and loads the calibration data. On failure a begun
// reset is completed and the session closed before the error leaves.
OpenedUmbraBoard openUmbraBoard(const std::string& resourceName, const std::string& bitfilePath,
                                bool forceDownload,
                                const std::shared_ptr<rocout::RoCoSessionInterface>& routeControl,
                                const std::string& deviceName);

// A real device's hardware object: opens the board as openUmbraBoard does,
// then builds the hardware object over it (which initialises the board). On
// failure the reset is completed and the FPGA session closed before the
// error leaves.
std::shared_ptr<UmbraHardware> createUmbraHardware(
    const std::string& resourceName, const std::string& bitfilePath, bool forceDownload,
    const DeviceCapabilities& capabilities,
    const std::shared_ptr<rocout::RoCoSessionInterface>& routeControl,
    const std::string& deviceName);

}  // namespace vu3710API
