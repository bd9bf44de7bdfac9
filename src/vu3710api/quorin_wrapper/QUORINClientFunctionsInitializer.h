// Binds the synchronisation library and tells whether the binding succeeded.
#pragma once

#include "support/status/Status.h"

namespace quorin_wrapper {

class QUORINClientFunctionsInitializer {
  public:
    virtual ~QUORINClientFunctionsInitializer() = default;
    // True when the library and every function were bound; otherwise the
    // load failure replaces what status held.
    virtual bool isLoaded(vuerr::Status* status) = 0;
};

}  // namespace quorin_wrapper
