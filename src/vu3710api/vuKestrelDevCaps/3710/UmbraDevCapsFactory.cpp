/*
 * Maps a product code to its model kind and that kind to a new capability object, whose tables are
 * filled by the time its constructor returns.
 */
#include "vuKestrelDevCaps/3710/UmbraDevCapsFactory.h"

#include "codes/DeviceStatusCodes.h"
#include "vuKestrelDevCaps/3710/Umbra1GSpsDevCaps.h"
#include "vuKestrelDevCaps/CapabilityError.h"
#include "vuumbraconfig/ModelKinds.h"

namespace hsaiKestrel {

boost::shared_ptr<KestrelDevCaps> makeKestrelDevCaps(uint32_t productCode) {
    switch (vuumbraconfig::modelKindFromProductId(productCode)) {
        case 7:
            return boost::shared_ptr<KestrelDevCaps>(new Umbra1GSpsDevCaps());
        case 8:
            return boost::shared_ptr<KestrelDevCaps>(new Umbra1GSpsLowBWDevCaps());
        default:
            // No return has to follow, because this call never returns. The empty composer adds no
            // message pieces, whereas an empty text would add one empty string.
            raiseCapabilityError(vucodes::kSupportForDeviceNotInstalled,
                                 {"vuKestrelDevCaps/3710/UmbraDevCapsFactory", __LINE__},
                                 [](CapabilityMessage&) {});
    }
}

}  // namespace hsaiKestrel
