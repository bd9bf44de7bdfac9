// Thin wrappers over the device utility library and the reconfigurable-I/O
// server library: the device path of an open FPGA session, the board's
// clocking status and revision, and its calibration blobs. Every library
// error is thrown as vuerr::Exception with the library's status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vu3710API {

using CalibrationBlob = std::vector<uint8_t>;

// Throws a negative reconfigurable-I/O server status at the end of its scope
// (with its code alone), unless an exception is already unwinding.
class throwIfTarnError {
  public:
    throwIfTarnError() noexcept = default;
    throwIfTarnError(const throwIfTarnError&) = delete;
    throwIfTarnError& operator=(const throwIfTarnError&) = delete;
    ~throwIfTarnError() noexcept(false);
    int32_t* operator&() noexcept { return &status_; }

  private:
    int32_t status_ = 0;
};

// The device path of the board behind an FPGA session (at most 255 characters).
std::string getDevicePath(uint32_t fpgaSession);
// The product code of the board behind an FPGA session.
uint32_t readProductCode(uint32_t fpgaSession);

int32_t readClockingStatus(const std::string& devicePath);
int32_t readModuleRevision(const std::string& devicePath);
bool isExternalCalibrationCorrupt(const std::string& devicePath);
bool isSelfCalibrationCorrupt(const std::string& devicePath);

using CalibrationSizeFunction = int32_t (*)(const char*, uint32_t*);
using CalibrationReadFunction = int32_t (*)(const char*, uint8_t*, uint32_t, uint32_t*);
// A whole calibration area: its reported size, read in full (a read that
// delivers fewer bytes fails rather than leaving zeros in the blob).
CalibrationBlob readCalibrationBlob(const std::string& devicePath, CalibrationSizeFunction size,
                                    CalibrationReadFunction read);
CalibrationBlob readFactoryCalibrationBlob(const std::string& devicePath);
CalibrationBlob readExternalCalibrationBlob(const std::string& devicePath);
CalibrationBlob readSelfCalibrationBlob(const std::string& devicePath);

}  // namespace vu3710API
