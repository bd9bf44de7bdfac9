#include "vuDavuvCommon/DriverObjectAccess.h"

#include "vuDavuvCommon/cvuDavuvBasicImpl.h"

namespace vuscopecommon {

namespace {

constexpr ViStatus kNoDriverObject = static_cast<ViStatus>(0xBFFA4001u);

}  // namespace

ViStatus getDriverObject(ViSession vi, cvuDavuvBasicImpl** object) {
    ViAddr address = VI_NULL;
    const ViStatus read = Ivi_GetAttributeViAddr(vi, VI_NULL, kDriverObjectAttribute, 0, &address);
    if (read < 0) return read;
    auto* driver = dynamic_cast<cvuDavuvBasicImpl*>(static_cast<cvuDavuvBase*>(address));
    if (driver == nullptr) {
        Ivi_SetErrorInfo(vi, VI_FALSE, kNoDriverObject, 0, VI_NULL);
        return kNoDriverObject;
    }
    *object = driver;
    return read;
}

}  // namespace vuscopecommon
