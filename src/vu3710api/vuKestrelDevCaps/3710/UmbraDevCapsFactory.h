// Creates the capability object of a module from its product code.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "vuKestrelDevCaps/KestrelDevCaps.h"

namespace hsaiKestrel {

// Model kind 7 and 8 get their capabilities; every other product code, known
// or not, fails with 0xBFFA9184 before anything else happens.
boost::shared_ptr<KestrelDevCaps> makeKestrelDevCaps(uint32_t productCode);

}  // namespace hsaiKestrel
