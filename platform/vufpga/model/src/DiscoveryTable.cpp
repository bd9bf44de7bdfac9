#include "vufpgamodel/DiscoveryTable.h"

namespace vufpgamodel {

DiscoveryTable DiscoveryTable::board() {
    DiscoveryTable table;
    TargetEntry target;
    target.id = kBoardTarget;
    target.subsystems.push_back(SubsystemEntry{kRootType, 0, 0, 0, 1, 0});
    target.subsystems.push_back(SubsystemEntry{kBoardType, 0, 0, 0, 0, 0});
    table.targets.push_back(target);
    return table;
}

DiscoveryTable DiscoveryTable::scopeBoard() {
    DiscoveryTable table = board();
    constexpr uint64_t kFirstScopeType = 2001;
    constexpr uint64_t kScopeTypes = 6;
    for (uint64_t i = 0; i < kScopeTypes; ++i) {
        table.addBoardChild(kFirstScopeType + i, 0, 0x1000 * (i + 1));
    }
    return table;
}

void DiscoveryTable::addBoardChild(uint64_t type, uint64_t instance, uint64_t base,
                                   uint64_t version, uint64_t oldestCompatible) {
    auto& subsystems = targets.at(0).subsystems;
    subsystems.at(1).childCount += 1;
    subsystems.push_back(SubsystemEntry{type, version, oldestCompatible, instance, 0, base});
}

}  // namespace vufpgamodel
