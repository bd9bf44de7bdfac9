// Binding a register map to its FPGA address space: the subsystem is looked up
// under a parent address space and the map's version checked against it.
#pragma once

#include <cstdint>

namespace vuifw {

class Context;

// Texts of the version mismatches a binding raises.
inline constexpr const char* kTargetTooOldText = "Target Version is too old";
inline constexpr const char* kTargetTooNewText = "Target Version is too new";

struct VersionFit {
    bool targetTooOld = false;
    bool targetTooNew = false;

    bool fits() const noexcept { return !targetTooOld && !targetTooNew; }
};

// The address space's verdict on a map of (mapVersion, mapOldestCompatible),
// checked without reporting the mismatches as errors; a failed check (an
// inconsistent version pair) is thrown.
VersionFit checkMapVersion(Context& addressSpace, uint16_t mapVersion,
                           uint16_t mapOldestCompatible);

// Throws the mismatch fit reports, raised from source and line: a target too
// old 0xBFFA8186, else a target too new 0xBFFA8187.
void throwOnVersionMismatch(const VersionFit& fit, const char* source, uint32_t line);

// The child address space (id, instance) of parent for a map of the given
// versions. A missing space throws its lookup error (0xBFFA8185), a target
// too old 0xBFFA8186 and a target too new 0xBFFA8187, each raised from the
// caller's source and line.
Context& bindMapAddressSpace(Context& parent, uint16_t id, uint8_t instance, uint16_t mapVersion,
                             uint16_t mapOldestCompatible, const char* source, uint32_t line);

}  // namespace vuifw
