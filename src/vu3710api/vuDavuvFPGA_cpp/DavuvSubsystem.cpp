/*
 * Turns failed register statuses and software faults into thrown vuerr exceptions on behalf of the
 * subsystem wrappers.
 */
#include "vuDavuvFPGA_cpp/DavuvSubsystem.h"

#include "support/status/Exception.h"

namespace vuDavuvFPGA {

void DavuvSubsystem::throwAlways(const Status& status) {
    // A status without an error simply returns, so callers pass their status here after each
    // access unconditionally.
    if (!status.isError()) return;
    vuerr::Status error;
    Status::toErrorStatus(status, error);
    vuerr::Exception raised(error);
    error.release();
    throw raised;
}

void DavuvSubsystem::softwareFault(const char* file, uint32_t line) {
    vuerr::throwError(vuerr::kSoftwareFault,
                      vuerr::ErrorContext{file, line, vuerr::libraryComponentName(),
                                          "nVUAPALS100_tStatus_kSoftwareFault"});
}

}  // namespace vuDavuvFPGA
