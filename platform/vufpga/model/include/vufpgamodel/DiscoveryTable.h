// Contents of the FPGA's discovery table: signature, table version, the
// instruction targets and the subsystem descriptors of each, in pre-order.
// Values are kept as the raw 64-bit register contents so that tests can serve
// anything a faulty FPGA might.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vufpgamodel {

struct SubsystemEntry {
    uint64_t type = 0;
    uint64_t version = 0;
    uint64_t oldestCompatible = 0;
    uint64_t instance = 0;
    uint64_t childCount = 0;
    uint64_t base = 0;
};

struct TargetEntry {
    uint64_t id = 0;
    std::vector<SubsystemEntry> subsystems;
    // Served as the descriptor count instead of subsystems.size() when set.
    std::optional<uint64_t> descriptorCount;
};

struct DiscoveryTable {
    static constexpr uint64_t kSignature = 453124;
    static constexpr uint64_t kBoardType = 2000;
    static constexpr uint64_t kRootType = 1;
    static constexpr uint64_t kBoardTarget = 1;

    uint64_t signature = kSignature;
    // Bits 0-31 the version, bits 32-63 the oldest compatible version.
    uint64_t versionWord = 2 | (uint64_t{2} << 32);
    // Served as the target count instead of targets.size() when set.
    std::optional<uint64_t> targetCount;
    std::vector<TargetEntry> targets;
    // Polls of the access flag that read 0 before it reads 1; -1: never 1.
    int64_t flagBusyPolls = 0;

    // The table of a healthy board: on target kBoardTarget a root (type
    // kRootType) with the board context (2000, instance 0) as its only child,
    // which has the children added by addBoardChild.
    static DiscoveryTable board();
    // board() with the board's configuration tree and the six scope
    // subsystems under the board context, every space at version 0 and
    // oldest compatible version 0:
    //  - the configuration group 500 at kConfigurationBase with 502 to 510
    //    (505 and 507 at instances 0 and 1), each at kConfigurationBase +
    //    kSpaceStride times its position in the group (1, 2, ...);
    //  - the board FPGA group 511 at kBoardFpgaBase with 512, 513, 514 and
    //    550 likewise;
    //  - the scope subsystems 2001 to 2006 (instance 0), each at base 0x1000
    //    times its position.
    // The model serves this table unless a test sets another.
    static DiscoveryTable scopeBoard();
    static constexpr uint64_t kConfigurationType = 500;
    static constexpr uint64_t kBoardFpgaType = 511;
    static constexpr uint64_t kConfigurationBase = 0x100000;
    static constexpr uint64_t kBoardFpgaBase = 0x200000;
    // Wider than the largest space (the public registers reach 0xA004).
    static constexpr uint64_t kSpaceStride = 0x10000;

    // Appends a child of the board context of board() (its child count grows).
    void addBoardChild(uint64_t type, uint64_t instance, uint64_t base, uint64_t version = 0,
                       uint64_t oldestCompatible = 0);
    // Removes the first leaf child (type, instance) of the board context;
    // false when there is none.
    bool removeBoardChild(uint64_t type, uint64_t instance);
    // Appends a group under the board context and its children (types with
    // instance 0, except for the (type, instance) pairs given in children).
    void addBoardGroup(uint64_t type, uint64_t base,
                       const std::vector<std::pair<uint64_t, uint64_t>>& children);

    // The descriptor of the first space (type, instance) of the board target,
    // null when there is none.
    SubsystemEntry* find(uint64_t type, uint64_t instance);
    // Sets the versions of a space; false when there is none.
    bool setVersions(uint64_t type, uint64_t instance, uint64_t version,
                     uint64_t oldestCompatible);
    // Removes a space with its subtree (its parent's child count shrinks);
    // false when there is none.
    bool drop(uint64_t type, uint64_t instance);
};

}  // namespace vufpgamodel
