/*
 * Fetches the driver object's address from the session and checks its type before handing it out.
 */
#include "vuDavuvCommon/DriverObjectAccess.h"

#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/SessionObjects.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"

namespace vuscopecommon {

ViStatus getDriverObject(ViSession vi, cvuDavuvBasicImpl** object) {
    ViAddr address = VI_NULL;
    const ViStatus read = readSessionObject(vi, VI_NULL, SessionObject::DriverObject, address);
    if (read < 0) return read;
    // The untyped address is first cast to cvuDavuvBase, then checked at run time. A null address
    // also yields null, so a missing object and one of another type end in the same error.
    auto* driver = dynamic_cast<cvuDavuvBasicImpl*>(static_cast<cvuDavuvBase*>(address));
    if (driver == nullptr) {
        Ivi_SetErrorInfo(vi, VI_FALSE, kInternalError, 0, VI_NULL);
        return kInternalError;
    }
    *object = driver;
    return read;
}

}  // namespace vuscopecommon
