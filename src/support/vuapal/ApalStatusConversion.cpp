// Conversion of a platform status into the status record and the exception of
// the libraries.
#include <cstring>
#include <exception>

#include "support/status/Exception.h"
#include "support/status/Status.h"
#include "support/vuapal/ApalStatus.h"

namespace nVUAPALS100 {

namespace {

constexpr int64_t kMemberRoom = 256;

}  // namespace

bool tStatus::toErrorStatus(const tStatus& platform, vuerr::Status& error) noexcept {
    if (platform.code == 0) return true;
    if (!error.setCode(static_cast<int32_t>(platform.code))) return false;
    // A short record has no details to pass on, so taking the code alone counts as success.
    if (platform.structSize < kFullSize) return true;
    const jsonz_GrowHandler grow = error.growHandler();
    char file[sizeof platform.file];
    char component[sizeof platform.component];
    // The record's texts need not be terminated.
    const size_t fileLength = strnlen(platform.file, sizeof file - 1);
    // The limit leaves room for the terminator: 10 component bytes without a zero give 9
    // characters.
    const size_t componentLength = strnlen(platform.component, sizeof component - 1);
    std::memcpy(file, platform.file, fileLength);
    file[fileLength] = '\0';
    std::memcpy(component, platform.component, componentLength);
    component[componentLength] = '\0';
    if (fileLength != 0) {
        char* cursor = error.appendCursor(kMemberRoom);
        cursor = jsonz_addString(cursor, "file", file, grow);
        // The line number is cut to 32 bits here, as the code was above.
        cursor = jsonz_addUnsignedInt(cursor, "line", static_cast<uint32_t>(platform.line), grow);
        if (cursor == nullptr) return false;
    }
    if (componentLength != 0) {
        char* cursor = error.appendCursor(kMemberRoom);
        if (jsonz_addString(cursor, "component", component, grow) == nullptr) return false;
    }
    return true;
}

void tStatus::throwOnError(const tStatus& platform) {
    // An exception that escapes a destructor during unwinding would end the program, so nothing is
    // thrown then.
    if (platform.code >= 0 || std::uncaught_exceptions() > 0) return;
    vuerr::Status status;
    // The result can be ignored: if only the context fails, the code is already in the status and
    // still reaches the exception.
    toErrorStatus(platform, status);
    // The exception is built while the status still holds its content. The release must stand
    // between this and the throw, since nothing after the throw runs.
    vuerr::Exception error(status);
    status.release();
    throw error;
}

}  // namespace nVUAPALS100
