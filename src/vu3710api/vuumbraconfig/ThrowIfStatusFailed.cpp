/*
 * Converts a negative status code into a vuerr::Exception; the intermediate error status is
 * released before the throw, and other codes simply return.
 */
#include "vuumbraconfig/ThrowIfStatusFailed.h"

#include "support/status/Exception.h"
#include "support/status/Status.h"

namespace vuumbraconfig {

void throwIfStatusFailed(const nVUAPALS100::tStatus& status) {
    if (status.code >= 0) return;
    vuerr::Status error;
    nVUAPALS100::tStatus::toErrorStatus(status, error);
    vuerr::Exception exception(error);
    error.release();
    throw exception;
}

}  // namespace vuumbraconfig
