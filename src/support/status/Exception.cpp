// The exception that carries a status inside a library, the scoped status that
// raises one, and the conversion back into a caller's status.
#include "support/status/Exception.h"

namespace vuerr {

ExceptionBase::ExceptionBase(vuStatus& source) noexcept {
    status_.mergeFrom(source);
}

ExceptionBase::ExceptionBase(const ExceptionBase& other) noexcept {
    // A copy keeps its own context; the source is left untouched.
    status_.mergeCopy(other.status_);
}

ExceptionBase::ExceptionBase(ExceptionBase&& other) noexcept {
    // The whole record moves, allocator included, so any buffer can be taken over.
    static_cast<vuStatus&>(status_) = other.status_;
    other.status_.capacity = 0;
    other.status_.json = nullptr;
}

ExceptionBase::~ExceptionBase() {
    status_.release();
}

const char* ExceptionBase::what() const noexcept {
    return status_.json ? status_.json : "";
}

Exception::Exception(vuStatus& source) noexcept : ExceptionBase(source) {}

Exception::Exception(const Exception& other) noexcept
    : ExceptionBase(static_cast<const ExceptionBase&>(other)), std::exception(other) {}

Exception::Exception(Exception&& other) noexcept
    : ExceptionBase(static_cast<ExceptionBase&&>(other)), std::exception(other) {}

Exception::~Exception() = default;

const char* Exception::what() const noexcept {
    return ExceptionBase::what();
}

ScopedStatus::~ScopedStatus() noexcept(false) {
    if (code < 0 && std::uncaught_exceptions() == 0) {
        Exception error(*this);
        release();
        throw error;
    }
    release();
}

void throwError(int32_t code, const ErrorContext& context) {
    Status status;
    status.setCodeWithContext(code, context);
    Exception error(status);
    status.release();
    throw error;
}

void exceptionToStatus(const ExceptionBase& error, vuStatus& out) noexcept {
    Status& target = Status::from(out);
    if (error.code() < 0) {
        target.mergeCopy(error.status());
        return;
    }
    // A warning or success carried by an exception still means the call failed.
    target.setCodeWithContext(kInternalSoftwareError,
                              VUERR_CONTEXT_CODE("Errors::internalSoftwareError"));
}

}  // namespace vuerr
