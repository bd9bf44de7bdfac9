// The device library's process-wide locks across a fork, in the one order in
// which the forking thread takes them (see ForkOrder.cpp for why this order).
#pragma once

#include <span>

#include "vuapal/ForkSteps.h"

namespace vusdo {

struct ForkOrderEntry {
    const char* lock;  // which lock, for a reader
    nVUAPAL000::tForkSteps steps;
};

// Every process-wide lock of the library, outermost first: before a fork the
// forking thread holds them in this order, the parent releases them in the
// reverse order, and the child renews each. Registered with pthread_atfork
// as one set when the library loads.
std::span<const ForkOrderEntry> forkOrder() noexcept;

}  // namespace vusdo
