// Whether the session table holds a session on the system configuration's
// device PXI1Slot2 (the device of the session tests and the session fuzz
// target).
#pragma once

#include "vuslid/SessionInformationManagerSingleton.h"
#include "vuslid/SidlErrors.h"
#include "vuslid/SystemAPIDeviceInformationRetriever.h"

namespace vutest {

inline bool deviceReserved() {
    vuslid::LocalStatus status;
    const vuslid::DeviceInformation device =
        vuslid::deviceInformationRetriever().retrieve("PXI1Slot2", status);
    vuslid::SessionInformationManager* manager =
        vuslid::SessionInformationManagerSingleton::getInstance(status);
    if (manager == nullptr) return false;
    vuslid::ScopedLock guard(*manager, status);
    return manager->isDeviceReserved(guard, device.identifier, status);
}

}  // namespace vutest
