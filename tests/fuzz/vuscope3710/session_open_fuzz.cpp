// Fuzz target of the session open: the first byte chooses a simulated open
// ("Simulate=1,DriverSetup=<rest>") or a real one on the system configuration's
// device PXI1Slot2 ("DriverSetup=<rest>", tags Priority, Token0-3,
// ParentSession, AutoCloseBehavior...). Every open ends in a status; a session
// that opened is closed again; afterwards no IVI session and no session-table
// entry may be left (leaks are the sanitizer's to find).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "auxiliary/AuxiliaryLibraryDouble.h"
#include "fuzz/vuscope3710/DeviceFuzzSetUp.h"
#include "ivi_standin.h"
#include "vuDavuvCommon/RemoteSessionManager.h"
#include "vuDavuvCommon/SessionLifecycle.h"
#include "vuscope_standin.h"
#include "vuscope3710_device/DeviceReservation.h"

namespace {

// The device set-up, then an auxiliary library that accepts every session
// and the generic scope library stand-in.
void setUpOnce() {
    static const bool done = [] {
        vufuzz::setUpDeviceOnce();
        static vufake::AuxiliaryLibraryDouble auxiliary;
        vuscopecommon::RemoteSessionManager::setLibraryPath(VUSCOPE_PATH);
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    setUpOnce();
    const bool simulated = (data[0] & 1) != 0;
    std::string setup(reinterpret_cast<const char*>(data + 1), size - 1);
    if (setup.find('\0') != std::string::npos) setup.resize(setup.find('\0'));
    const std::string options = (simulated ? "Simulate=1,DriverSetup=" : "DriverSetup=") + setup;

    ViSession vi = 1;
    int32_t language = 0;
    const ViStatus opened = vuscopecommon::openSession(
        const_cast<ViRsrc>(simulated ? "PXI1Slot9" : "PXI1Slot2"), VI_FALSE, VI_FALSE,
        options.c_str(), &vi, &language, vuscopecommon::kOrdinarySession);
    if (opened >= 0) {
        if (vi == 0) std::abort();
        vuscopecommon::closeSession(vi);
    } else if (vi != 0) {
        std::abort();
    }
    Ivi_ClearErrorInfo(VI_NULL);
    if (IviStandIn_SessionCount() != 0 || vutest::deviceReserved()) std::abort();
    return 0;
}
