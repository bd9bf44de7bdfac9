// A generated map bound to one FPGA block: the block's address space found
// under its parent and checked against the map's version, the register
// accessor over it (acknowledged writes) and the map over the whole space.
#pragma once

#include <cstdint>

#include "vuifw/Context.h"
#include "vuifw/MapBinding.h"
#include "vuifw/RegisterAccess.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"

namespace vuumbraconfig {

template <typename Map>
struct BoundFpgaMap {
    // A missing space or a version mismatch is thrown from source and line.
    BoundFpgaMap(vuifw::FIFORegBus& bus, vuifw::Context& parent, uint16_t spaceId,
                 const char* source, uint32_t line)
        : space(vuifw::bindMapAddressSpace(parent, spaceId, 0, Map::getVersionNumber(),
                                           Map::getOldestCompatibleVersionNumber(), source, line)),
          access(&bus, &space, true),
          map(&access, 0, 0, 0xFFFFFFFFu) {}
    BoundFpgaMap(const BoundFpgaMap&) = delete;
    BoundFpgaMap& operator=(const BoundFpgaMap&) = delete;

    vuifw::Context& space;
    vuifw::RegisterAccess access;
    Map map;
};

}  // namespace vuumbraconfig
