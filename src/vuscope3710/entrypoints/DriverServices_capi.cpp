// At library load the driver's own exports that its helpers call back into
// (the string read with options, the channel name by index) join the service
// table; the engine's functions are installed beside them by the session code.
#include "vuDavuv3710.h"
#include "vuDavuvCommon/IviServices.h"

namespace {

[[maybe_unused]] const bool installed = [] {
    vuscopecommon::IviServices services = vuscopecommon::iviServices();
    services.getAttributeWithOptionsViString = &vuDavuv3710_GetAttributeWithOptionsViString;
    services.getChannelName = &vuDavuv3710_GetChannelName;
    vuscopecommon::installIviServices(services);
    return true;
}();

}  // namespace
