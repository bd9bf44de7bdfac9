// The engine's objects of each calling thread (its error information, the
// session it remembers) are held as the libraries hold theirs: see
// support/vuapal/ThreadOwned.h.
#pragma once

#include "support/vuapal/ThreadOwned.h"

namespace ivistandin {

using nVUAPAL000::ThreadOwned;

}  // namespace ivistandin
