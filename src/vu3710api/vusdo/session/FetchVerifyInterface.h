// The fetch-verification view of the session's state delegate: resolves the
// fetch root of the dependency graph, so every fetch setting gets its coerced
// value, and returns the resulting fetch parameters.
#pragma once

#include "vusdo/session/FetchParameters.h"

namespace vusdo {

class FetchVerifyInterface {
  public:
    // Coercion errors leave as vuerr::Exception. The parameters stay valid
    // until the next call.
    virtual const FetchParameters& fetchVerify() = 0;
    virtual ~FetchVerifyInterface() = default;
};

}  // namespace vusdo
