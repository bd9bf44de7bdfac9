// The five settling values the hardware initialisation hands to the board's
// settling timers.
#pragma once

#include <cstdint>

namespace vuUmbraHLConfig {

struct SettlingDefaults {
    uint32_t settlingValueA = 0;
    uint32_t settlingValueB = 0;
    uint32_t settlingValueC = 0;
    uint32_t settlingValueD = 0;
    uint32_t settlingValueE = 0;
};

}  // namespace vuUmbraHLConfig
