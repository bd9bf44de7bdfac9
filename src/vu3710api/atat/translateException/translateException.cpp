/*
 * Turns the exception being handled into an error in a status, by rethrowing it and catching it
 * again by type. A vuerr exception brings its own status to merge; the others go through
 * recordStandardException, which adds a code, a source position and the exception's text. Outside
 * a catch handler the bare throw would end the process through std::terminate.
 */
#include "atat/translateException/translateException.h"

#include <exception>
#include <new>

#include "codes/DeviceStatusCodes.h"
#include "support/status/Exception.h"

namespace atat {

namespace {

constexpr const char* kSource = "atat/translateException/translateException";

void recordStandardException(vuerr::Status& status, int32_t code, uint32_t line,
                             const char* errorConstant, const char* what) noexcept {
    const vuerr::ErrorContext context{kSource, line, vuerr::libraryComponentName(), errorConstant};
    // False means the status did not take this code, so the text is not attached to an error it
    // does not describe.
    if (!status.setCodeWithContext(code, context)) return;
    if (what == nullptr) return;
    vuerr::StatusContextWriter::openForStatus(status).addStringMember("std_exception_what", what);
}

void recordStandardException(vuerr::Status& status, const vucodes::StatusCode& code, uint32_t line,
                             const char* what) noexcept {
    recordStandardException(status, code.code, line, code.constant, what);
}

}  // namespace

void translateException(vuerr::Status* status) noexcept {
    if (status == nullptr) return;
    try {
        throw;
    } catch (vuerr::ExceptionBase& error) {
        status->mergeFrom(error.status());
    } catch (const std::bad_alloc& error) {
        // std::bad_alloc derives from std::exception, so its handler has to stand before the
        // general one.
        recordStandardException(*status, vuerr::kMemoryFull, 48, "Errors::outOfMemoryError",
                                error.what());
    } catch (const std::exception& error) {
        recordStandardException(*status, vuerr::kSoftwareFault, 57, "Errors::internalSoftwareError",
                                error.what());
    } catch (...) {
        recordStandardException(*status, vuerr::kSoftwareFault, 57, "Errors::internalSoftwareError",
                                nullptr);
    }
}

void translateException(vuerr::Status& status) noexcept {
    try {
        throw;
    } catch (vuerr::ExceptionBase& error) {
        status.mergeFrom(error.status());
    } catch (const std::bad_alloc& error) {
        // The recorded line is that of this call, so it moves when lines are added above, unlike
        // the fixed numbers of the pointer form.
        recordStandardException(status, vucodes::kOutOfMemory, __LINE__, error.what());
    } catch (const std::exception& error) {
        recordStandardException(status, vucodes::kInternalSoftwareError, __LINE__, error.what());
    } catch (...) {
        recordStandardException(status, vucodes::kInternalSoftwareError, __LINE__, nullptr);
    }
}

}  // namespace atat
