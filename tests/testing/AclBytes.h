// POSIX ACLs in the form the kernel takes and gives them as the extended
// attributes "system.posix_acl_access" and "system.posix_acl_default", so that
// tests set and compare ACLs without ACL tools.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace vutest {

// An ACL of five entries: the owner, one named user, the owning group
// (no permissions), the mask (the user's permissions) and others; each
// permission as the bits r 4, w 2, x 1.
inline std::string aclBytes(int ownerPermissions, uid_t user, int userPermissions,
                            int otherPermissions) {
    const struct {
        uint16_t tag;
        uint16_t permissions;
        uint32_t id;
    } entries[] = {{0x01, static_cast<uint16_t>(ownerPermissions), ~0u},
                   {0x02, static_cast<uint16_t>(userPermissions), user},
                   {0x04, 0, ~0u},
                   {0x10, static_cast<uint16_t>(userPermissions), ~0u},
                   {0x20, static_cast<uint16_t>(otherPermissions), ~0u}};
    const uint32_t version = 2;
    std::string bytes(reinterpret_cast<const char*>(&version), sizeof version);
    for (const auto& entry : entries) {
        bytes.append(reinterpret_cast<const char*>(&entry.tag), sizeof entry.tag);
        bytes.append(reinterpret_cast<const char*>(&entry.permissions), sizeof entry.permissions);
        bytes.append(reinterpret_cast<const char*>(&entry.id), sizeof entry.id);
    }
    return bytes;
}

}  // namespace vutest
