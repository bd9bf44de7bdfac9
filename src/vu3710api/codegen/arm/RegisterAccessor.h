// The accessor a register map reaches its registers through, as two function
// pointers over an object the map does not own: any accessor kind (the FPGA
// register accessor, a paged or byte-offset chip accessor, a test recorder)
// binds to the one map engine through accessorRef.
#pragma once

#include <cstdint>

#include "support/vuapal/ApalStatus.h"

namespace arm {

struct AccessorRef {
    using Status = nVUAPALS100::tStatus;

    void* object = nullptr;
    // width: the register's bus width in bits (8, 16, 32 or 64).
    uint64_t (*read)(void* object, uint32_t address, uint8_t width, Status& status) = nullptr;
    void (*write)(void* object, uint32_t address, uint8_t width, uint64_t value,
                  Status& status) = nullptr;
};

// Binds an accessor with read and write (uint32 address, [value,] status) and,
// where it has them, the sized read8..read32 and write8..write32 that the
// register's width selects.
template <typename Accessor>
inline constexpr bool kSized =
    requires(Accessor& a, uint32_t address, uint32_t value, AccessorRef::Status& status) {
        a.read8(address, status);
        a.write8(address, value, status);
    };

template <typename Accessor>
AccessorRef accessorRef(Accessor* accessor) noexcept {
    AccessorRef ref;
    ref.object = accessor;
    ref.read = [](void* object, uint32_t address, uint8_t width,
                  AccessorRef::Status& status) -> uint64_t {
        auto& a = *static_cast<Accessor*>(object);
        if constexpr (kSized<Accessor>) {
            switch (width) {
                case 8: return a.read8(address, status);
                case 16: return a.read16(address, status);
                case 32: return a.read32(address, status);
                default: break;
            }
        }
        return a.read(address, status);
    };
    ref.write = [](void* object, uint32_t address, uint8_t width, uint64_t value,
                   AccessorRef::Status& status) {
        auto& a = *static_cast<Accessor*>(object);
        if constexpr (kSized<Accessor>) {
            switch (width) {
                case 8: return a.write8(address, static_cast<uint32_t>(value), status);
                case 16: return a.write16(address, static_cast<uint32_t>(value), status);
                case 32: return a.write32(address, static_cast<uint32_t>(value), status);
                default: break;
            }
        }
        a.write(address, value, status);
    };
    return ref;
}

}  // namespace arm
