// The capabilities of the 1 GS/s module (model kind 7) and of its
// low-bandwidth variant (model kind 8, 200 MHz at both impedances).
#pragma once

#include "vuKestrelDevCaps/KestrelDevCaps.h"

namespace hsaiKestrel {

class Umbra1GSpsDevCaps : public KestrelDevCaps {
  public:
    Umbra1GSpsDevCaps();
    void initializeTables() override;
};

class Umbra1GSpsLowBWDevCaps : public Umbra1GSpsDevCaps {
  public:
    Umbra1GSpsLowBWDevCaps();
};

}  // namespace hsaiKestrel
