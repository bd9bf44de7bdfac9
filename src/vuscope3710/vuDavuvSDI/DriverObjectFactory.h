// Creation of a session's driver object: its bridge, the object that takes the
// bridge over, and the hidden IVI attributes through which the exports find it.
#pragma once

#include "vuDavuvSDI/tSDIBaseImpl.h"

namespace vuscopesdi {

inline constexpr ViAttr kAttrDaqDeviceId = 1100103;   // "VUSCOPE_ATTR_DAQ_DEVICE_ID"
inline constexpr ViAttr kAttrProductCode = 1100105;   // "VUSCOPE_ATTR_PRODUCT_CODE"
inline constexpr ViAttr kAttrCppClassPtr = 1100111;   // "VUSCOPE_ATTR_CPP_CLASS_PTR"

// Makers of the two objects; null when out of memory. The object maker takes
// the bridge over (leaving it null) only when it returns an object.
struct DriverObjectMakers {
    tSDI* (*makeBridge)() noexcept;
    tSDIBaseImpl* (*makeObject)(ViSession vi, bool simulated, tSDI*& bridge) noexcept;
};
const DriverObjectMakers& defaultDriverObjectMakers() noexcept;

// Builds the bridge and the driver object, adds 1100103 (default 0, hidden),
// 1100105 (default productCode, not writable) and 1100111 (default null,
// hidden) and sets 1100111 to the object (as a cvuDavuvBase pointer). Out of memory: 0xBFFF003C with error
// information (nothing is left behind). The first engine error deletes the
// object with its bridge and is returned; otherwise the first warning, else 0.
ViStatus createDriverObject(ViSession vi, ViInt32 productCode, bool simulated,
                            const DriverObjectMakers& makers = defaultDriverObjectMakers()) noexcept;

}  // namespace vuscopesdi
