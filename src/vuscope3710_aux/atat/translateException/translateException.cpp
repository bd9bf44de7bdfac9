/*
 * Rethrows the exception being handled so that typed handlers can sort it: a vuerr exception's
 * status is merged into the caller's, a standard one becomes a code with context.
 */
#include "atat/translateException/translateException.h"

#include <exception>
#include <new>

#include "codes/AuxStatusCodes.h"

namespace atat {

namespace {

constexpr const char* kSource = "atat/translateException/translateException";
constexpr uint32_t kOutOfMemoryLine = 48;
constexpr uint32_t kStandardExceptionLine = 57;

void takeStandardException(vuerr::Status& status, const vuerr::StatusCode& code, uint32_t line,
                           const std::exception& error) noexcept {
    // On false, neither the what() text nor the translator data is added.
    if (!status.setCodeWithContext(code.code, vuerr::contextOf(code, kSource, line))) return;
    vuerr::StatusContextWriter::openForStatus(status).addStringMember("std_exception_what",
                                                                      error.what());
    vuxlator::json1::beginOrderedData(vuerr::libraryTranslatorName(), status);
}

}  // namespace

void translateException(vuerr::Status& status) {
    try {
        // With no exception being handled, this rethrow calls std::terminate.
        throw;
    } catch (vuerr::ExceptionBase& error) {
        status.mergeFrom(error.status());
    } catch (const std::bad_alloc& error) {
        // std::bad_alloc derives from std::exception, so behind the general handler it would yield
        // kInternalSoftwareError instead.
        takeStandardException(status, auxcodes::kOutOfMemory, kOutOfMemoryLine, error);
    } catch (const std::exception& error) {
        takeStandardException(status, auxcodes::kInternalSoftwareError, kStandardExceptionLine,
                              error);
    }
}

}  // namespace atat
