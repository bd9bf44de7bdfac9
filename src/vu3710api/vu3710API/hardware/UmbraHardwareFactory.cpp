/*
 * Opens a board and builds its hardware object in one pass: the bitfile is resolved, the FPGA
 * session opened, the image downloaded and run if needed, the reset completed and the calibration
 * data read. The session handle yields the device path, and that path keys the clocking check and
 * the calibration reads. Failures leave as exceptions, so a caller gets either a complete board or
 * none.
 */
#include "vu3710API/hardware/UmbraHardwareFactory.h"

#include "VuFpga.h"
#include "codes/DeviceStatusCodes.h"
#include "support/status/Exception.h"
#include "vu3710API/hardware/DeviceResetGuard.h"
#include "vu3710API/hardware/InstalledBitfile.h"
#include "vu3710API/hardware/UmbraBoardDriver.h"

namespace vu3710API {

namespace {

// The empty lambda adds no details to the error. Callers rely on this never returning, so they
// have no fallback path after it.
[[noreturn]] void raise(int32_t code, const vuerr::ErrorContext& context) {
    vuerr::throwError(code, context, [](vuxlator::json1::OrderedDataWriter&) {});
}

// Only negative codes raise: -1 throws, while 0 and positive codes pass without a trace.
void checkFpga(int32_t code, const vuerr::ErrorContext& context) {
    if (code < 0) raise(code, context);
}

// A device whose EEPROM holds no calibration area cannot be measured with:
// say so, rather than let the empty blob fail as an unreadable archive.
CalibrationBlob present(CalibrationBlob blob) {
    if (blob.empty()) {
        raise(vucodes::kCalibrationDataMissing.code,
              VUERR_CONTEXT_CODE(vucodes::kCalibrationDataMissing.constant));
    }
    return blob;
}

}  // namespace

// The checks run in a fixed order: external corruption, self corruption, then the flag
// combination. With useSelf but not useExternal, corrupt self data is therefore reported as such,
// and only otherwise as a software fault.
std::shared_ptr<vuUmbraCalData::UmbraCalData> loadCalibrationData(const std::string& devicePath,
                                                                  bool useExternal, bool useSelf) {
    if (useExternal && isExternalCalibrationCorrupt(devicePath)) {
        raise(vucodes::kExtCalConstsInvalid.code,
              VUERR_CONTEXT_CODE(vucodes::kExtCalConstsInvalid.constant));
    }
    if (useSelf) {
        if (isSelfCalibrationCorrupt(devicePath)) {
            raise(vucodes::kSelfCalConstsInvalid.code,
                  VUERR_CONTEXT_CODE(vucodes::kSelfCalConstsInvalid.constant));
        }
        // Self calibration is only read together with external calibration.
        if (!useExternal) raise(vuerr::kSoftwareFault, VUERR_CONTEXT(nVUAPALS100_tStatus_kSoftwareFault));
        const CalibrationBlob factory = present(readFactoryCalibrationBlob(devicePath));
        const CalibrationBlob external = present(readExternalCalibrationBlob(devicePath));
        const CalibrationBlob self = present(readSelfCalibrationBlob(devicePath));
        return std::make_shared<vuUmbraCalData::UmbraCalData>(factory, external, self);
    }
    const CalibrationBlob factory = present(readFactoryCalibrationBlob(devicePath));
    if (useExternal) {
        const CalibrationBlob external = present(readExternalCalibrationBlob(devicePath));
        return std::make_shared<vuUmbraCalData::UmbraCalData>(factory, external);
    }
    return std::make_shared<vuUmbraCalData::UmbraCalData>(factory);
}

OpenedUmbraBoard openUmbraBoard(const std::string& resourceName, const std::string& bitfilePath,
                                bool forceDownload,
                                const std::shared_ptr<rocout::RoCoSessionInterface>& routeControl,
                                const std::string& deviceName) {
    // Resolved before the session and the reset exist, so a failure here has neither to undo.
    const std::string bitfile = resolveInstalledBitfile(bitfilePath);
    OpenedUmbraBoard board;
    board.session = std::make_shared<AutoFPGASessionHandler>();
    // Declared after board, so unwinding destroys the guard before board lets go of the session.
    DeviceResetGuard reset(routeControl, deviceName);
    reset.tryInitiate();

    board.session->open(resourceName, bitfile);
    const uint32_t handle = board.session->getHandle();
    board.devicePath = getDevicePath(handle);

    // A forced download skips the clocking check; otherwise any nonzero status leads to a
    // download.
    if (forceDownload || readClockingStatus(board.devicePath) != 0) {
        // The early attempt may not have armed the guard, and the download must not run outside a
        // reset.
        if (!reset.armed()) reset.initiate();
        checkFpga(VuFpgaDll_Download(handle), VUERR_CONTEXT(error______code));
        checkFpga(VuFpgaDll_Run(handle, 0), VUERR_CONTEXT(error______code));
    }
    // Outside the branch because the early attempt may have begun a reset even when nothing is
    // downloaded.
    reset.complete();

    board.calibration = loadCalibrationData(board.devicePath, true, true);
    return board;
}

std::shared_ptr<UmbraHardware> createUmbraHardware(
    const std::string& resourceName, const std::string& bitfilePath, bool forceDownload,
    const DeviceCapabilities& capabilities,
    const std::shared_ptr<rocout::RoCoSessionInterface>& routeControl,
    const std::string& deviceName) {
    OpenedUmbraBoard board =
        openUmbraBoard(resourceName, bitfilePath, forceDownload, routeControl, deviceName);
    // The session, path and calibration are moved out, so board must not be read after this.
    return std::make_shared<UmbraHardware>(std::move(board.session), std::move(board.devicePath),
                                           std::move(board.calibration), capabilities,
                                           routeControl, deviceName);
}

}  // namespace vu3710API
