// The exception that carries a complete status inside a library, and the
// scoped status that turns a status-reporting call's error into one.
#pragma once

#include <exception>

#include "support/status/LibraryIdentity.h"
#include "support/status/Status.h"

namespace vuerr {

class ExceptionBase {
  public:
    // Merges source into an empty status (moves the text when the allocators match).
    explicit ExceptionBase(vuStatus& source) noexcept;
    // Deep copy: a copied exception keeps its own context.
    ExceptionBase(const ExceptionBase& other) noexcept;
    ExceptionBase(ExceptionBase&& other) noexcept;
    ExceptionBase& operator=(const ExceptionBase&) = delete;
    virtual ~ExceptionBase();
    virtual const char* what() const noexcept;

    Status& status() noexcept { return status_; }
    const Status& status() const noexcept { return status_; }
    int32_t code() const noexcept { return status_.code; }

  protected:
    Status status_;
};

class Exception : public virtual ExceptionBase, public virtual std::exception {
  public:
    explicit Exception(vuStatus& source) noexcept;
    Exception(const Exception& other) noexcept;
    Exception(Exception&& other) noexcept;
    ~Exception() override;
    const char* what() const noexcept override;
};

// A status for status-reporting callees; at end of scope an error becomes a
// thrown Exception (unless an exception is already unwinding), and any
// remaining text is released.
class ScopedStatus : public Status {
  public:
    ScopedStatus() noexcept = default;
    ScopedStatus(const ScopedStatus&) = delete;
    ScopedStatus& operator=(const ScopedStatus&) = delete;
    ~ScopedStatus() noexcept(false);
};

// Raises code with the context of the raise site; `elaborate` (optional) adds
// ordered-data entries for this library's translator.
[[noreturn]] void throwError(int32_t code, const ErrorContext& context);
template <typename Elaborate>
[[noreturn]] void throwError(int32_t code, const ErrorContext& context, Elaborate&& elaborate) {
    Status status;
    if (status.setCodeWithContext(code, context)) {
        status.appendCursor(2);
        auto writer = vuxlator::json1::beginOrderedData(libraryTranslatorName(), status);
        elaborate(writer);
    }
    Exception error(status);
    status.release();
    throw error;
}

// Turns an exception caught at a library boundary into the caller's status.
// A non-negative code is never reported as success: it becomes 0xBFFA4001.
void exceptionToStatus(const ExceptionBase& error, vuStatus& out) noexcept;

}  // namespace vuerr

// Error context of the current source line for a code constant `name`.
#define VUERR_CONTEXT(name) \
    (::vuerr::ErrorContext{__FILE__, __LINE__, ::vuerr::libraryComponentName(), #name})
#define VUERR_CONTEXT_CODE(text) \
    (::vuerr::ErrorContext{__FILE__, __LINE__, ::vuerr::libraryComponentName(), text})
