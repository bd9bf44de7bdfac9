// What a failed import raises in place of its failure when not every setting
// could be put back as it was before the import: the failure itself, to be
// raised again, and the number of settings left as the import made them.
#pragma once

#include <cstddef>
#include <exception>

namespace impexp {

class ImportNotUndone {
  public:
    ImportNotUndone(std::exception_ptr failure, size_t settingsLeft) noexcept
        : failure_(std::move(failure)), settingsLeft_(settingsLeft) {}

    [[noreturn]] void rethrowFailure() const { std::rethrow_exception(failure_); }
    size_t settingsLeft() const noexcept { return settingsLeft_; }

  private:
    std::exception_ptr failure_;
    size_t settingsLeft_;
};

}  // namespace impexp
