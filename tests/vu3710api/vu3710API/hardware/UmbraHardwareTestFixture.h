// Fixture of hardware-object tests: the board model rig with recording fakes
// installed for the parts built over the register bus, the capabilities of
// the 1 GS/s module and a fake clock for the waits.
#pragma once

#include <memory>
#include <optional>

#include "vu3710API/hardware/UmbraHardwareFactory.h"
#include "vu3710api/vu3710API/hardware/RecordingUmbraParts.h"
#include "vu3710api/vu3710API/hardware/UmbraHardwareTestRig.h"
#include "vu3710api/vuapal/FakeClock.h"
#include "vuKestrelDevCaps/3710/UmbraDevCapsFactory.h"
#include "vuumbraconfig/ModelKinds.h"

namespace vutest::umbra {

class HardwareRig : public BoardRig {
  protected:
    HardwareRig() { clock.yieldStep = 1000000; }

    std::shared_ptr<vu3710API::UmbraHardware> create(bool force = false) {
        return vu3710API::createUmbraHardware("RIO0", "umbra.lvbitx", force, capabilities,
                                              routeControl, "Dev1");
    }
    // A hardware object with the log emptied after its construction.
    std::shared_ptr<vu3710API::UmbraHardware> created() {
        auto hardware = create();
        fakes.log.clear();
        routeControl->events.clear();
        board().clearCalls();
        return hardware;
    }

    FakeClock clock;
    nVUAPAL000::tScopedClock useClock{clock};
    RecordingParts fakes;
    vu3710API::UmbraHardwarePartsOverride parts{fakes.installed()};
    vu3710API::DeviceCapabilities capabilities =
        hsaiKestrel::makeKestrelDevCaps(vuumbraconfig::kProductCodeUmbra1GSps);
};

}  // namespace vutest::umbra
