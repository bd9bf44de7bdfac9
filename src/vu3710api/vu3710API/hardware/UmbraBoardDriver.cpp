/*
 * Turns status-returning calls of two C libraries into plain return values and exceptions. The
 * server library reports through a status pointer, which throwIfTarnError supplies and checks at
 * scope end; the utility library returns its code, which goes to raiseLibraryError. getDevicePath
 * links the two: it reads properties of an FPGA session and yields the path that the status and
 * calibration readers take.
 */
#include "vu3710API/hardware/UmbraBoardDriver.h"

#include <cstring>
#include <exception>

#include "VuTarnSrv.h"
#include "support/status/Exception.h"
#include "vu3710u.h"

namespace vu3710API {

namespace {

constexpr uint32_t kDevicePathBufferSize = 256;
constexpr uint32_t kProductCodeProperty = 2;

// A failed call of an outside library, raised with its own status.
[[noreturn]] void raiseLibraryError(int32_t code, const vuerr::ErrorContext& context) {
    // The writer is empty, so the error carries just the code and the context.
    vuerr::throwError(code, context, [](vuxlator::json1::OrderedDataWriter&) {});
}

// A macro, so that VUERR_CONTEXT expands at the place that raises the error and not inside a
// shared helper.
#define VU_LIBRARY_ERROR VUERR_CONTEXT(error______code)

// Callers name T, which must match the type the library function writes through its pointer. Only
// negative codes throw; a positive code still returns the value.
template <typename T, typename Function>
T query(Function function, const std::string& devicePath, const vuerr::ErrorContext& context) {
    T value{};
    const int32_t code = function(devicePath.c_str(), &value);
    if (code < 0) raiseLibraryError(code, context);
    return value;
}

uint32_t readProperty(uint32_t fpgaSession, uint32_t property) {
    throwIfTarnError status;
    // &status calls the overloaded operator and yields the int32_t inside. The result is read
    // first, then status is destroyed and throws if the call failed, so a failed read returns no
    // value.
    return VuTarnSrv_device_get32(fpgaSession, property, &status);
}

}  // namespace

// Destructors are noexcept by default; without noexcept(false) the throw below would end the
// process.
throwIfTarnError::~throwIfTarnError() noexcept(false) {
    // Throwing during unwinding would call std::terminate, so a failure status is dropped when
    // another exception is already on its way.
    if (status_ < 0 && std::uncaught_exceptions() == 0) {
        vuerr::Status status;
        status.code = status_;
        vuerr::Exception error(status);
        status.release();
        throw error;
    }
}

std::string getDevicePath(uint32_t fpgaSession) {
    // Each read throws on failure, so the path is requested only once all four properties are
    // known.
    const uint32_t p1 = readProperty(fpgaSession, 1);
    const uint32_t p10 = readProperty(fpgaSession, 10);
    const uint32_t p11 = readProperty(fpgaSession, 11);
    const uint32_t p12 = readProperty(fpgaSession, 12);
    char buffer[kDevicePathBufferSize] = {};
    const int32_t code = vu3710u_getDevicePath(p1, p10, p11, p12, buffer, kDevicePathBufferSize);
    if (code < 0) raiseLibraryError(code, VU_LIBRARY_ERROR);
    // The library may fill the whole buffer: never read past it, and refuse a
    // path without its terminator rather than name another device.
    const size_t length = strnlen(buffer, kDevicePathBufferSize);
    // strnlen returns 256 only if it found no terminator; the longest path accepted is thus 255
    // characters.
    if (length == kDevicePathBufferSize) raiseLibraryError(vuerr::kOsFault, VU_LIBRARY_ERROR);
    return std::string(buffer, length);
}

uint32_t readProductCode(uint32_t fpgaSession) {
    return readProperty(fpgaSession, kProductCodeProperty);
}

int32_t readClockingStatus(const std::string& devicePath) {
    return query<int32_t>(vu3710u_readClockingStatus, devicePath, VU_LIBRARY_ERROR);
}

int32_t readModuleRevision(const std::string& devicePath) {
    return query<int32_t>(vu3710u_readModuleRevision, devicePath, VU_LIBRARY_ERROR);
}

bool isExternalCalibrationCorrupt(const std::string& devicePath) {
    return query<bool>(vu3710u_isExternalCalCorrupt, devicePath, VU_LIBRARY_ERROR);
}

bool isSelfCalibrationCorrupt(const std::string& devicePath) {
    return query<bool>(vu3710u_isSelfCalCorrupt, devicePath, VU_LIBRARY_ERROR);
}

// size and read must belong to the same calibration area. The size is asked first and fixes the
// buffer: with 128 bytes reported, a read that delivers 96 throws. A reported size of 0 still
// calls read and gives an empty blob if nothing is delivered.
CalibrationBlob readCalibrationBlob(const std::string& devicePath, CalibrationSizeFunction size,
                                    CalibrationReadFunction read) {
    const uint32_t byteCount = query<uint32_t>(size, devicePath, VU_LIBRARY_ERROR);
    CalibrationBlob blob(byteCount, 0);
    uint32_t delivered = 0;
    const int32_t code = read(devicePath.c_str(), blob.data(), byteCount, &delivered);
    if (code < 0) raiseLibraryError(code, VU_LIBRARY_ERROR);
    // A short read would leave zeros that decode as valid calibration values.
    if (delivered != byteCount) raiseLibraryError(vuerr::kOsFault, VU_LIBRARY_ERROR);
    return blob;
}

CalibrationBlob readFactoryCalibrationBlob(const std::string& devicePath) {
    return readCalibrationBlob(devicePath, vu3710u_readFactoryCalDataSize,
                               vu3710u_readFactoryCalData);
}

CalibrationBlob readExternalCalibrationBlob(const std::string& devicePath) {
    return readCalibrationBlob(devicePath, vu3710u_readExternalCalDataSize,
                               vu3710u_readExternalCalData);
}

CalibrationBlob readSelfCalibrationBlob(const std::string& devicePath) {
    return readCalibrationBlob(devicePath, vu3710u_readSelfCalDataSize, vu3710u_readSelfCalData);
}

}  // namespace vu3710API
