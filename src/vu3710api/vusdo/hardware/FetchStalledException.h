// Raised by a hardware fetch when the record data stopped arriving: the
// session then forces a recommit and unconfigures the acquisition engine
// before the error reaches the caller.
#pragma once

#include "support/status/Exception.h"

namespace vusdo {

class FetchStalledException : public vuerr::Exception {
  public:
    explicit FetchStalledException(vuStatus& status) noexcept
        : vuerr::ExceptionBase(status), vuerr::Exception(status) {}
};

}  // namespace vusdo
